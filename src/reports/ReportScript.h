#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace reports {

// The rows of a report as the page engine builds them: every row has the same number of cells,
// the report's cells per row. Cells 0 to cells - 2 hold one segment each (a layout code followed
// by its text, or nothing); the last cell is the row attribute. The layout codes are described
// in docs/formats.md ("Report script").
//
// A report may have a million rows, so a cell is one 64-bit reference into pooled text rather
// than a string of its own: 8 bytes per cell and 2 bytes per character, no allocation per cell.
// The text lives in blocks of 64K characters that never move; a text longer than a block gets a
// block of its own. Writing a cell again leaves its old text unused in the pool until the next
// reset (generators write each cell once; the engine rewrites one attribute per page).
class ReportScript
{
public:
    ReportScript() = default;
    ReportScript(const ReportScript &other);
    ReportScript &operator=(const ReportScript &other);
    ReportScript(ReportScript &&) noexcept = default;
    ReportScript &operator=(ReportScript &&) noexcept = default;

    // Empties the script and fixes the cells per row for the rows to come (at least 2: one
    // segment and the attribute).
    void reset(int cellsPerRow);

    int cellsPerRow() const { return m_cellsPerRow; }
    int rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    // -1 when the script is empty.
    int lastRow() const { return m_rows - 1; }
    int segmentCount() const { return m_cellsPerRow - 1; }

    // Appends a row of empty cells and returns its index.
    int appendRow();

    // Cell `cell` (0 .. cellsPerRow - 1) of row `row`; the caller keeps both in range. The view
    // stays valid until the script is reset or destroyed.
    QStringView cellView(int row, int cell) const { return view(m_cells[index(row, cell)]); }
    QString cell(int row, int cell) const { return cellView(row, cell).toString(); }
    void setCell(int row, int cell, QStringView text);

    QStringView attributeView(int row) const { return cellView(row, m_cellsPerRow - 1); }
    QString attribute(int row) const { return attributeView(row).toString(); }
    void setAttribute(int row, QStringView text) { setCell(row, m_cellsPerRow - 1, text); }

    // Bytes held by the rows and their texts (for the benchmarks).
    size_t bytesUsed() const;

    // The longest text one cell holds; a longer one is cut (no report comes near it).
    static constexpr qsizetype kMaxCellLength = (qsizetype(1) << 24) - 1;

private:
    static constexpr int kBlockChars = 1 << 16;

    size_t index(int row, int cell) const
    {
        return size_t(row) * size_t(m_cellsPerRow) + size_t(cell);
    }
    // A reference: bits 0-23 the length, 24-39 the position in the block, 40-63 the block.
    QStringView view(std::uint64_t ref) const
    {
        const qsizetype length = qsizetype(ref & 0xFFFFFF);
        if (length == 0)
            return {};
        const char16_t *block = m_blocks[size_t(ref >> 40)].get();
        return QStringView(block + ((ref >> 24) & 0xFFFF), length);
    }
    std::uint64_t store(QStringView text);

    int m_cellsPerRow = 2;
    int m_rows = 0;
    std::vector<std::uint64_t> m_cells;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::vector<int> m_blockSizes;
    // The block being filled and how many characters it holds; -1 before the first.
    int m_current = -1;
    int m_used = 0;
};

} // namespace reports
