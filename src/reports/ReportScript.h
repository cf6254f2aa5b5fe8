#pragma once

#include <QString>

#include <vector>

namespace reports {

// The rows of a report as the page engine builds them: every row has the same number of cells,
// the report's cells per row. Cells 0 to cells - 2 hold one segment each (a layout code followed
// by its text, or nothing); the last cell is the row attribute. The layout codes are described
// in docs/formats.md ("Report script").
//
// The cells are kept in one flat array, row after row, so that a report of a million rows costs
// one allocation per filled cell and nothing per empty one.
class ReportScript
{
public:
    // Empties the script and fixes the cells per row for the rows to come (at least 2: one
    // segment and the attribute).
    void reset(int cellsPerRow);

    int cellsPerRow() const { return m_cellsPerRow; }
    int rowCount() const { return int(m_cells.size() / size_t(m_cellsPerRow)); }
    bool isEmpty() const { return m_cells.empty(); }
    // -1 when the script is empty.
    int lastRow() const { return rowCount() - 1; }

    // Appends a row of empty cells and returns its index.
    int appendRow();

    // Cell `cell` (0 .. cellsPerRow - 1) of row `row`; the caller keeps both in range.
    const QString &cell(int row, int cell) const { return m_cells[index(row, cell)]; }
    void setCell(int row, int cell, const QString &text) { m_cells[index(row, cell)] = text; }

    const QString &attribute(int row) const { return cell(row, m_cellsPerRow - 1); }
    void setAttribute(int row, const QString &text) { setCell(row, m_cellsPerRow - 1, text); }
    int segmentCount() const { return m_cellsPerRow - 1; }

private:
    size_t index(int row, int cell) const
    {
        return size_t(row) * size_t(m_cellsPerRow) + size_t(cell);
    }

    int m_cellsPerRow = 2;
    std::vector<QString> m_cells;
};

} // namespace reports
