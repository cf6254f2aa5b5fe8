#pragma once

#include "LabelGeometry.h"

#include <QString>

#include <array>
#include <vector>

namespace reports {
class PrintDevice;
}

namespace labels {

// The five lines of one label; empty lines print nothing.
using LabelText = std::array<QString, 5>;

// One run's labels on the device: a row buffer of `across` labels filled from the starting
// column, printed the moment it is full. The job begins with the first printed row, so a run
// that places no label prints nothing and leaves no job open. Sheet stock starts a new page
// when the row to print lies below the last row of the sheet; continuous stock never does.
class LabelSheet
{
public:
    // `device` and `geometry` (worked out on that device) outlive the sheet. `column` is 1 to
    // `across`, `row` 1 or more.
    LabelSheet(reports::PrintDevice &device, const LabelGeometry &geometry, int across,
               bool continuous, int column, int row);

    // Puts the label in the current column; a full row is printed at once.
    void place(const LabelText &label);
    // Prints a pending row and ends the job when it began. False when the device refused to
    // begin, start a page or end (nothing is printed after a refusal); error() says which.
    bool finish();

    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    bool jobStarted() const { return m_jobStarted; }
    int labelsPlaced() const { return m_placed; }

private:
    void printRow();
    void clearRow();

    reports::PrintDevice &m_device;
    const LabelGeometry &m_geometry;
    int m_across;
    bool m_continuous;
    int m_column;
    int m_row;
    // m_cells[column][line]
    std::vector<LabelText> m_cells;
    bool m_pending = false;
    bool m_jobStarted = false;
    bool m_finished = false;
    int m_placed = 0;
    QString m_error;
};

} // namespace labels
