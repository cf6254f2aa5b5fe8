/*
 * Buffers one row of labels and draws it on the device row by row: place fills the columns from
 * the starting one and prints as soon as the last column is filled, and finish prints a partly
 * filled row and ends the job. The job and the label font are started in printRow only when the
 * first row is printed. After any device refusal the error is kept and further labels are ignored.
 */
#include "LabelSheet.h"

#include "reports/PrintDevice.h"

namespace labels {

// Clamps its inputs: across to at least 1, column to 1..across, row to at least 1.
LabelSheet::LabelSheet(reports::PrintDevice &device, const LabelGeometry &geometry, int across,
                       bool continuous, int column, int row)
    : m_device(device), m_geometry(geometry), m_across(qMax(1, across)),
      m_continuous(continuous), m_column(qBound(1, column, m_across)), m_row(qMax(1, row)),
      m_cells(size_t(m_across))
{
}

void LabelSheet::clearRow()
{
    for (LabelText &cell : m_cells)
        cell = {};
}

void LabelSheet::place(const LabelText &label)
{
    if (failed() || m_finished)
        return;
    m_cells[size_t(m_column - 1)] = label;
    ++m_placed;
    if (m_column < m_across) {
        ++m_column;
        m_pending = true;
        return;
    }
    printRow();
    clearRow();
    m_column = 1;
    ++m_row;
    m_pending = false;
}

void LabelSheet::printRow()
{
    if (!m_jobStarted) {
        if (!m_device.beginJob()) {
            m_error = QStringLiteral("The printer could not start the job.");
            return;
        }
        m_jobStarted = true;
        m_device.setFont(m_geometry.font);
    }
    // A row past the sheet's last starts a new page at row 1: with 4 rows per page, row 5 prints
    // as row 1 of the next page.
    if (!m_continuous && m_row > m_geometry.rowsPerPage) {
        m_row = 1;
        if (!m_device.newPage()) {
            m_error = QStringLiteral("The printer could not start a new page.");
            return;
        }
    }
    // Row 2 with height 200, gap 50 and top 30 starts at y = 280.
    int y = (m_row - 1) * (m_geometry.height + m_geometry.vGap) + m_geometry.top;
    const int pitch = m_geometry.width + m_geometry.hGap;
    for (size_t line = 0; line < 5; ++line) {
        for (int k = 0; k < m_across; ++k) {
            const QString &text = m_cells[size_t(k)][line];
            if (!text.isEmpty())
                m_device.drawText(k * pitch + m_geometry.left, y, text);
        }
        y += m_geometry.lineHeight;
    }
}

bool LabelSheet::finish()
{
    if (m_finished)
        return !failed();
    if (m_pending && !failed())
        printRow();
    m_pending = false;
    m_finished = true;
    // An endJob failure is recorded only when no earlier error is held, so the first failure's
    // message is kept.
    if (m_jobStarted && !m_device.endJob() && !failed())
        m_error = QStringLiteral("The printer could not finish the job.");
    return !failed();
}

} // namespace labels
