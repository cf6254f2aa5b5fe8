/*
 * Builds the shared parts of table reports: column headings, rows of layout cells, progress
 * figures and the walk over a date period. RunPeriodReport counts the period's records through a
 * date tag with CountPeriod. It then seeks back to the first of them and walks the same span
 * again, loading each record and calling the report's callbacks. State is kept in run.state, and
 * the tables of run.store are closed on each way out after they are opened.
 */
#include "PeriodReport.h"

#include "ReportState.h"
#include "RptUtil.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"

#include <cstring>

namespace reports {

using data::TableId;

void StartTableReport(ReportRun &run, const TableLayout &layout, const QStringList &titles,
                      const QStringList &headingsAbove)
{
    ReportState &state = run.state;
    state.width = layout.width;
    state.cells = layout.cells;
    StartReport(state, run.prompts());
    state.titleLines = titles;
    state.columnLayout = layout.codes;
    state.columnHeadings.clear();
    // With no headings, a single empty row stands for the heading rows.
    if (layout.headings.isEmpty()) {
        state.columnHeadings.push_back(QStringList(layout.cells, QString()));
        return;
    }
    // The codes number cells - 1, so the last cell has no code and carries the rule attribute "U"
    // in both heading rows.
    QStringList ruled(layout.cells, QString());
    ruled.back() = QStringLiteral("U");
    QStringList texts(layout.cells, QString());
    for (int i = 0; i < layout.codes.size(); ++i)
        texts[i] = layout.codes.at(i) + layout.headings.value(i);
    texts.back() = QStringLiteral("U");
    state.columnHeadings = {ruled, texts};
    if (!headingsAbove.isEmpty()) {
        QStringList above(layout.cells, QString());
        for (int i = 0; i < layout.codes.size(); ++i)
            above[i] = layout.codes.at(i) + headingsAbove.value(i);
        // The upper line goes between the empty row and the texts, which makes three heading rows.
        state.columnHeadings.insert(state.columnHeadings.begin() + 1, above);
    }
}

QString PeriodText(const ReportRun &run)
{
    const core::Locale &locale = run.store.locale;
    return locale.formatDate(run.state.startDate) + QStringLiteral(" through ") +
           locale.formatDate(run.state.endDate);
}

void EndReport(ReportRun &run, bool show)
{
    core::ShowStatus(run.status, QString());
    run.store.closeAll();
    // The tables are closed before the viewer opens, and the viewer opens only for a script with
    // rows.
    if (show && !run.state.script.isEmpty()) run.ui.showViewer(run.state);
    FinishReport(run.state);
}

void AddLayoutRow(ReportState &state, const QStringList &texts, const QString &attribute)
{
    AddRow(state);
    const int row = state.lastRow();
    for (int i = 0; i < state.columnLayout.size(); ++i) {
        // A cell of its code alone shares the code's text: rules cost no memory per row.
        const QString &code = state.columnLayout.at(i);
        const QString text = texts.value(i);
        state.script.setCell(row, i, text.isEmpty() ? code : code + text);
    }
    state.script.setAttribute(row, attribute);
}

void AddCellsRow(ReportState &state, const QList<QPair<int, QString>> &cells,
                 const QString &attribute)
{
    AddRow(state);
    const int row = state.lastRow();
    for (const auto &[cell, text] : cells)
        state.script.setCell(row, cell, text);
    state.script.setAttribute(row, attribute);
}

void SetLastRowAttribute(ReportState &state, const QString &attribute)
{
    if (state.lastRow() >= 0) state.script.setAttribute(state.lastRow(), attribute);
}

void ProgressSteps::done(long i)
{
    // A count of zero or less shows nothing, which also avoids dividing by zero.
    if (m_count <= 0) return;
    // The +100 makes the last record show 100: with a count of 4, i = 0 gives 25 and i = 3 gives
    // 100; with a count of 300, i = 0 and i = 1 both give 0, so nothing is drawn the second time.
    const int percent = int((i * 100 + 100) / m_count);
    if (percent == m_shown) return;
    m_shown = percent;
    core::ShowProgress(m_status, percent);
}

namespace {

struct DateWalk
{
    DATA4 *data;
    FIELD4 *date;
};

DateWalk dateWalk(data::DataStore &store, PeriodSource source)
{
    const bool invoices = source == PeriodSource::Invoices;
    const TableId id = invoices ? TableId::INV7 : TableId::PMT;
    DATA4 *d = store.data(id);
    // Selecting the date tag makes seek and skip follow date order.
    d4tagSelectP(d, d4tag(d, invoices ? "InvD" : "PmtD"));
    const int field = data::tableDef(id).fieldIndex(invoices ? "IDate" : "PDate");
    return {d, store.field(id, field)};
}

// Whether the current record is dated after `endKey` (its date key is greater).
bool afterEnd(const DateWalk &walk, const QByteArray &endKey)
{
    // Compares only as many characters as the end key holds, as text, the same order the tag uses.
    return std::strncmp(f4str(walk.date), endKey.constData(), size_t(endKey.size())) > 0;
}

} // namespace

PeriodCount CountPeriod(data::DataStore &store, PeriodSource source, double start, double end)
{
    const DateWalk walk = dateWalk(store, source);
    const QByteArray startKey = core::DateToKey(start).toLatin1();
    const QByteArray endKey = core::DateToKey(end).toLatin1();
    PeriodCount period;
    const int rc = d4seek(walk.data, startKey.constData());
    // Any seek result other than 0 or 2 gives an empty period.
    if (rc != 0 && rc != 2) return period;
    period.first = d4recNo(walk.data);
    // Counts until a skip fails or a record falls after the end; a first record already past the
    // end gives 0.
    for (int move = 0; move == 0 && !afterEnd(walk, endKey); move = d4skip(walk.data, 1))
        ++period.count;
    return period;
}

void RunPeriodReport(ReportRun &run, const PeriodReport &report)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    // With choose, the tables open before the date dialog so that choose can read them, and they
    // are closed again if either step is cancelled.
    if (report.choose) {
        if (!report.open(run)) return;
        if (!report.choose(run)) {
            store.closeAll();
            return;
        }
    }
    MonthSpan(state);
    if (!run.ui.chooseDateSpan(state)) {
        store.closeAll();
        return;
    }
    // Without choose, the tables open only after the dialog, so cancelling it leaves nothing open.
    if (!report.choose && !report.open(run)) return;

    const PeriodCount period = CountPeriod(store, report.source, state.startDate, state.endDate);
    if (period.count == 0) {
        run.prompts().information(report.emptyMessage);
        store.closeAll();
        return;
    }
    report.start(run);

    core::ShowStatus(run.status, report.caption);
    // Selects the tag again and goes back to the first record the count found, since the count
    // moved the tag to the end.
    const DateWalk walk = dateWalk(store, report.source);
    const QByteArray endKey = core::DateToKey(state.endDate).toLatin1();
    ProgressSteps progress(run.status, period.count);
    d4go(walk.data, period.first);
    long i = 0;
    // Uses the same end test as CountPeriod, so record is called period.count times and the
    // progress reaches 100.
    for (int move = 0; move == 0 && !afterEnd(walk, endKey); move = d4skip(walk.data, 1)) {
        if (report.source == PeriodSource::Invoices)
            store.LoadINV7();
        else
            store.LoadPMT();
        report.record(run);
        progress.done(i++);
    }
    // finish decides whether the viewer is shown.
    EndReport(run, report.finish(run));
}

} // namespace reports
