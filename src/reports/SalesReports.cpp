// The sales reports over the invoices of a period: sales summary, sales by product, product
// buyers and sales by department. The income reports are in IncomeReports.cpp.

#include "SalesReports.h"

#include "PeriodReport.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "SalesFigures.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "data/DataStore.h"

#include <QHash>

#include <vector>

namespace reports {

namespace {

using invoicing::ItemRow;

QString money(const ReportRun &run, double x, int width)
{
    // Amounts are formatted with two decimals in `width` characters by the locale.
    return run.store.locale.formatNumber(x, width, 2);
}

QString date(const ReportRun &run, double day)
{
    return run.store.locale.formatDate(day);
}


double plus(double a, long double b)
{
    // The addition is done in long double and rounded once to double, matching the invoice
    // arithmetic.
    return static_cast<double>(static_cast<long double>(a) + b);
}

bool openSalesTables(ReportRun &run)
{
    // Evaluation stops at the first table that fails to open.
    return run.store.OpenINV7() && run.store.OpenITM5() && run.store.OpenProd5();
}

// A table row is preceded by the page check for one more row, headings repeated.
void newRowPage(ReportState &state)
{
    // With 60 lines per page, a page already holding 60 rows is ejected before the 61st row is
    // added.
    NewPageIfNeeded(state, state.rowsOnPage + 1, true);
}

// The items, discount, computed lines and total of the invoice in the invoice buffer.
struct InvoiceSums
{
    double items = 0, discount = 0, ship = 0, tax = 0;

    static InvoiceSums of(ReportRun &run)
    {
        const data::InvoiceBuffer &inv = run.store.invoice;
        InvoiceSums s;
        // Items and discount are recomputed from the stored item rows and the invoice's discount
        // percentage; shipping and tax are taken as stored.
        s.items = UnroundedItems(InvoiceLines(run.store, inv.IvNo), run.store.locale);
        s.discount = InvoiceDiscount(s.items, inv.Discount);
        s.ship = inv.Ship;
        s.tax = inv.Tax;
        return s;
    }
    void add(const InvoiceSums &o)
    {
        // Each field is rounded to double at every addition, so the totals follow the same running
        // rounding as the per-invoice figures.
        items = plus(items, o.items);
        discount = plus(discount, o.discount);
        ship = plus(ship, o.ship);
        tax = plus(tax, o.tax);
    }
    double total() const
    {
        // The total is items - discount + ship + tax in long double: 100.00 - 5.00 + 7.50 + 8.00
        // gives 110.50.
        return static_cast<double>(static_cast<long double>(items) - discount + ship + tax);
    }
    // The five amounts "%10.2f", each behind its column's code, at cells first, first + 2, ...
    QStringList texts(const ReportRun &run) const
    {
        return {money(run, items, 10), money(run, discount, 10), money(run, ship, 10),
                money(run, tax, 10), money(run, total(), 10)};
    }
};

// The texts of a row: `lead` for the first cells, then each amount followed by the empty
// text of its rule cell.
QStringList amountRow(const QStringList &lead, const QStringList &amounts)
{
    QStringList texts = lead;
    for (const QString &a : amounts) texts << a << QString();
    return texts;
}

} // namespace

void SalesSummaryReport(ReportRun &run)
{
    // The shipping and tax headings come from the settings' own labels, trimmed.
    const TableLayout layout{75,
                             16,
                             {"V00", "R07", "V08", "R17", "V18", "R28", "V29", "R40", "V41", "R52",
                              "V53", "R63", "V64", "R74", "V75"},
                             {{}, "Inv. No", {}, "Date", {}, "Items", {}, "Discounts", {},
                              run.store.settings.ShipLine.trimmed(), {},
                              run.store.settings.TaxLine.trimmed(), {}, "Total", {}}};
    // The totals are captured by reference in the callbacks and accumulate over every invoice
    // record.
    InvoiceSums totals;
    PeriodReport report;
    report.caption = QStringLiteral("Processing Sales");
    report.emptyMessage = kNoInvoicesInPeriod;
    report.open = openSalesTables;
    report.start = [&](ReportRun &r) {
        StartTableReport(r, layout, {QStringLiteral("Sales Summary for ") + PeriodText(r)});
    };
    report.record = [&](ReportRun &r) {
        const InvoiceSums sums = InvoiceSums::of(r);
        newRowPage(r.state);
        // The invoice number is written as its six-character key text.
        AddLayoutRow(r.state, amountRow({{}, core::numberKey(r.store.invoice.IvNo, 6), {},
                                         date(r, r.store.invoice.IDate), {}},
                                        sums.texts(r)));
        totals.add(sums);
    };
    report.finish = [&](ReportRun &r) {
        // The "U" rule closes the table body before the totals row, which carries its own "U".
        SetLastRowAttribute(r.state, QStringLiteral("U"));
        newRowPage(r.state);
        // Cells 1 and 2 stay empty: "Totals" stands where the dates end.
        const QStringList t = totals.texts(r);
        // The cells are given by index with full codes because this row leaves cells 1 and 2 out:
        // "R17Totals" right-aligns the word at column 17, under the dates.
        AddCellsRow(r.state,
                    {{0, "V00"}, {3, "R17Totals"}, {4, "V18"}, {5, "R28" + t[0]},
                     {6, "V29"}, {7, "R40" + t[1]}, {8, "V41"}, {9, "R52" + t[2]},
                     {10, "V53"}, {11, "R63" + t[3]}, {12, "V64"}, {13, "R74" + t[4]},
                     {14, "V75"}},
                    QStringLiteral("U"));
        return true;
    };
    RunPeriodReport(run, report);
}

void SalesByProductReport(ReportRun &run)
{
    const TableLayout layout{65,
                             10,
                             {"V00", "L02", "V13", "L15", "V43", "R49", "V51", "R63", "V65"},
                             {{}, "Item Code", {}, "Description", {}, "Qty.", {},
                              "Discounted Total", {}}};
    // The products sold, in order of first appearance. Quantity and total are kept as their
    // "%10.2f" texts and read back for every addition, so each sum is rounded as it goes.
    struct Entry
    {
        QString id;
        QString quantity;
        QString total;
    };
    std::vector<Entry> entries;
    // byId maps a product id to its index in entries, so lookups are by hash while entries keep
    // first-appearance order.
    QHash<QString, size_t> byId;

    PeriodReport report;
    report.caption = QStringLiteral("Processing Sales");
    report.emptyMessage = kNoInvoicesInPeriod;
    report.open = openSalesTables;
    report.start = [&](ReportRun &r) {
        StartTableReport(r, layout, {QStringLiteral("Sales by Product from ") + PeriodText(r)});
    };
    report.record = [&](ReportRun &r) {
        const core::Locale &locale = r.store.locale;
        const double discount = r.store.invoice.Discount;
        for (const ItemRow &row : InvoiceLines(r.store, r.store.invoice.IvNo)) {
            // The line amount less the discount on its unrounded product, at this invoice's
            // percentage.
            const double net = DiscountedLineAmount(row, discount, locale);
            const double quantity = locale.parseNumber(row[invoicing::kQuantity].trimmed());
            const QString &id = row[invoicing::kProductId];
            const auto found = byId.constFind(id);
            if (found == byId.cend()) {
                byId.insert(id, entries.size());
                // A new product's quantity and total are stored as 10-wide texts from the start,
                // so the first addition already reads back a rounded value.
                entries.push_back({id, money(r, quantity, 10), money(r, net, 10)});
                continue;
            }
            Entry &e = entries[*found];
            // Reading the text back drops anything past two decimals: 0.333 kept as 0.33, plus
            // 0.333, gives 0.66 rather than the 0.67 of the exact sum.
            e.quantity = money(r, plus(locale.parseNumber(e.quantity), quantity), 10);
            e.total = money(r, plus(locale.parseNumber(e.total), net), 10);
        }
    };
    report.finish = [&](ReportRun &r) {
        // Invoices that carry no item rows leave no entries; the user is told the period is empty
        // and false is returned.
        if (entries.empty()) {
            r.prompts().information(kNoInvoicesInPeriod);
            return false;
        }
        ReportState &state = r.state;
        double grand = 0;
        auto addRow = [&](Entry &e, const QString &description) {
            // Each product row asks for room for two more rows, not one as the other tables do.
            NewPageIfNeeded(state, state.rowsOnPage + 2, true);
            AddLayoutRow(state, {{}, e.id, {}, description, {}, e.quantity, {}, e.total, {}});
            // The grand total sums the printed total texts, so it matches the column on the page.
            grand = plus(grand, r.store.locale.parseNumber(e.total));
            // Clearing the id marks the entry as printed, so the unknown-product pass below skips
            // it.
            e.id.clear();
        };
        DATA4 *products = r.store.data(data::TableId::Prod5);
        d4tagSelectP(products, d4tag(products, "Prod"));
        // Sold products print in tag Prod order over the whole product table; the loop ends when
        // d4top or d4skip returns nonzero.
        for (int move = d4top(products); move == 0; move = d4skip(products, 1)) {
            r.store.LoadProd5();
            const auto found = byId.constFind(r.store.product.PrID);
            // Unsold products, and ids already printed, are skipped.
            if (found == byId.cend() || entries[*found].id.isEmpty()) continue;
            addRow(entries[*found], r.store.product.PDesc);
        }
        // Ids that were sold but not found in Prod5 print last, in first-appearance order, as
        // Unknown Product.
        for (Entry &e : entries)
            if (!e.id.isEmpty()) addRow(e, QStringLiteral("Unknown Product"));
        SetLastRowAttribute(state, QStringLiteral("U"));
        AddCellsRow(state,
                    {{0, "V00"}, {1, "L02Total Sales"}, {6, "V51"},
                     {7, "R63" + money(r, grand, 10)}, {8, "V65"}},
                    QStringLiteral("U"));
        return true;
    };
    RunPeriodReport(run, report);
}

void ProductBuyersReport(ReportRun &run)
{
    const TableLayout layout{77,
                             10,
                             {"V00", "L01", "V36", "L37", "V57", "R66", "V67", "R76", "V77"},
                             {{}, "Customer", {}, "Mail Group", {}, "Date", {}, "Unit Price", {}}};
    // The choose callback fills these from the picked product, and start and record read them.
    QString productId, description;
    PeriodReport report;
    report.caption = QStringLiteral("Processing Buyers");
    report.emptyMessage = kNoInvoicesInPeriod;
    report.open = [](ReportRun &r) {
        return openSalesTables(r) && r.store.OpenCUST6() && r.store.OpenGROUPS();
    };
    report.choose = [&](ReportRun &r) {
        if (!r.ui.pickProduct()) return false;
        // The picked product is read from the loaded product buffer.
        r.store.LoadProd5();
        productId = r.store.product.PrID;
        description = r.store.product.PDesc;
        return true;
    };
    report.start = [&](ReportRun &r) {
        StartTableReport(r, layout,
                         {QStringLiteral("Buyers of ") + productId.trimmed() + u'-' +
                              description.trimmed(),
                          QStringLiteral("from ") + PeriodText(r)});
    };
    report.record = [&](ReportRun &r) {
        // A copy keeps the invoice's number, customer, date and discount fixed while the lookups
        // below work through the store.
        const data::InvoiceBuffer invoice = r.store.invoice;
        for (const ItemRow &row : InvoiceLines(r.store, invoice.IvNo)) {
            // Only rows of the picked product print, so one invoice can give several rows or none.
            if (row[invoicing::kProductId] != productId) continue;
            bool found = false;
            const QString customer = CustomerNameOf(r.store, invoice.CuNo, &found);
            // A missing customer has no group to read, so the group is UNKNOWN without a seek.
            const QString group = found ? GroupNameOf(r.store, r.store.customer.ngroup)
                                        : QStringLiteral("UNKNOWN");
            const double price =
                r.store.locale.parseNumber(row[invoicing::kUnitPrice].trimmed());
            newRowPage(r.state);
            AddLayoutRow(r.state, {{}, customer, {}, group, {}, date(r, invoice.IDate), {},
                                   money(r, DiscountedPrice(price, invoice.Discount), 8), {}});
        }
    };
    report.finish = [](ReportRun &r) {
        // Only the closing rule is added; this report has no totals row.
        SetLastRowAttribute(r.state, QStringLiteral("U"));
        return true;
    };
    RunPeriodReport(run, report);
}

void SalesByDepartmentReport(ReportRun &run)
{
    const TableLayout layout{71,
                             14,
                             {"V00", "L01", "V11", "R22", "V23", "R34", "V35", "R46", "V47", "R58",
                              "V59", "R70", "V71"},
                             {{}, "Department", {}, "Items", {}, "Discounts", {},
                              run.store.settings.ShipLine.trimmed(), {},
                              run.store.settings.TaxLine.trimmed(), {}, "Total", {}}};
    // Departments in order of first appearance, keyed upper-cased and trimmed.
    std::vector<std::pair<QString, InvoiceSums>> departments;
    QHash<QString, size_t> byKey;
    PeriodReport report;
    report.caption = QStringLiteral("Processing Sales");
    report.emptyMessage = kNoInvoicesInPeriod;
    report.open = openSalesTables;
    report.start = [&](ReportRun &r) {
        StartTableReport(r, layout,
                         {QStringLiteral("Summary of Sales by Department for ") + PeriodText(r)});
    };
    report.record = [&](ReportRun &r) {
        // Department keys ignore case and surrounding blanks: "sales " and "Sales" both become
        // "SALES".
        const QString key = r.store.invoice.Dept.toUpper().trimmed();
        auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            // insert returns an iterator to the new index, used below just like a found one.
            found = byKey.insert(key, departments.size());
            departments.emplace_back(key, InvoiceSums());
        }
        // Each invoice's sums are added with the same per-addition rounding as the overall totals.
        departments[*found].second.add(InvoiceSums::of(r));
    };
    report.finish = [&](ReportRun &r) {
        InvoiceSums totals;
        for (const auto &[key, sums] : departments) {
            // Departments print in the order they first appeared in the period.
            newRowPage(r.state);
            AddLayoutRow(r.state, amountRow({{}, key, {}}, sums.texts(r)));
            totals.add(sums);
        }
        SetLastRowAttribute(r.state, QStringLiteral("U"));
        newRowPage(r.state);
        // The totals row carries its own "U" rule, closing the table.
        AddLayoutRow(r.state, amountRow({{}, QStringLiteral("Totals"), {}}, totals.texts(r)),
                     QStringLiteral("U"));
        return true;
    };
    RunPeriodReport(run, report);
}

} // namespace reports
