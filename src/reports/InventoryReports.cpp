// The inventory and purchasing reports: product listing, stock on hand, inventory as of a
// date, cost of goods sold and the purchasing report.

#include "InventoryReports.h"

#include "PeriodReport.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "StockValuation.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Dates.h"
#include "core/Status.h"
#include "data/DataStore.h"

#include <cmath>
#include <optional>

namespace reports {

namespace {

using data::TableId;

// An amount in `width` characters with two decimals ("%12.2f"). A figure that rounds to
// zero shows as 0.00, never -0.00: quantities worked out from sales and lots can come out a
// hair below zero.
QString amount(const ReportRun &run, double x, int width)
{
    const QString text = run.store.locale.formatNumber(x, width, 2);
    if (x >= 0) return text;
    // A negative text is kept only if it shows a non-zero digit: -0.004 gives "-0.00", which has
    // none, so "0.00" is returned instead.
    for (const QChar c : text)
        if (c.isDigit() && c != u'0') return text;
    return run.store.locale.formatNumber(0.0, width, 2);
}

// The figure as the report shows it, read back from its text: cents exactly.
double shown(const ReportRun &run, double x, int width)
{
    // The text is trimmed first, because it is padded to `width`.
    return run.store.locale.parseNumber(amount(run, x, width).trimmed());
}

long long cents(double shownAmount)
{
    // The input has already been rounded to two decimals, so rounding to the nearest integer gives
    // the exact cents: 12.34 gives 1234, even where 12.34 * 100 comes out just below it.
    return std::llround(shownAmount * 100);
}

double plus(double a, double b)
{
    return static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
}

QString date(const ReportRun &run, double day)
{
    return run.store.locale.formatDate(day);
}

double today()
{
    return core::dayFromDate(core::Clock::current().today());
}

bool openStockTables(ReportRun &run)
{
    // The tables open in this order, and the first failure stops the chain and gives false.
    return run.store.OpenProd5() && run.store.OpenPur5() && run.store.OpenITM5() &&
           run.store.OpenINV7();
}

long recordCount(ReportRun &run, TableId id)
{
    // The record count of a table, used as the length of a progress bar.
    return d4recCountDo(run.store.data(id));
}

// Calls fn() for each product of Prod5 in tag Prod order, loaded into the product buffer, and
// reports the progress of step after step.
template <class Fn>
void forEachProduct(ReportRun &run, ProgressSteps &progress, long &step, Fn fn)
{
    DATA4 *products = run.store.data(TableId::Prod5);
    d4tagSelectP(products, d4tag(products, "Prod"));
    // An empty table, or a d4top failure, calls fn not at all; the walk ends at the first non-zero
    // d4skip result.
    for (int move = d4top(products); move == 0; move = d4skip(products, 1)) {
        // The current record is copied into store.product before fn sees it, so fn's argument is
        // that buffer.
        run.store.LoadProd5();
        fn(run.store.product);
        progress.done(step++);
    }
}

// A report that values products: opens the tables, shows `caption`, reads the purchases and
// sales once. Nothing when a table could not be read: the run has then ended.
std::optional<StockBook> startValuing(ReportRun &run, const QString &caption)
{
    core::ShowStatus(run.status, caption);
    std::optional<StockBook> book = StockBook::Read(run.store);
    // A failed read ends the run through EndReport(run, false); every caller returns at once
    // without adding rows.
    if (!book) EndReport(run, false);
    return book;
}

// The product ID as the table's key holds it: letters a to z upper-cased, nothing else.
QString upperAscii(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

} // namespace

// Gives one row per product in tag Prod order, and a second row beneath, in the Description
// column, for a comment that is not blank.
void ProductListingReport(ReportRun &run)
{
    if (!run.store.OpenProd5()) return;
    const TableLayout layout{64,
                             5,
                             {"L00", "L12", "R51", "R64"},
                             {"Product", "Description", "Unit Price", "Reorder"}};
    StartTableReport(run, layout, {QStringLiteral("Product Listing")});
    core::ShowStatus(run.status, QStringLiteral("Processing Product Listing"));
    ReportState &state = run.state;
    ProgressSteps progress(run.status, recordCount(run, TableId::Prod5));
    long step = 0;
    forEachProduct(run, progress, step, [&](const data::ProductBuffer &p) {
        NewPageIfNeeded(state, state.rowsOnPage + 1, true);
        AddLayoutRow(state, {p.PrID, p.PDesc, amount(run, p.UPrice, 12),
                             amount(run, p.REORDER, 12)});
        if (!p.IComm.trimmed().isEmpty()) AddCellsRow(state, {{1, "L12" + p.IComm}});
    });
    SetLastRowAttribute(state, QStringLiteral("U"));
    EndReport(run);
}

// Values each product as of today, skips those that are not inventory items, and marks a row bold
// ("B") with "YES" when the stock shown falls short of the reorder level.
void StockOnHandReport(ReportRun &run)
{
    if (!openStockTables(run)) return;
    const double day = today();
    const TableLayout layout{85,
                             7,
                             {"L00", "L12", "R52", "R65", "R78", "R85"},
                             {"Product", "Description", "On-Hand", "On-Order", "Level", "Stock"}};
    // The table is started before the purchases and sales are read, so a failed read ends a report
    // that has already begun.
    StartTableReport(run, layout, {QStringLiteral("Stock On-Hand as of ") + date(run, day)},
                     {{}, {}, "Quantity", "Quantity", "Reorder", "Need"});
    const std::optional<StockBook> book =
        startValuing(run, QStringLiteral("Processing Inventory"));
    if (!book) return;
    ReportState &state = run.state;
    const bool fifo = run.store.settings.fifo;
    ProgressSteps progress(run.status, recordCount(run, TableId::Prod5));
    long step = 0;
    forEachProduct(run, progress, step, [&](const data::ProductBuffer &p) {
        const Valuation v = ValueProduct(*book, p, day, fifo);
        if (!v.inventoryItem) return;
        NewPageIfNeeded(state, state.rowsOnPage + 2, true);
        // On hand is the valued quantity less the unmatched quantity, taken in long double.
        const double onHand = static_cast<double>(static_cast<long double>(v.quantity) -
                                                  static_cast<long double>(v.unmatched));
        // Enough stock is judged on the figures the row shows, to the cent.
        const bool enough = cents(shown(run, onHand, 12)) + cents(shown(run, v.onOrder, 12)) >=
                            cents(shown(run, p.REORDER, 12));
        AddLayoutRow(state,
                     {p.PrID, p.PDesc, amount(run, onHand, 12), amount(run, v.onOrder, 12),
                      amount(run, p.REORDER, 12),
                      enough ? QStringLiteral("OK") : QStringLiteral("YES")},
                     enough ? QString() : QStringLiteral("B"));
    });
    // "U" is appended to the row's attribute, so a bold last row becomes "BU" and stays bold.
    if (state.lastRow() >= 0)
        state.script.setAttribute(state.lastRow(),
                                  state.script.attribute(state.lastRow()) + QStringLiteral("U"));
    EndReport(run);
}

void InventoryAsOfReport(ReportRun &run)
{
    ReportState &state = run.state;
    // The date dialog opens on today; if it is cancelled, the report returns before any table is
    // opened.
    state.startDate = today();
    if (!run.ui.chooseSingleDate(state, QStringLiteral("Inventory as Of:"), {})) return;
    const double day = state.startDate;
    if (!openStockTables(run)) return;
    const TableLayout layout{67,
                             5,
                             {"L00", "L12", "R52", "R67"},
                             {"Product", "Description", "Quantity", "Cost"}};
    StartTableReport(run, layout, {QStringLiteral("Inventory as of ") + date(run, day)});
    const std::optional<StockBook> book =
        startValuing(run, QStringLiteral("Processing Inventory"));
    if (!book) return;
    const bool fifo = run.store.settings.fifo;
    double total = 0;
    ProgressSteps progress(run.status, recordCount(run, TableId::Prod5));
    long step = 0;
    forEachProduct(run, progress, step, [&](const data::ProductBuffer &p) {
        const Valuation v = ValueProduct(*book, p, day, fifo);
        if (!v.inventoryItem) return;
        NewPageIfNeeded(state, state.rowsOnPage + 2, true);
        AddLayoutRow(state, {p.PrID, p.PDesc, amount(run, v.quantity, 12),
                             amount(run, v.value, 12)});
        // The total sums the unrounded values and is rounded only when it is shown.
        total = plus(total, v.value);
    });
    // The underline and the total row are added only when there is a last row.
    if (state.lastRow() >= 0) {
        SetLastRowAttribute(state, QStringLiteral("U"));
        AddCellsRow(state, {{2, QStringLiteral("R52Total")}, {3, "R67" + amount(run, total, 12)}});
    }
    EndReport(run);
}

// Cost of goods sold is beginning inventory plus purchases in the span, less ending inventory. For
// example, 1000.00 plus 250.50 less 900.25 gives a Total of 1250.50 and a cost of 350.25.
void CostOfGoodsSoldReport(ReportRun &run)
{
    ReportState &state = run.state;
    MonthSpan(state);
    if (!run.ui.chooseDateSpan(state)) return;
    const double start = state.startDate, end = state.endDate;
    if (!openStockTables(run)) return;
    const TableLayout layout{50, 3, {"L00", "R50"}, {"Description", "Amount"}};
    StartTableReport(run, layout,
                     {QStringLiteral("Cost of Goods Sold from ") + date(run, start) +
                      QStringLiteral(" through ") + date(run, end)});
    const std::optional<StockBook> book =
        startValuing(run, QStringLiteral("Processing Cost of Goods"));
    if (!book) return;
    const bool fifo = run.store.settings.fifo;
    // Progress covers the two passes over the products and the one pass over the purchases.
    ProgressSteps progress(run.status, 2 * recordCount(run, TableId::Prod5) +
                                           recordCount(run, TableId::Pur5));
    long step = 0;

    // The value of every inventory item at a date, summed and then rounded to cents through
    // its "%12.2f" text.
    auto inventoryAt = [&](double day) {
        double sum = 0;
        forEachProduct(run, progress, step, [&](const data::ProductBuffer &p) {
            const Valuation v = ValueProduct(*book, p, day, fifo);
            if (v.inventoryItem) sum = plus(sum, v.value);
        });
        // Rounding each inventory figure through its text makes the cost of goods sold come from
        // exactly the figures the rows show.
        return run.store.locale.parseNumber(
            run.store.locale.formatNumber(sum, 12, 2).trimmed());
    };
    // The beginning is valued at the day before the span starts, and the ending at its last day.
    const double beginning = inventoryAt(start - 1);
    double purchases = 0;
    for (const StockPurchase &p : book->allPurchases()) {
        // Both ends of the span count.
        if (p.date >= start && p.date <= end) purchases = plus(purchases, p.cost);
        progress.done(step++);
    }
    const double ending = inventoryAt(end);

    const double total = plus(beginning, purchases);
    const double sold = static_cast<double>(static_cast<long double>(beginning) + purchases -
                                            static_cast<long double>(ending));
    NewPageIfNeeded(state, state.rowsOnPage + 6, true);
    auto row = [&](const char *label, double x, const QString &attribute = {}) {
        AddCellsRow(state, {{0, QStringLiteral("L00") + QLatin1String(label)},
                            {1, "R50" + amount(run, x, 12)}},
                    attribute);
    };
    row("Beginning Inventory", beginning);
    row("Inventory Purchases", purchases, QStringLiteral("U"));
    row("Total", total);
    row("Ending Inventory", ending, QStringLiteral("U"));
    row("Cost of Goods Sold", sold);
    EndReport(run);
}

// Lists the span's purchases in tag Pur order. The product and its description appear only when a
// purchase's product differs from that of the last purchase printed, so consecutive purchases of
// one product share the heading cells. A total of the costs follows.
void PurchasingReport(ReportRun &run)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    MonthSpan(state);
    if (!run.ui.chooseDateSpan(state)) return;
    const double start = state.startDate, end = state.endDate;
    if (!store.OpenProd5() || !store.OpenPur5()) return;
    const TableLayout layout{71,
                             6,
                             {"L00", "L12", "R47", "R58", "R71"},
                             {"Product", "Description", "Date", "Quantity", "Cost"}};
    StartTableReport(run, layout, {QStringLiteral("Purchasing Report for ") + PeriodText(run)});
    core::ShowStatus(run.status, QStringLiteral("Processing Purchasing Report"));

    DATA4 *purchases = store.data(TableId::Pur5);
    DATA4 *products = store.data(TableId::Prod5);
    d4tagSelectP(purchases, d4tag(purchases, "Pur"));
    d4tagSelectP(products, d4tag(products, "Prod"));
    ProgressSteps progress(run.status, recordCount(run, TableId::Pur5));
    // It is empty at first, so the first printed purchase always shows its product, and it stays
    // empty only when nothing was printed.
    std::optional<QString> lastProduct;  // of the last purchase printed
    double total = 0;
    long step = 0;
    for (int move = d4top(purchases); move == 0; move = d4skip(purchases, 1)) {
        store.LoadPur5();
        const data::PurchaseBuffer p = store.purchase;
        if (p.PURDate >= start && p.PURDate <= end) {
            QList<QPair<int, QString>> cells;
            if (p.PURProd != lastProduct) {
                QString description = QStringLiteral("Not Found");
                // The key is built as the Prod tag holds it: ASCII letters upper-cased, then
                // encoded as CP1252. A product that cannot be found shows "Not Found".
                const QByteArray key = core::toCp1252(upperAscii(p.PURProd));
                if (d4seek(products, key.constData()) == 0) {
                    // Loading the product overwrites store.product; the purchase has already been
                    // copied into `p`.
                    store.LoadProd5();
                    description = store.product.PDesc;
                }
                cells << qMakePair(0, "L00" + p.PURProd) << qMakePair(1, "L12" + description);
                lastProduct = p.PURProd;
            }
            cells << qMakePair(2, "R47" + date(run, p.PURDate))
                  << qMakePair(3, "R58" + amount(run, p.PURQty, 10))
                  << qMakePair(4, "R71" + amount(run, p.PURCost, 12));
            NewPageIfNeeded(state, state.rowsOnPage + 1, true);
            AddCellsRow(state, cells);
            total = plus(total, p.PURCost);
        }
        progress.done(step++);
    }
    // lastProduct is set only when a row was printed, so it also tells whether the report has any
    // rows.
    if (lastProduct) {
        SetLastRowAttribute(state, QStringLiteral("U"));
        AddCellsRow(state, {{0, QStringLiteral("L00Total")}, {4, "R71" + amount(run, total, 13)}});
    }
    EndReport(run);
}

} // namespace reports
