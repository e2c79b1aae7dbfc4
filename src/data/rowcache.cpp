#include "rowcache.h"

const Schema::Record* RowCache::record(int row, int rowCount, const ReadBlock& read) {
    const int block = row / kBlockRows;
    auto found = m_blocks.find(block);
    if (found == m_blocks.end()) {
        const int start = block * kBlockRows;
        QVector<Schema::Record> records = read(start, std::min(start + kBlockRows, rowCount));
        if (static_cast<int>(m_blocks.size()) >= kMaxBlocks)
            m_blocks.erase(m_use.takeFirst());
        found = m_blocks.emplace(block, std::move(records)).first;
    }
    m_use.removeOne(block);
    m_use.append(block);
    const auto& records = found->second;
    const int offset = row - block * kBlockRows;
    return offset < records.size() ? &records[offset] : nullptr;
}

void RowCache::replace(int row, const Schema::Record& record) {
    const auto found = m_blocks.find(row / kBlockRows);
    const int offset = row % kBlockRows;
    if (found != m_blocks.end() && offset < found->second.size())
        found->second[offset] = record;
}

void RowCache::forgetBlockOf(int row) {
    m_blocks.erase(row / kBlockRows);
    m_use.removeOne(row / kBlockRows);
}

void RowCache::clear() {
    m_blocks.clear();
    m_use.clear();
}
