/*
 * Builds a report script page by page. StartReport resets the script and measures how many rows
 * fit on a printed page. Reports then append rows through AddRow, calling NewPageIfNeeded first so
 * that a page header, the titles and the column headings are written whenever a page fills.
 * FinishReport then drops the per-report titles and headings, and MonthSpan sets a default period.
 */
#include "RptUtil.h"

#include "PrintDevice.h"
#include "ReportState.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Prompts.h"

namespace reports {

int MeasureLinesPerPage(PrinterSource *printer, const QFont &font, core::Prompts &prompts)
{
    // A missing printer and an unavailable printer both tell the user; a device that fails to open
    // or reports no sizes falls back silently.
    if (!printer || !printer->available()) {
        prompts.information(kNoPrinterMessage);
        return kFallbackLinesPerPage;
    }
    const std::unique_ptr<PrintDevice> device = printer->open();
    if (!device)
        return kFallbackLinesPerPage;
    QFont regular = font;
    // The line height is measured in the regular face even when the report font is bold.
    regular.setBold(false);
    device->setFont(regular);
    const int lineHeight = device->textHeight(QStringLiteral("A"));
    const int pageHeight = device->pageHeight();
    if (lineHeight <= 0 || pageHeight <= 0)
        return kFallbackLinesPerPage;
    // For example, a page 3300 units high and an "A" 50 units high give 66 - 6 = 60 lines.
    const int lines = pageHeight / lineHeight - 6;
    // A font too large for a single row between the margins cannot be measured into pages;
    // paging it by the fallback at least keeps every row of the report.
    return lines >= 1 ? lines : kFallbackLinesPerPage;
}

QString ColumnText(int column) { return QString::number(column).rightJustified(2, u' '); }

void StartReport(ReportState &state, core::Prompts &prompts)
{
    // state.cells is then read back from the script, so the layout and headings use the count the
    // script actually keeps.
    state.script.reset(state.cells);
    state.cells = state.script.cellsPerRow();
    state.rowsOnPage = -1;
    // Page 0 makes the next NewPageIfNeeded start the first page whatever need it is given.
    state.pageNumber = 0;
    state.columnLayout = QStringList(state.cells - 1, QString());
    state.columnHeadings.assign(1, QStringList(state.cells, QString()));
    state.linesPerPage = MeasureLinesPerPage(state.printer, state.reportFont, prompts);
}

void AddRow(ReportState &state)
{
    state.script.appendRow();
    ++state.rowsOnPage;
}

void AddTitleRows(ReportState &state)
{
    // The centre code is taken at half the report width: a width of 75 gives "C37".
    const QString code = QStringLiteral("C") + ColumnText(state.width / 2);
    for (const QString &title : std::as_const(state.titleLines)) {
        AddRow(state);
        state.script.setCell(state.lastRow(), 0, code + title);
        state.script.setAttribute(state.lastRow(), QStringLiteral("B"));
    }
}

void AddColumnHeadings(ReportState &state)
{
    AddRow(state);
    for (const QStringList &heading : state.columnHeadings) {
        AddRow(state);
        const int row = state.lastRow();
        for (int c = 0; c < state.cells && c < heading.size(); ++c)
            state.script.setCell(row, c, heading.at(c));
    }
}

bool NewPageIfNeeded(ReportState &state, int need, bool withHeadings)
{
    // Once a page exists, a need up to the lines per page keeps it; a need of 61 with 60 lines per
    // page starts a new one.
    if (state.pageNumber != 0 && need <= state.linesPerPage)
        return false;
    ++state.pageNumber;
    if (state.pageNumber > 1) {
        // The last row of the old page gets its "U" rule before the EJECT row is appended after
        // it.
        if (withHeadings && state.lastRow() >= 0)
            state.script.setAttribute(state.lastRow(), QStringLiteral("U"));
        AddRow(state);
        state.script.setCell(state.lastRow(), 0, QStringLiteral("EJECT"));
    }
    // The count restarts here and grows with each header row below, so the header counts toward
    // the page.
    state.rowsOnPage = 0;

    AddRow(state);
    const QString today =
        state.locale.formatDate(core::dayFromDate(core::Clock::current().today()));
    state.script.setCell(state.lastRow(), 0,
                         QStringLiteral("L00Page ") + QString::number(state.pageNumber));
    // The date is right-aligned at the report width in cell 1, only when a row has more than two
    // cells.
    if (state.cells > 2)
        state.script.setCell(state.lastRow(), 1,
                             QStringLiteral("R") + ColumnText(state.width) + today);
    AddRow(state);
    AddTitleRows(state);
    AddRow(state);
    AddRow(state);
    if (withHeadings)
        AddColumnHeadings(state);
    return true;
}

void FinishReport(ReportState &state)
{
    state.titleLines.clear();
    state.columnLayout.clear();
    state.columnHeadings.clear();
}

void MonthSpan(ReportState &state)
{
    const QDate today = core::Clock::current().today();
    const QDate first(today.year(), today.month(), 1);
    // Day 1 plus 31 days always lands in the next month, and stepping back finds the month's last
    // day: 1 February plus 31 days gives 4 March, then stepping back gives 28 February in a
    // non-leap year.
    QDate last = first.addDays(31);
    while (last.month() != first.month())
        last = last.addDays(-1);
    state.startDate = core::dayFromDate(first);
    state.endDate = core::dayFromDate(last);
}

} // namespace reports
