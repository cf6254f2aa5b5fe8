#pragma once

#include <QFont>
#include <QString>

namespace core {
class Prompts;
}

namespace reports {

class PrinterSource;
struct ReportState;

// Lines per page when the printer cannot be measured.
constexpr int kFallbackLinesPerPage = 60;
// Told once per report when there is no printer to measure.
inline const QString kNoPrinterMessage =
    QStringLiteral("Default Printer Not Found. Printing 60 Lines per page");

// How many script rows fit on one page of the current printer in `font`: the page height in
// lines of "A" less six (three above the first row, three below the last). Without a printer
// the fallback, after the message above; when measuring fails, the fallback without one.
int MeasureLinesPerPage(PrinterSource *printer, const QFont &font, core::Prompts &prompts);

// The page engine. All operations act on one report state; see docs/formats.md for the rows
// they write.

// Empties the script for a report of state.width columns and state.cells cells per row (both
// set beforehand), makes the column layout empty codes and the headings one empty row, and
// measures the lines per page on state.printer in state.reportFont.
void StartReport(ReportState &state, core::Prompts &prompts);
// Appends a row of empty cells; the new row's index is state.lastRow().
void AddRow(ReportState &state);
// The title lines, centred and bold, one row each.
void AddTitleRows(ReportState &state);
// An empty row and a copy of every column-heading row.
void AddColumnHeadings(ReportState &state);
// Starts a new page when none has been started yet or when `need` (rows on page plus the rows
// about to be added) exceeds the lines per page: closes the old page's table with a "U" rule
// when `withHeadings`, appends an "EJECT" row and the page header. True when it did.
bool NewPageIfNeeded(ReportState &state, int need, bool withHeadings);
// Forgets the title lines, column layout and headings; the rows stay for the viewer.
void FinishReport(ReportState &state);
// The report period becomes the first to the last day of today's month.
void MonthSpan(ReportState &state);

// A column number as the engine writes it in headers: blank-padded to two characters.
QString ColumnText(int column);

} // namespace reports
