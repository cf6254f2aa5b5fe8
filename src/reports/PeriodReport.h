#pragma once

#include "ReportRun.h"

#include <QStringList>

#include <functional>

namespace reports {

// One table layout of a report: the layout code of every segment cell and, when the report
// has headings, the heading text behind each code ("V" cells take none).
struct TableLayout
{
    int width = 80;
    int cells = 3;
    QStringList codes;     // cells - 1 codes
    QStringList headings;  // empty: no column headings; else one text per code
};

// Sets the width and cells of `layout`, starts the report (StartReport), and sets its title
// lines, column layout and column headings: an empty row and the row of heading texts, both
// ruled ("U"). Headings of two lines give the texts of the upper line in `headingsAbove`, one
// per code: that row comes between the two.
void StartTableReport(ReportRun &run, const TableLayout &layout, const QStringList &titles,
                      const QStringList &headingsAbove = {});

// Appends a row whose cell i is the column's code followed by texts[i] (cells past the end of
// `texts` get their code alone); `attribute` is the row attribute.
void AddLayoutRow(ReportState &state, const QStringList &texts, const QString &attribute = {});
// Appends a row of the given cells: {cell index, segment}. Cells not named stay empty.
void AddCellsRow(ReportState &state, const QList<QPair<int, QString>> &cells,
                 const QString &attribute = {});
// The attribute of the last row becomes `attribute` (nothing happens on an empty script).
void SetLastRowAttribute(ReportState &state, const QString &attribute);

// "<start> through <end>" of the report period, in the short date format.
QString PeriodText(const ReportRun &run);

// The end of every report run: the status text cleared, all tables closed, the viewer shown
// when `show` is true and the script is not empty, and the report finished.
void EndReport(ReportRun &run, bool show = true);

// The records of a report period.
enum class PeriodSource {
    Invoices,  // INV7 in the order of tag InvD
    Payments,  // PMT in the order of tag PmtD
};

// A report over the records of the period chosen in the date-span dialog. RunPeriodReport()
// is the one walk they share:
//  1. `choose` (when set) opens the tables and asks what the report needs before the period;
//     then the period is today's month, offered in the date-span dialog; cancelling either
//     closes the tables and ends the run without output;
//  2. `open` opens the tables (unless `choose` did);
//  3. the records of the period are counted through the date tag; none gives `emptyMessage`
//     and the run ends;
//  4. `start` starts the report;
//  5. with `caption` in the status text, `record` is called for each record of the period in
//     date order, the record current and its buffer loaded (store.invoice or store.payment),
//     with the progress after each;
//  6. `finish` adds the closing rows (returning false when it told the user there was nothing
//     to show); the tables are closed, the viewer shows a script that is not empty, and the
//     report is finished.
struct PeriodReport
{
    PeriodSource source = PeriodSource::Invoices;
    QString caption;
    QString emptyMessage;
    std::function<bool(ReportRun &)> choose;
    std::function<bool(ReportRun &)> open;
    std::function<void(ReportRun &)> start;
    std::function<void(ReportRun &)> record;
    std::function<bool(ReportRun &)> finish;
};

void RunPeriodReport(ReportRun &run, const PeriodReport &report);

// The first record of the period and how many records it holds, counted through the date tag
// of `source` (its table open): the tag stands on the first record of the period afterwards.
struct PeriodCount
{
    long first = 0;
    long count = 0;
};
PeriodCount CountPeriod(data::DataStore &store, PeriodSource source, double start, double end);

// Reports progress i of count (from 0) as truncate((i x 100 + 100) / count), drawing only when
// the figure changes.
class ProgressSteps
{
public:
    ProgressSteps(core::StatusSink &status, long count) : m_status(status), m_count(count) {}
    void done(long i);

private:
    core::StatusSink &m_status;
    long m_count;
    int m_shown = -1;
};

} // namespace reports
