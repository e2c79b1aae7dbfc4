#pragma once

#include "schema.h"

#include <QList>
#include <QVector>
#include <functional>
#include <unordered_map>

// The rows of a list that grids needed lately: read from the base a block of rows at a time,
// and kept for the blocks used last, so scrolling a grid reads each block once and memory
// stays bounded whatever the list's size.
template <typename Row> class BlockCache {
  public:
    // Reads rows [start, end) of the list, in order; throws AppError.
    using ReadBlock = std::function<QVector<Row>(int start, int end)>;

    // The row `row` of a list of `rowCount` rows, its block read with `read` when it is not
    // kept; null past the rows read. A read that fails throws and keeps nothing.
    const Row* record(int row, int rowCount, const ReadBlock& read) {
        const int block = row / kBlockRows;
        auto found = m_blocks.find(block);
        if (found == m_blocks.end()) {
            const int start = block * kBlockRows;
            QVector<Row> rows = read(start, std::min(start + kBlockRows, rowCount));
            if (static_cast<int>(m_blocks.size()) >= kMaxBlocks)
                m_blocks.erase(m_use.takeFirst());
            found = m_blocks.emplace(block, std::move(rows)).first;
        }
        m_use.removeOne(block);
        m_use.append(block);
        const auto& rows = found->second;
        const int offset = row - block * kBlockRows;
        return offset < rows.size() ? &rows[offset] : nullptr;
    }
    // A row read afresh (edited, saved) replaces the kept one.
    void replace(int row, const Row& value) {
        const auto found = m_blocks.find(row / kBlockRows);
        const int offset = row % kBlockRows;
        if (found != m_blocks.end() && offset < found->second.size())
            found->second[offset] = value;
    }
    // The block holding `row` is read again when next needed (a row added to it).
    void forgetBlockOf(int row) {
        m_blocks.erase(row / kBlockRows);
        m_use.removeOne(row / kBlockRows);
    }
    void clear() {
        m_blocks.clear();
        m_use.clear();
    }

  private:
    static constexpr int kBlockRows = 64;
    static constexpr int kMaxBlocks = 48;

    std::unordered_map<int, QVector<Row>> m_blocks;
    QList<int> m_use; // block numbers, least recently used first
};

// The records of the visible set that grids and the current record needed lately.
using RowCache = BlockCache<Schema::Record>;
