// The reports of money received and owed: daily income from the payments of a period, the
// receivables over every invoice, and the tax summary of a period.

#include "SalesReports.h"

#include "PeriodReport.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "SalesFigures.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"

#include <cmath>
#include <optional>

namespace reports {

namespace {

using data::TableId;

// Formats `x` in `width` characters with two decimals, using the store's locale.
QString money(const ReportRun &run, double x, int width)
{
    return run.store.locale.formatNumber(x, width, 2);
}

// Adds in long double and rounds back to double once, so each running total is carried at extended
// precision between the two steps.
double plus(double a, long double b)
{
    return static_cast<double>(static_cast<long double>(a) + b);
}


// The IMemo of invoice `number` as stored, or nothing when the invoice is gone. INV7's tag Inv
// is selected.
std::optional<QString> invoiceMemo(data::DataStore &store, int number)
{
    DATA4 *invoices = store.data(TableId::INV7);
    d4tagSelectP(invoices, d4tag(invoices, "Inv"));
    const QByteArray key = core::numberKey(number, 6).toLatin1();
    // Only an exact match (result 0) counts; any other seek result, a near match included, gives
    // nothing. The key is the number rendered by core::numberKey in six characters, Latin-1
    // encoded.
    if (d4seek(invoices, key.constData()) != 0) return std::nullopt;
    // The memo field's index is looked up by name in the table definition on every call.
    const int memo = data::tableDef(TableId::INV7).fieldIndex("IMemo");
    return data::getText(store.field(TableId::INV7, memo));
}

} // namespace

// Lists the period's payments in the order the period report delivers them. The running total of a
// day goes into the Daily Total cell of that day's last row, which is underlined, and a grand
// total row follows. For example, payments of 10 and 5 on one day and 7 on the next give the rows
// 10, 5 (15, underlined), 7 (7, underlined) and Total Payments 22.
void DailyIncomeReport(ReportRun &run)
{
    const TableLayout layout{72,
                             12,
                             {"V00", "L01", "V10", "R16", "V17", "L18", "V48", "R58", "V59", "R71",
                              "V72"},
                             {{}, "Pmt Date", {}, "Inv No.", {}, "Check - Credit Card No.", {},
                              "Amount", {}, "Daily Total", {}}};
    // The payments of one day follow each other; the last row of a day takes its total.
    bool inDay = false;
    // `day` is the PDate of the day in progress, `dayTotal` its sum so far, and `grand` the sum of
    // the days already closed.
    double day = 0, dayTotal = 0, grand = 0;
    int lastRowOfDay = -1;
    // Writes dayTotal into cell 9 of lastRowOfDay and adds it to grand. It must run only after the
    // day has at least one row, since lastRowOfDay starts at -1.
    auto closeDay = [&](ReportRun &r) {
        r.state.script.setCell(lastRowOfDay, 9, "R71" + money(r, dayTotal, 12));
        r.state.script.setAttribute(lastRowOfDay, QStringLiteral("U"));
        grand = plus(grand, dayTotal);
    };
    PeriodReport report;
    report.source = PeriodSource::Payments;
    report.caption = QStringLiteral("Processing Payments");
    report.emptyMessage = kNoPaymentsInPeriod;
    report.open = [](ReportRun &r) { return r.store.OpenINV7() && r.store.OpenPMT(); };
    report.start = [&](ReportRun &r) {
        StartTableReport(r, layout, {QStringLiteral("Daily Income from ") + PeriodText(r)});
    };
    report.record = [&](ReportRun &r) {
        const data::PaymentBuffer payment = r.store.payment;
        // When the date changes, the previous day is closed before dayTotal is reset, because
        // closeDay reads it.
        if (inDay && payment.PDate != day) closeDay(r);
        // This also starts the first day, while inDay is still false.
        if (!inDay || payment.PDate != day) {
            inDay = true;
            day = payment.PDate;
            dayTotal = 0;
        }
        ReportState &state = r.state;
        NewPageIfNeeded(state, state.rowsOnPage + 2, true);
        AddRow(state);
        const int row = state.lastRow();
        auto set = [&](int cell, const QString &text) { state.script.setCell(row, cell, text); };
        set(0, QStringLiteral("V00"));
        // The date stands on the day's first row, while nothing has been added for the day.
        if (dayTotal == 0) set(1, "L01" + r.store.locale.formatDate(day));
        set(2, QStringLiteral("V10"));
        set(3, "R16" + QString::number(payment.IvNo));
        set(4, QStringLiteral("V17"));
        // The check column shows the invoice's memo, and stays empty when the invoice number is
        // not in INV7.
        if (const auto memo = invoiceMemo(r.store, payment.IvNo)) set(5, "L18" + *memo);
        set(6, QStringLiteral("V48"));
        set(7, "R58" + money(r, payment.PAmt, 10));
        set(8, QStringLiteral("V59"));
        set(10, QStringLiteral("V72"));
        // lastRowOfDay moves with every row, so closeDay always marks the day's final row.
        dayTotal = plus(dayTotal, payment.PAmt);
        lastRowOfDay = row;
    };
    report.finish = [&](ReportRun &r) {
        // A day is still open only if some payment was recorded; without one, only the total row
        // is added, with a grand total of 0.
        if (inDay) closeDay(r);
        AddCellsRow(r.state,
                    {{0, "V00"}, {1, "L01Total Payments"}, {8, "V59"},
                     {9, "R71" + money(r, grand, 12)}, {10, "V72"}},
                    QStringLiteral("U"));
        return true;
    };
    RunPeriodReport(run, report);
}

// Lists each invoice, in tag Inv order, whose Due amount is not zero, with its age in days, and
// ends with the total of those amounts.
void ReceivablesReport(ReportRun &run)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    if (!store.OpenINV7() || !store.OpenCUST6()) return;
    DATA4 *invoices = store.data(TableId::INV7);
    d4tagSelectP(invoices, d4tag(invoices, "Inv"));
    // A non-zero d4top result means there is no first record: the message is shown, all tables are
    // closed, and no report is started.
    if (d4top(invoices) != 0) {
        run.prompts().information(kNoInvoicesInPeriod);
        store.closeAll();
        return;
    }
    const TableLayout layout{71,
                             10,
                             {"V00", "R07", "V08", "L10", "V50", "R55", "V57", "R69", "V71"},
                             {{}, "Inv. No", {}, "Customer", {}, "Days", {}, "Amount", {}}};
    StartTableReport(run, layout, {QStringLiteral("RECEIVABLES")});
    core::ShowStatus(run.status, QStringLiteral("Processing Receivables"));

    const double today = core::dayFromDate(core::Clock::current().today());
    auto field = [&store](const char *name) {
        return store.field(TableId::INV7, data::tableDef(TableId::INV7).fieldIndex(name));
    };
    // Every invoice is looked at, so only the four fields the report needs are read.
    FIELD4 *number = field("IvNo"), *customer = field("CuNo"), *date = field("IDate"),
           *due = field("Due");
    CustomerNames names(store);
    ProgressSteps progress(run.status, d4recCountDo(invoices));
    double total = 0;
    bool any = false;
    long i = 0;
    // The loop begins with move 0 because d4top has already placed the first record; it ends at
    // the first non-zero d4skip result.
    for (int move = 0; move == 0; move = d4skip(invoices, 1)) {
        const double amount = data::getDouble(due);
        // The test is an exact comparison with zero, so negative dues are listed too.
        if (amount != 0) {
            // The age is the difference of whole days, each side truncated first: today 45000.7
            // and an invoice date of 44990.2 give 10. A date after today gives a negative age.
            const long days = long(std::trunc(today) - std::trunc(data::getDate(date)));
            NewPageIfNeeded(state, state.rowsOnPage + 1, true);
            AddLayoutRow(state, {{}, QString::number(data::getInt(number)), {},
                                 names.name(data::getInt(customer)), {}, QString::number(days),
                                 {}, money(run, amount, 10), {}});
            total = plus(total, amount);
            any = true;
        }
        // Progress counts every invoice, listed or not.
        progress.done(i++);
    }
    // When no invoice is owed, the report has no underline and no total row.
    if (any) {
        SetLastRowAttribute(state, QStringLiteral("U"));
        NewPageIfNeeded(state, state.rowsOnPage + 1, true);
        AddCellsRow(state,
                    {{0, "V00"}, {1, "L01Total Receivables"}, {6, "V57"},
                     {7, "R69" + money(run, total, 10)}, {8, "V71"}},
                    QStringLiteral("U"));
    }
    EndReport(run);
}

// For each invoice of the period, net item sales are summed from its lines. Lines flagged in
// kLine1Flag add to base1 and lines flagged in kLine2Flag add to base2. The invoice's Ship adds to
// charged1 and its Tax to charged2. The rows are labelled with the ShipLine and TaxLine texts from
// the settings.
void TaxSummaryReport(ReportRun &run)
{
    const TableLayout layout{50, 4, {"L00", "R38", "R50"}, {}};
    double net = 0, base1 = 0, base2 = 0, charged1 = 0, charged2 = 0;
    PeriodReport report;
    report.caption = QStringLiteral("Processing Sales");
    report.emptyMessage = kNoInvoicesInPeriod;
    report.open = [](ReportRun &r) {
        return r.store.OpenINV7() && r.store.OpenITM5() && r.store.OpenProd5();
    };
    report.start = [&](ReportRun &r) {
        StartTableReport(r, layout, {QStringLiteral("Tax report for ") + PeriodText(r)});
    };
    report.record = [&](ReportRun &r) {
        const data::InvoiceBuffer &invoice = r.store.invoice;
        for (const invoicing::ItemRow &row : InvoiceLines(r.store, invoice.IvNo)) {
            const double line = NetLine(row, invoice.Discount, r.store.locale);
            net = plus(net, line);
            // A flag counts only when its text is exactly "t".
            if (row[invoicing::kLine1Flag] == QLatin1String("t")) base1 = plus(base1, line);
            if (row[invoicing::kLine2Flag] == QLatin1String("t")) base2 = plus(base2, line);
        }
        const int shipTax = r.store.settings.ShipTax;
        // ShipTax 2 always adds the shipping to base2, and 3 adds it only when the invoice has a
        // positive Tax. For example, ShipTax 3 with Ship 10 and Tax 0 adds nothing. Any other
        // setting never adds it.
        if (shipTax == 2 || (shipTax == 3 && invoice.Tax > 0)) base2 = plus(base2, invoice.Ship);
        charged1 = plus(charged1, invoice.Ship);
        charged2 = plus(charged2, invoice.Tax);
    };
    report.finish = [&](ReportRun &r) {
        ReportState &state = r.state;
        const data::Settings &s = r.store.settings;
        auto amount = [&](double x) { return money(r, x, 11); };
        NewPageIfNeeded(state, state.rowsOnPage + 2, false);
        // An empty underlined row opens the summary.
        AddCellsRow(state, {}, QStringLiteral("U"));
        AddCellsRow(state, {{0, "L00Net Item Sales"}, {2, "R50" + amount(net)}});
        // The line-1 base row appears only when TaxRate1 is positive; the net row above it is then
        // underlined.
        if (s.TaxRate1 > 0) {
            SetLastRowAttribute(state, QStringLiteral("U"));
            AddCellsRow(state,
                        {{0, "L00Sales subject to " + s.ShipLine}, {1, "R38" + amount(base1)}});
        }
        AddCellsRow(state, {{0, "L00" + s.ShipLine + " Charged"}, {2, "R50" + amount(charged1)}});
        SetLastRowAttribute(state, QStringLiteral("U"));
        AddCellsRow(state, {{0, "L00Sales subject to " + s.TaxLine}, {1, "R38" + amount(base2)}});
        AddCellsRow(state, {{0, "L00" + s.TaxLine + " Charged"}, {2, "R50" + amount(charged2)}});
        SetLastRowAttribute(state, QStringLiteral("U"));
        // The grand total is net plus both charged amounts, summed in long double.
        const double total =
            static_cast<double>(static_cast<long double>(net) + charged1 + charged2);
        AddCellsRow(state, {{0, "L00Total"}, {2, "R50" + amount(total)}}, QStringLiteral("U"));
        return true;
    };
    RunPeriodReport(run, report);
}

} // namespace reports
