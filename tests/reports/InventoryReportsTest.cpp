// The inventory and purchasing reports on real tables: what each asks, what it shows and how
// (rows, flags, bold and ruled rows, totals), the status and progress, cancel and empty runs.
// The full layout of each report is held by the golden files (InventoryGoldenTest.cpp).

#include "InventoryFixture.h"

#include "reports/InventoryReports.h"

#include <filesystem>
#include <fstream>

// Lets googletest print QString values as quoted text in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace testsupport;
using data::TableId;

// Adds lookups over the report script and over the padded lines of the last report the viewer
// showed.
class InventoryReportsTest : public InventoryFixture
{
protected:
    // The script row of product `id`, or -1.
    int rowOf(const QString &id) const
    {
        // A product row's first cell is L00 followed by the id padded to ten characters, so A1
        // matches only as L00A1 followed by eight spaces.
        const QString cell = "L00" + id.leftJustified(10);
        for (int r = 0; r < state.script.rowCount(); ++r)
            if (state.script.cell(r, 0) == cell) return r;
        return -1;
    }
    QString cell(int row, int c) const { return state.script.cell(row, c); }
    // The padded line of the last report shown that holds `needle`.
    QString lineWith(const QString &needle) const
    {
        // Returns the first line that holds the text, or an empty string when none does.
        for (const QString &l : ui.lines())
            if (l.contains(needle)) return l;
        return {};
    }
    QString rowStarting(const QString &label) const
    {
        // Like lineWith, but the label must open the line.
        for (const QString &l : ui.lines())
            if (l.startsWith(label)) return l;
        return {};
    }
    bool tablesClosed() const
    {
        // After every run, whether shown, cancelled or failed, the tests expect all four tables
        // closed.
        for (auto t : {TableId::Prod5, TableId::Pur5, TableId::ITM5, TableId::INV7})
            if (store->data(t)) return false;
        return true;
    }
};

TEST_F(InventoryReportsTest, StockOnHandFlagsWhatToReorderInBold)
{
    const double today = day(2026, 4, 20);
    product(QStringLiteral("A1"));                                // 12 sold of 10
    purchase(QStringLiteral("A1"), day(2026, 3, 1), 10, 20);
    sale(1, day(2026, 3, 2), QStringLiteral("A1"), 12);
    product(QStringLiteral("B2"), true, 5);                       // 3 in stock, 2 on order
    purchase(QStringLiteral("B2"), day(2026, 3, 1), 3, 3);
    // Bought tomorrow, so this quantity is on order rather than in stock.
    purchase(QStringLiteral("B2"), today + 1, 2, 2);
    product(QStringLiteral("C3"), false);                         // a service
    purchase(QStringLiteral("C3"), day(2026, 3, 1), 5, 5);
    product(QStringLiteral("D4"), true, 1);                       // sold on an invoice of tomorrow
    purchase(QStringLiteral("D4"), day(2026, 3, 1), 10, 10);
    // Ten bought less four on tomorrow's invoice gives the 6.00 checked below, so sales dated
    // after today still count against the stock.
    sale(2, today + 1, QStringLiteral("D4"), 4);
    product(QStringLiteral("E5"), true, 0.1);                     // 1.00 less 0.90 is a hair
    purchase(QStringLiteral("E5"), day(2026, 3, 1), 1, 1);        // under 0.10
    sale(3, day(2026, 3, 2), QStringLiteral("E5"), 0.9);
    product(QStringLiteral("F6"));                                // 0.30 less 0.10 and 0.20
    purchase(QStringLiteral("F6"), day(2026, 3, 1), 0.3, 3);      // leaves a hair short
    sale(4, day(2026, 3, 2), QStringLiteral("F6"), 0.1);
    sale(5, day(2026, 3, 3), QStringLiteral("F6"), 0.2);
    run(reports::StockOnHandReport);

    EXPECT_EQ(ui.asked, QStringList("viewer"));
    EXPECT_EQ(rowOf(QStringLiteral("C3")), -1) << "not an inventory item";
    const int a = rowOf(QStringLiteral("A1")), b = rowOf(QStringLiteral("B2")),
              d = rowOf(QStringLiteral("D4")), e = rowOf(QStringLiteral("E5"));
    // The products follow in order right after the headings, and the service C3 is left out.
    ASSERT_TRUE(a > 0 && b == a + 1 && d == b + 1 && e == d + 1);
    // A1 shows -2.00 and needs reordering, so its row is bold. B2 holds 3 against a level of 5
    // with 2 on order, and it is judged OK and not bold.
    EXPECT_EQ(cell(a, 2), QStringLiteral("R52       -2.00"));
    EXPECT_EQ(cell(a, 5), QStringLiteral("R85YES"));
    EXPECT_EQ(state.script.attribute(a), QStringLiteral("B"));
    EXPECT_EQ(cell(b, 2), QStringLiteral("R52        3.00"));
    EXPECT_EQ(cell(b, 3), QStringLiteral("R65        2.00"));
    EXPECT_EQ(cell(b, 4), QStringLiteral("R78        5.00"));
    EXPECT_EQ(cell(b, 5), QStringLiteral("R85OK"));
    EXPECT_EQ(state.script.attribute(b), QString());
    EXPECT_EQ(cell(d, 2), QStringLiteral("R52        6.00"));
    // 1 - 0.9 in doubles is just under 0.1. Shown as 0.10, it equals the reorder level of 0.1, so
    // the row is not flagged.
    EXPECT_EQ(cell(e, 2), QStringLiteral("R52        0.10"));
    EXPECT_EQ(cell(e, 5), QStringLiteral("R85OK")) << "judged on the figures shown";
    const int f = rowOf(QStringLiteral("F6"));
    EXPECT_EQ(f, e + 1);
    // 0.3 - 0.1 - 0.2 in doubles is a tiny negative, which must print as 0.00 and does not trigger
    // a reorder.
    EXPECT_EQ(cell(f, 2), QStringLiteral("R52        0.00")) << "never -0.00";
    EXPECT_EQ(cell(f, 5), QStringLiteral("R85OK"));
    // F6 is the last row, so it is underlined.
    EXPECT_EQ(state.script.attribute(f), QStringLiteral("U"));

    // Two lines of headings, and the title with today's date.
    const QStringList lines = ui.lines();
    // The headings take two lines. Quantity (column 44) and Need (column 81) sit above, and Stock
    // (column 80) shares the line with On-Order.
    const int heading = int(lines.indexOf(lineWith(QStringLiteral("On-Order"))));
    ASSERT_GT(heading, 0);
    EXPECT_EQ(lines[heading - 1].mid(44, 8), QStringLiteral("Quantity"));
    EXPECT_EQ(lines[heading - 1].mid(81, 4), QStringLiteral("Need"));
    EXPECT_EQ(lines[heading].mid(80, 5), QStringLiteral("Stock"));
    EXPECT_FALSE(lineWith(QStringLiteral("Stock On-Hand as of 4/20/26")).isEmpty());
    EXPECT_EQ(status.log().first(), QStringLiteral("status:Processing Inventory"));
    EXPECT_EQ(status.log().last(), QStringLiteral("status:"));
    // Six products, the service included, each take one step: n x 100 / 6 truncated gives 16, 33,
    // 50, 66, 83 and 100.
    EXPECT_EQ(status.percentages(), QList<int>({16, 33, 50, 66, 83, 100}));
    EXPECT_TRUE(tablesClosed());
}

TEST_F(InventoryReportsTest, StockOnHandRulesTheLastRowWithoutLosingItsBold)
{
    product(QStringLiteral("A1"), true, 5);
    run(reports::StockOnHandReport);
    // With no stock against a level of 5, the only row is bold, and as the last row it is also
    // underlined; both letters are kept.
    EXPECT_EQ(state.script.attribute(rowOf(QStringLiteral("A1"))), QStringLiteral("BU"));
}

TEST_F(InventoryReportsTest, InventoryAsOfAskForTheDateAndTotalsTheCost)
{
    product(QStringLiteral("A1"));
    purchase(QStringLiteral("A1"), day(2026, 3, 1), 10, 25);
    purchase(QStringLiteral("A1"), day(2026, 4, 1), 10, 30);
    product(QStringLiteral("B2"));  // never bought
    product(QStringLiteral("C3"));
    purchase(QStringLiteral("C3"), day(2026, 3, 1), 3, 10);  // 3.333... each
    sale(1, day(2026, 3, 2), QStringLiteral("C3"), 2);

    ui.start = day(2026, 3, 15);
    run(reports::InventoryAsOfReport);
    EXPECT_EQ(ui.asked, QStringList({"date: Inventory as Of:", "viewer"}));
    EXPECT_FALSE(lineWith(QStringLiteral("Inventory as of 3/15/26")).isEmpty());
    const int a = rowOf(QStringLiteral("A1")), b = rowOf(QStringLiteral("B2")),
              c = rowOf(QStringLiteral("C3"));
    // As of 3/15 only the March purchase counts, 10 units costing 25.00; the April one is left
    // out.
    EXPECT_EQ(cell(a, 2), QStringLiteral("R52       10.00"));
    EXPECT_EQ(cell(a, 3), QStringLiteral("R67       25.00"));
    EXPECT_EQ(cell(b, 2), QStringLiteral("R52        0.00"));
    EXPECT_EQ(cell(b, 3), QStringLiteral("R67        0.00"));
    // One of C3's three units remains at 10/3 each, shown as 3.33, and the total 25.00 + 3.33 =
    // 28.33 follows on the next row.
    EXPECT_EQ(cell(c, 3), QStringLiteral("R67        3.33"));
    EXPECT_EQ(state.script.attribute(c), QStringLiteral("U"));
    const int total = state.script.lastRow();
    EXPECT_EQ(total, c + 1);
    EXPECT_EQ(cell(total, 2), QStringLiteral("R52Total"));
    EXPECT_EQ(cell(total, 3), QStringLiteral("R67       28.33"));
    EXPECT_TRUE(tablesClosed());

    // Offered today; cancelled, nothing is shown.
    ui.start = 0;
    ui.cancel = true;
    ui.asked.clear();
    state.startDate = 0;
    run(reports::InventoryAsOfReport);
    // Left at 0, the date dialog offers today, and that date ends up in startDate even though the
    // dialog is then cancelled and no viewer opens.
    EXPECT_EQ(state.startDate, day(2026, 4, 20));
    EXPECT_EQ(ui.asked, QStringList("date: Inventory as Of:"));
    EXPECT_TRUE(tablesClosed());
}

TEST_F(InventoryReportsTest, CostOfGoodsSoldOfAMonthWithoutSalesIsZero)
{
    product(QStringLiteral("A1"));
    purchase(QStringLiteral("A1"), day(2026, 2, 1), 10, 20);
    sale(1, day(2026, 2, 2), QStringLiteral("A1"), 4);
    purchase(QStringLiteral("A1"), day(2026, 3, 1), 5, 10);     // the first day counts
    purchase(QStringLiteral("A1"), day(2026, 3, 31), 5, 12.5);  // the last day counts
    purchase(QStringLiteral("A1"), day(2026, 4, 1), 5, 99);     // the day after does not
    ui.start = day(2026, 3, 1);
    ui.end = day(2026, 3, 31);
    run(reports::CostOfGoodsSoldReport);

    // The span offered is the month of the fixed clock, April 2026, while the run uses the March
    // dates set above.
    EXPECT_EQ(ui.offeredStart, day(2026, 4, 1));
    EXPECT_EQ(ui.offeredEnd, day(2026, 4, 30));
    EXPECT_FALSE(lineWith(QStringLiteral("Cost of Goods Sold from 3/1/26 through 3/31/26"))
                     .isEmpty());
    // The figure is the line's text from column 38 on.
    auto figure = [&](const char *label) { return rowStarting(QLatin1String(label)).mid(38); };
    // Ten bought for 20.00, less four sold in February, leave 6 at 2.00, so March opens at 12.00.
    // 10.00 and 12.50 are bought in March while the April purchase is excluded, and with no March
    // sales the ending equals the total.
    EXPECT_EQ(figure("Beginning Inventory"), QStringLiteral("       12.00"));
    EXPECT_EQ(figure("Inventory Purchases"), QStringLiteral("       22.50"));
    EXPECT_EQ(figure("Total"), QStringLiteral("       34.50"));
    EXPECT_EQ(figure("Ending Inventory"), QStringLiteral("       34.50"));
    EXPECT_EQ(figure("Cost of Goods Sold"), QStringLiteral("        0.00"));
    // Progress over twice the products and once the purchases: 2 + 4.
    EXPECT_EQ(status.percentages(), QList<int>({16, 33, 50, 66, 83, 100}));
    EXPECT_EQ(status.log().first(), QStringLiteral("status:Processing Cost of Goods"));
    EXPECT_TRUE(tablesClosed());
}

TEST_F(InventoryReportsTest, CostOfGoodsSoldRoundsEachInventoryToCents)
{
    // Three at 10.00: 3.333... each; one sold in February, one in March.
    product(QStringLiteral("A1"));
    purchase(QStringLiteral("A1"), day(2026, 1, 5), 3, 10);
    sale(1, day(2026, 2, 2), QStringLiteral("A1"), 1);
    sale(2, day(2026, 3, 2), QStringLiteral("A1"), 1);
    ui.start = day(2026, 3, 1);
    ui.end = day(2026, 3, 31);
    run(reports::CostOfGoodsSoldReport);
    auto figure = [&](const char *label) { return rowStarting(QLatin1String(label)).mid(38); };
    EXPECT_EQ(figure("Beginning Inventory"), QStringLiteral("        6.67"));
    EXPECT_EQ(figure("Ending Inventory"), QStringLiteral("        3.33"));
    // Beginning is 2 x 3.333 = 6.67 and ending is 3.33 after rounding. Cost of goods sold is their
    // difference, 3.34, not the 3.33 that one unit's cost rounds to.
    EXPECT_EQ(figure("Cost of Goods Sold"), QStringLiteral("        3.34"));
}

TEST_F(InventoryReportsTest, ADialogCancelledShowsNothing)
{
    product(QStringLiteral("A1"));
    purchase(QStringLiteral("A1"), day(2026, 4, 2), 1, 1);
    ui.cancel = true;
    for (auto generator : {reports::CostOfGoodsSoldReport, reports::PurchasingReport}) {
        ui.asked.clear();
        run(generator);
        // Both reports ask only for the span; once it is cancelled no viewer opens, no message
        // shows and the tables are still closed.
        EXPECT_EQ(ui.asked, QStringList("span"));
        EXPECT_TRUE(tablesClosed());
    }
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(InventoryReportsTest, PurchasingNamesEachProductOnceAndTotalsThePeriod)
{
    product(QStringLiteral("A1"), true, 0, QStringLiteral("Anchor"));
    purchase(QStringLiteral("A1"), day(2026, 3, 31), 2, 4);
    purchase(QStringLiteral("A1"), day(2026, 4, 1), 1, 2.5);
    purchase(QStringLiteral("A1"), day(2026, 4, 30), 3, 7.25);
    purchase(QStringLiteral("A1"), day(2026, 5, 1), 9, 99);
    purchase(QStringLiteral("GONE"), day(2026, 4, 9), 1, 1);
    // No span is set, so the offered April runs: the purchases of 3/31 and 5/1 fall outside, and
    // those of 4/1 and 4/30 are kept.
    run(reports::PurchasingReport);

    EXPECT_EQ(ui.asked, QStringList({"span", "viewer"}));
    EXPECT_FALSE(lineWith(QStringLiteral("Purchasing Report for 4/1/26 through 4/30/26")).isEmpty());
    const int first = rowOf(QStringLiteral("A1"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(cell(first, 1), "L12" + QStringLiteral("Anchor").leftJustified(27));
    EXPECT_EQ(cell(first, 2), QStringLiteral("R474/1/26"));
    EXPECT_EQ(cell(first + 1, 0), QString()) << "the product only on its first purchase";
    EXPECT_EQ(cell(first + 1, 1), QString());
    EXPECT_EQ(cell(first + 1, 3), QStringLiteral("R58      3.00"));
    const int gone = rowOf(QStringLiteral("GONE"));
    // The unknown product comes after both A1 rows although its date, 4/9, lies between them, so
    // rows are grouped by product rather than ordered by date.
    EXPECT_EQ(gone, first + 2);
    EXPECT_EQ(cell(gone, 1), QStringLiteral("L12Not Found"));
    EXPECT_EQ(state.script.attribute(gone), QStringLiteral("U"));
    EXPECT_EQ(cell(gone + 1, 0), QStringLiteral("L00Total"));
    // The total of the kept purchases is 2.50 + 7.25 + 1.00 = 10.75.
    EXPECT_EQ(cell(gone + 1, 4), QStringLiteral("R71        10.75"));
    EXPECT_EQ(status.log().first(), QStringLiteral("status:Processing Purchasing Report"));
    EXPECT_EQ(status.percentages(), QList<int>({20, 40, 60, 80, 100}));

    // A period without purchases shows nothing and says nothing.
    ui.asked.clear();
    // A one-day span on 6/1 holds no purchases.
    ui.start = ui.end = day(2026, 6, 1);
    run(reports::PurchasingReport);
    EXPECT_EQ(ui.asked, QStringList("span"));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(tablesClosed());
}

TEST_F(InventoryReportsTest, ProductListingAddsTheSecondLineAndNothingForNoProducts)
{
    run(reports::ProductListingReport);
    EXPECT_TRUE(ui.asked.isEmpty()) << "no products: no report";

    product(QStringLiteral("A1"), false, 2, QStringLiteral("Anchor"), QStringLiteral("steel"), 3);
    product(QStringLiteral("B2"), true, 0, QStringLiteral("Bolt"), QStringLiteral("   "), 0.5);
    run(reports::ProductListingReport);
    EXPECT_EQ(ui.asked, QStringList("viewer"));
    const int a = rowOf(QStringLiteral("A1"));
    // Price 3 and reorder level 2 go to columns 51 and 64. The comment steel takes a second row
    // whose id cell is empty.
    EXPECT_EQ(cell(a, 2), QStringLiteral("R51        3.00"));
    EXPECT_EQ(cell(a, 3), QStringLiteral("R64        2.00"));
    EXPECT_EQ(cell(a + 1, 0), QString());
    EXPECT_EQ(cell(a + 1, 1), "L12" + QStringLiteral("steel").leftJustified(27));
    EXPECT_EQ(rowOf(QStringLiteral("B2")), a + 2) << "a blank second line adds no row";
    EXPECT_EQ(state.script.lastRow(), a + 2);
    // B2 is the last row, so it is underlined.
    EXPECT_EQ(state.script.attribute(a + 2), QStringLiteral("U"));
    EXPECT_EQ(status.log().first(), QStringLiteral("status:Processing Product Listing"));
    // Two products make two steps of 50.
    EXPECT_EQ(status.percentages(), QList<int>({50, 100}));
    EXPECT_TRUE(tablesClosed());
}

TEST_F(InventoryReportsTest, ATagThatCannotBeReadEndsTheReportWithTheEngineError)
{
    product(QStringLiteral("A1"));
    // Two hundred invoice lines fill the lines' product tag, which the write below then damages.
    for (int n = 1; n <= 200; ++n) sale(n, day(2026, 3, 1), QStringLiteral("A1"), 1);
    // Closing every table first lets the index file be changed on disk and then reopened by the
    // report.
    store->closeAll();
    // A page of the lines' product tag overwritten with nonsense.
    {
        std::string path;
        // The index is found by a case-insensitive name match. If none matches, the path stays
        // empty and the open below fails the test.
        for (const auto &e : std::filesystem::directory_iterator(dir.path()))
            if (QString::fromStdString(e.path().filename().string()).toLower() ==
                QLatin1String("itmp.ntx"))
                path = e.path().string();
        std::fstream ntx(path, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(ntx.is_open());
        ntx.seekp(2 * 1024);
        const std::string junk(1024, '\xff');
        ntx.write(junk.data(), std::streamsize(junk.size()));
    }
    run(reports::StockOnHandReport);
    // Reading the tag fails, so no viewer opens. One information prompt carries the engine's
    // error, the status line is cleared and the tables are closed.
    EXPECT_FALSE(ui.asked.contains(QStringLiteral("viewer")));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown().first().startsWith(QStringLiteral("information: Data file error")))
        << prompts.shown().first().toStdString();
    EXPECT_EQ(status.log().last(), QStringLiteral("status:"));
    EXPECT_TRUE(tablesClosed());
}

} // namespace
