/*
 * Stores cells as pooled text. store copies each text into shared blocks and packs the block, the
 * position and the length into one 64-bit reference in m_cells, which view decodes. Copying a
 * script re-stores every cell, reset frees everything, and bytesUsed adds up the cell slots and
 * the block sizes.
 */
#include "ReportScript.h"

#include <algorithm>
#include <cstring>

namespace reports {

ReportScript::ReportScript(const ReportScript &other) { *this = other; }

ReportScript &ReportScript::operator=(const ReportScript &other)
{
    if (this == &other)
        return *this;
    // The copy re-stores each cell rather than copying blocks, so texts left unused by rewrites
    // are dropped and the copy is compact.
    reset(other.m_cellsPerRow);
    m_cells.reserve(other.m_cells.size());
    for (int r = 0; r < other.m_rows; ++r) {
        appendRow();
        for (int c = 0; c < m_cellsPerRow; ++c)
            setCell(r, c, other.cellView(r, c));
    }
    return *this;
}

void ReportScript::reset(int cellsPerRow)
{
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_blockSizes.clear();
    m_blockSizes.shrink_to_fit();
    m_current = -1;
    m_used = 0;
    m_rows = 0;
    m_cellsPerRow = std::max(2, cellsPerRow);
}

int ReportScript::appendRow()
{
    // New cells hold 0, a reference of length 0, which view reads as an empty cell.
    m_cells.resize(m_cells.size() + size_t(m_cellsPerRow), 0);
    return m_rows++;
}

std::uint64_t ReportScript::store(QStringView text)
{
    // The cut keeps the length inside the reference's 24 length bits.
    const qsizetype length = std::min(text.size(), kMaxCellLength);
    // An empty text allocates nothing and shares the all-zero reference.
    if (length == 0)
        return 0;
    size_t block;
    int position;
    // Example: with 65,000 characters used, a 1,000-character text does not fit (66,000 > 65,536),
    // so a new shared block opens. A 70,000-character text gets a block of exactly 70,000 at
    // position 0.
    if (length > kBlockChars) {
        // A block of its own; the block being filled stays the current one.
        block = m_blocks.size();
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(length)));
        m_blockSizes.push_back(int(length));
        position = 0;
    } else {
        if (m_current < 0 || m_used + length > kBlockChars) {
            m_current = int(m_blocks.size());
            m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockChars));
            m_blockSizes.push_back(kBlockChars);
            m_used = 0;
        }
        block = size_t(m_current);
        position = m_used;
        // Positions in a shared block stay below 65,536, so they fit the 16 position bits.
        m_used += int(length);
    }
    std::memcpy(m_blocks[block].get() + position, text.utf16(), size_t(length) * sizeof(char16_t));
    return (std::uint64_t(block) << 40) | (std::uint64_t(position) << 24) | std::uint64_t(length);
}

void ReportScript::setCell(int row, int cell, QStringView text)
{
    m_cells[index(row, cell)] = store(text);
}

size_t ReportScript::bytesUsed() const
{
    // Capacity is counted rather than size, so reserved but unused slots count too.
    size_t bytes = m_cells.capacity() * sizeof(std::uint64_t);
    for (int size : m_blockSizes)
        bytes += size_t(size) * sizeof(char16_t);
    return bytes;
}

} // namespace reports
