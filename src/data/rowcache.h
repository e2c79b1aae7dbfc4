#pragma once

#include "schema.h"

#include <QList>
#include <QVector>
#include <functional>
#include <unordered_map>

// The rows of the visible set that grids and the current record needed lately: read from the
// base a block of rows at a time, and kept for the blocks used last, so scrolling a grid reads
// each block once and memory stays bounded whatever the table's size.
class RowCache {
  public:
    // Reads the records of rows [start, end) of the visible set, in order; throws AppError.
    using ReadBlock = std::function<QVector<Schema::Record>(int start, int end)>;

    // The record of `row` in a visible set of `rowCount` rows, its block read with `read` when
    // it is not kept; null past the rows read. A read that fails throws and keeps nothing.
    const Schema::Record* record(int row, int rowCount, const ReadBlock& read);
    // A record read afresh (edited, saved) replaces the kept one of its row.
    void replace(int row, const Schema::Record& record);
    // The block holding `row` is read again when next needed (a record added to it).
    void forgetBlockOf(int row);
    void clear();

  private:
    static constexpr int kBlockRows = 64;
    static constexpr int kMaxBlocks = 48;

    std::unordered_map<int, QVector<Schema::Record>> m_blocks;
    QList<int> m_use; // block numbers, least recently used first
};
