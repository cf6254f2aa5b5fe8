// The sales and income reports on real tables: the period walk they share (the month offered,
// the end date included, the empty period, cancel, the status and progress), and the figures
// and rows of each report at the cases that tell a right implementation from a near miss.

#include "SalesFixture.h"

#include "reports/SalesReports.h"

#include <QRegularExpression>

namespace {

using namespace testsupport;

}

// Lets googletest print a QString in its failure messages as quoted text; it is declared at global
// scope, outside the anonymous namespace, so that the lookup googletest does for a QString
// argument can find it.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace testsupport;
using data::TableId;

// The text of a padded line that ends at column `end` ("R" codes) or starts at `start` ("L").
QString endingAt(const QString &line, int end, int width)
{
    // The end column is 1-based and the result is the `width` characters that end there:
    // endingAt(line, 7, 6) is line.mid(1, 6), the 0-based characters 1 to 6.
    return line.mid(end - width, width);
}

class SalesReportsTest : public SalesFixture
{
protected:
    // Each test starts from a fixed date, a group, two customers and two products.
    void SetUp() override
    {
        // The base fixture runs first, so the store exists before any record is added.
        SalesFixture::SetUp();
        // The clock is pinned to 15 March 2026, which is why the period offered is 3/1/26 through
        // 3/31/26 and why invoices dated in March fall in it by default.
        core::Clock::setCurrent(&clock);
        addGroup(*store, 1, QStringLiteral("Retail"));
        addCustomer(*store, 1, QStringLiteral("Abbot"), 1);
        // Group 9 is never added, so the buyers report shows this customer's group as UNKNOWN.
        addCustomer(*store, 2, QStringLiteral("Baxter"), 9);  // a group that is gone
        // The buffer still holds Baxter after addCustomer, so the first name and the title go onto
        // his record when it is stored again; the buyers test looks for "Dr  Jo Baxter".
        store->customer.first = QStringLiteral("Jo");
        store->customer.title = QStringLiteral("Dr");
        store->StoreCUST6();
        // A1 is the first product stored; the buyers test chooses it with ui.product = 1.
        addProduct(*store, QStringLiteral("A1"), 3);
        store->product.PDesc = QStringLiteral("Anchor");
        store->StoreProd5();
        addProduct(*store, QStringLiteral("B2"), 5);
        store->product.PDesc = QStringLiteral("Bolt");
        store->StoreProd5();
    }

    // The rows of the last report whose text holds `needle`.
    QStringList rowsWith(const QString &needle) const
    {
        QStringList found;
        // ui.lines() holds the text of each row of the last run, title rows included. A match on a
        // date can therefore count the title as well as the invoice.
        for (const QString &l : ui.lines())
            if (l.contains(needle)) found << l;
        return found;
    }

    // Built before SetUp runs and kept for the fixture's lifetime, so the pointer handed to
    // core::Clock::setCurrent stays valid through the test.
    core::FixedClock clock{QDate(2026, 3, 15)};
};

TEST_F(SalesReportsTest, ThePeriodIsOfferedAsTheMonthAndAOneDayPeriodHoldsItsDayOnly)
{
    // Invoices 9, 10 and 11 are dated on the day of their number, each one A1 at 1 x 10.
    for (int d : {9, 10, 11})
        addInvoice(d, 1, QDate(2026, 3, d), {{QStringLiteral("A1"), 1, 10}});
    // This is the answer given to the span prompt. The month offered is recorded separately in
    // offeredStart and offeredEnd.
    ui.start = ui.end = day(2026, 3, 10);
    run(reports::SalesSummaryReport);

    EXPECT_EQ(ui.offeredStart, day(2026, 3, 1));
    EXPECT_EQ(ui.offeredEnd, day(2026, 3, 31));
    EXPECT_EQ(ui.asked, QStringList({"span", "viewer"}));
    EXPECT_EQ(rowsWith(QStringLiteral("3/9/26")).size(), 0);
    EXPECT_EQ(rowsWith(QStringLiteral("3/11/26")).size(), 0);
    // The end date is included and both neighbouring days are left out.
    ASSERT_EQ(rowsWith(QStringLiteral("3/10/26")).size(), 2);  // the title and the invoice
    EXPECT_EQ(rowsWith(QStringLiteral("Sales Summary for 3/10/26 through 3/10/26")).size(), 1);
    // With one invoice in the period, progress is reported once at 100, and the status is cleared
    // at the end.
    EXPECT_EQ(status.log(), QStringList({"status:Processing Sales", "progress:100", "status:"}));
    EXPECT_EQ(store->data(TableId::INV7), nullptr) << "the tables are closed";
    EXPECT_TRUE(state.titleLines.isEmpty()) << "the report is finished";
}

TEST_F(SalesReportsTest, ProgressRisesPerRecordOfThePeriod)
{
    for (int d = 1; d <= 3; ++d)
        addInvoice(d, 1, QDate(2026, 3, d), {{QStringLiteral("A1"), 1, 10}});
    run(reports::SalesSummaryReport);
    // The percent is truncated once per record: 1 x 100 / 3 = 33, 2 x 100 / 3 = 66, 3 x 100 / 3 =
    // 100.
    EXPECT_EQ(status.percentages(), QList<int>({33, 66, 100}));
}

TEST_F(SalesReportsTest, AnEmptyPeriodOrACancelShowsNothing)
{
    // One row for each period report, with the information message that report gives when its
    // period is empty.
    struct Case
    {
        const char *name;
        void (*generator)(reports::ReportRun &);
        QString message;
    };
    const Case cases[] = {
        {"summary", reports::SalesSummaryReport, reports::kNoInvoicesInPeriod},
        {"by product", reports::SalesByProductReport, reports::kNoInvoicesInPeriod},
        {"income", reports::DailyIncomeReport, reports::kNoPaymentsInPeriod},
        {"tax", reports::TaxSummaryReport, reports::kNoInvoicesInPeriod},
        {"department", reports::SalesByDepartmentReport, reports::kNoInvoicesInPeriod},
    };
    // Invoice and payment in February only.
    addInvoice(1, 1, QDate(2026, 2, 27), {{QStringLiteral("A1"), 1, 10}}, 0, 0, 0,
               {{QDate(2026, 2, 27), 10}});
    // The February invoice and payment lie outside the March month offered, so every report finds
    // its period empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts and the asked list build up across runs, so each run starts from empty ones.
        prompts.clear();
        ui.asked.clear();
        ui.cancel = false;
        // The span is accepted as offered, so the report reaches its empty period, shows its
        // message and never asks for the viewer.
        run(c.generator);
        EXPECT_EQ(prompts.shown(), QStringList("information: " + c.message));
        EXPECT_EQ(ui.asked, QStringList("span"));
        EXPECT_EQ(store->data(TableId::INV7), nullptr);

        prompts.clear();
        ui.asked.clear();
        ui.cancel = true;
        // A cancelled span shows no message and also stops before the viewer. The tables are
        // closed in both cases.
        run(c.generator);
        EXPECT_TRUE(prompts.shown().isEmpty());
        EXPECT_EQ(ui.asked, QStringList("span"));
        EXPECT_EQ(store->data(TableId::INV7), nullptr);
    }
}

TEST_F(SalesReportsTest, SummaryItemsAreTheUnroundedLinesAndTotalsFollow)
{
    // 0.50 x 0.25 twice: the invoice shows 0.26 (0.13 a line), the summary 0.25.
    addInvoice(42, 1, QDate(2026, 3, 2),
               {{QStringLiteral("A1"), 0.5, 0.25}, {QStringLiteral("A1"), 0.5, 0.25}});
    addInvoice(43, 1, QDate(2026, 3, 3), {{QStringLiteral("B2"), 1, 19.90}}, 15, 4, 1.5);
    run(reports::SalesSummaryReport);

    const QStringList first = rowsWith(QStringLiteral("3/2/26"));
    ASSERT_EQ(first.size(), 1);
    // The invoice number is right-aligned in columns 2 to 7.
    EXPECT_EQ(endingAt(first[0], 7, 6), QStringLiteral("    42"));
    EXPECT_EQ(endingAt(first[0], 28, 10), QStringLiteral("      0.25"));
    EXPECT_EQ(endingAt(first[0], 74, 10), QStringLiteral("      0.25"));
    const QStringList second = rowsWith(QStringLiteral("3/3/26"));
    ASSERT_EQ(second.size(), 1);
    // 19.90 less 15 %: 2.98 off; with 4.00 and 1.50 charged the total is 22.42.
    EXPECT_EQ(endingAt(second[0], 40, 10), QStringLiteral("      2.98"));
    EXPECT_EQ(endingAt(second[0], 52, 10), QStringLiteral("      4.00"));
    EXPECT_EQ(endingAt(second[0], 63, 10), QStringLiteral("      1.50"));
    EXPECT_EQ(endingAt(second[0], 74, 10), QStringLiteral("     22.42"));
    const QStringList totals = rowsWith(QStringLiteral("Totals"));
    ASSERT_EQ(totals.size(), 1);
    // The label is right-aligned so that it ends at column 17.
    EXPECT_EQ(endingAt(totals[0], 17, 6), QStringLiteral("Totals"));
    // The item totals are unrounded: 0.25 + 19.90 = 20.15.
    EXPECT_EQ(endingAt(totals[0], 28, 10), QStringLiteral("     20.15"));
    // The grand total is 0.25 + 22.42 = 22.67.
    EXPECT_EQ(endingAt(totals[0], 74, 10), QStringLiteral("     22.67"));
    // The headings name the computed lines by their labels, trimmed.
    EXPECT_EQ(rowsWith(QStringLiteral("Shipping")).size(), 1);
}

TEST_F(SalesReportsTest, ByProductSumsEachProductOnceAndListsAGoneProductLast)
{
    // ZZ has no product record, so it stands for a product that is gone.
    addInvoice(1, 1, QDate(2026, 3, 2),
               {{QStringLiteral("B2"), 2, 5}, {QStringLiteral("ZZ"), 1, 1}});
    addInvoice(2, 1, QDate(2026, 3, 3),
               {{QStringLiteral("B2"), 1, 5}, {QStringLiteral("A1"), 1, 3}});
    // 10 % off 3 x 5.00: 13.50.
    addInvoice(3, 2, QDate(2026, 3, 4), {{QStringLiteral("B2"), 3, 5}}, 10);
    // Per product: B2 sells 2 + 1 + 3 = 6 for 10.00 + 5.00 + 13.50 = 28.50, A1 sells 3.00 and ZZ
    // sells 1.00, so total sales are 32.50.
    run(reports::SalesByProductReport);

    const QStringList lines = ui.lines();
    const int a = int(lines.indexOf(QRegularExpression(QStringLiteral("^  A1 .*"))));
    const int b = int(lines.indexOf(QRegularExpression(QStringLiteral("^  B2 .*"))));
    const int z = int(lines.indexOf(QRegularExpression(QStringLiteral("^  ZZ .*"))));
    // A1, B2 and ZZ must stand on consecutive rows after at least one title row, with the gone ZZ
    // last.
    ASSERT_TRUE(a > 0 && b == a + 1 && z == b + 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[a].mid(15, 6), QStringLiteral("Anchor"));
    // The description as stored is 27 characters wide: the quantity follows it directly in
    // the padded text, though it ends at column 49 on paper.
    EXPECT_EQ(lines[b].mid(42, 10), QStringLiteral("      6.00"));
    EXPECT_EQ(endingAt(lines[b], 63, 10), QStringLiteral("     28.50"));
    // The gone product is described from no record, which gives "Unknown Product".
    EXPECT_EQ(lines[z].mid(15, 15), QStringLiteral("Unknown Product"));
    const QStringList total = rowsWith(QStringLiteral("Total Sales"));
    ASSERT_EQ(total.size(), 1);
    EXPECT_EQ(endingAt(total[0], 63, 10), QStringLiteral("     32.50"));
}

TEST_F(SalesReportsTest, BuyersShowThePricePaidAfterTheDiscount)
{
    // With 15 % off, 100 becomes 85.00. Invoice 4 sells B2 only, so it must not appear among A1's
    // buyers.
    addInvoice(1, 1, QDate(2026, 3, 2), {{QStringLiteral("A1"), 1, 100}}, 15);
    addInvoice(2, 2, QDate(2026, 3, 3), {{QStringLiteral("A1"), 2, 9.99}});
    // Customer 5 was never added, so this buyer's name and group both come out as UNKNOWN.
    addInvoice(3, 5, QDate(2026, 3, 4), {{QStringLiteral("A1"), 1, 1}});  // customer gone
    addInvoice(4, 1, QDate(2026, 3, 5), {{QStringLiteral("B2"), 1, 1}});  // another product
    ui.product = 1;  // A1
    run(reports::ProductBuyersReport);

    // The product is asked before the period.
    EXPECT_EQ(ui.asked, QStringList({"product", "span", "viewer"}));
    EXPECT_EQ(rowsWith(QStringLiteral("Buyers of A1-Anchor")).size(), 1);
    EXPECT_EQ(rowsWith(QStringLiteral("from 3/1/26 through 3/31/26")).size(), 1);
    const QStringList abbot = rowsWith(QStringLiteral("Abbot"));
    ASSERT_EQ(abbot.size(), 1);
    EXPECT_EQ(abbot[0].mid(37, 6), QStringLiteral("Retail"));
    // The column ending at 76 is the price per unit after the discount: Baxter's two at 9.99 show
    // 9.99, not 19.98.
    EXPECT_EQ(endingAt(abbot[0], 76, 8), QStringLiteral("   85.00"));
    // The title as stored keeps its blanks: "Dr " + " " + "Jo" + " " + "Baxter".
    const QStringList baxter = rowsWith(QStringLiteral("Dr  Jo Baxter"));
    ASSERT_EQ(baxter.size(), 1);
    EXPECT_EQ(baxter[0].mid(37, 7), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(endingAt(baxter[0], 76, 8), QStringLiteral("    9.99"));
    EXPECT_EQ(rowsWith(QStringLiteral("UNKNOWN")).size(), 2);  // Baxter's group, customer 5
    EXPECT_EQ(rowsWith(QStringLiteral("3/5/26")).size(), 0);

    ui.asked.clear();
    // Product 0 stands for no product chosen. The run stops after that prompt and asks neither the
    // period nor the viewer.
    ui.product = 0;
    run(reports::ProductBuyersReport);
    EXPECT_EQ(ui.asked, QStringList("product")) << "no product, no period, no report";
    // The product table is closed even though the run stopped early.
    EXPECT_EQ(store->data(TableId::Prod5), nullptr);
}

TEST_F(SalesReportsTest, DailyIncomeDatesTheFirstRowOfADayAndTotalsItsLast)
{
    // Both of invoice 1's payments fall on 3/2, and the note is carried on that invoice.
    addInvoice(1, 1, QDate(2026, 3, 2), {{QStringLiteral("A1"), 1, 100}}, 0, 0, 0,
               {{QDate(2026, 3, 2), 10}, {QDate(2026, 3, 2), 20}}, {},
               QStringLiteral("Visa xxxx1234"));
    // Invoice 2 pays 30.50 on 3/2 and 5.00 on 3/3. The rows come out as 10, 20 and 30.50 on 3/2,
    // then 5 on 3/3.
    addInvoice(2, 1, QDate(2026, 3, 2), {{QStringLiteral("A1"), 1, 100}}, 0, 0, 0,
               {{QDate(2026, 3, 2), 30.5}, {QDate(2026, 3, 3), 5}});
    run(reports::DailyIncomeReport);

    const QStringList lines = ui.lines();
    const int first = int(lines.indexOf(QRegularExpression(QStringLiteral("^ 3/2/26 .*"))));
    ASSERT_GT(first, 0) << lines.join(u'\n').toStdString();
    const QStringList rows = lines.mid(first, 4);
    // Only the first row of a day carries the date.
    EXPECT_EQ(rows[0].mid(1, 6), QStringLiteral("3/2/26"));
    EXPECT_EQ(rows[0].mid(18, 13), QStringLiteral("Visa xxxx1234"));
    EXPECT_EQ(endingAt(rows[0], 58, 10), QStringLiteral("     10.00"));
    EXPECT_EQ(rows[1].mid(1, 6).trimmed(), QString());
    // The middle payment's line ends at the amount column, 58, because nothing is printed for a
    // daily total.
    EXPECT_EQ(rows[1].size(), 58) << "no daily total before the day's last payment";
    EXPECT_EQ(rows[2].mid(1, 6).trimmed(), QString());
    // The day's last payment carries the day's total: 10 + 20 + 30.50 = 60.50.
    EXPECT_EQ(endingAt(rows[2], 71, 12), QStringLiteral("       60.50"));
    EXPECT_EQ(rows[3].mid(1, 6), QStringLiteral("3/3/26"));
    // The invoice number, 2, ends at column 16.
    EXPECT_EQ(endingAt(rows[3], 16, 1), QStringLiteral("2"));
    EXPECT_EQ(endingAt(rows[3], 71, 12), QStringLiteral("        5.00"));
    const QStringList total = rowsWith(QStringLiteral("Total Payments"));
    ASSERT_EQ(total.size(), 1);
    // The total of all payments is 60.50 + 5.00 = 65.50.
    EXPECT_EQ(endingAt(total[0], 71, 12), QStringLiteral("       65.50"));
}

TEST_F(SalesReportsTest, APaymentWhoseInvoiceIsGoneLeavesItsNoteEmpty)
{
    addInvoice(1, 1, QDate(2026, 3, 2), {}, 0, 0, 0, {{QDate(2026, 3, 2), 10}}, {},
               QStringLiteral("Check 100"));
    // A payment that names invoice 77, for which no invoice is stored.
    store->payment = {77, day(2026, 3, 2), 4};
    // A blank record is appended, and the payment buffer is then stored into it.
    d4appendBlank(store->data(TableId::PMT));
    store->StorePMT();
    run(reports::DailyIncomeReport);
    EXPECT_EQ(rowsWith(QStringLiteral("Check 100")).size(), 1);
    // The orphan payment's row is found by its invoice number.
    const QStringList orphan = rowsWith(QStringLiteral("  77"));
    ASSERT_EQ(orphan.size(), 1);
    EXPECT_EQ(orphan[0].mid(17, 30).trimmed(), QString());
}

TEST_F(SalesReportsTest, ReceivablesListWhatIsDueOrOverpaidWithItsAge)
{
    // The last argument is the balance: 50 due on invoice 5, 0 on invoice 6, and 10 overpaid on
    // invoice 7.
    addInvoice(5, 1, QDate(2026, 2, 13), {{QStringLiteral("A1"), 1, 50}}, 0, 0, 0, {}, {}, {}, 50);
    addInvoice(6, 2, QDate(2026, 3, 1), {{QStringLiteral("A1"), 1, 50}}, 0, 0, 0, {}, {}, {}, 0);
    addInvoice(7, 2, QDate(2026, 3, 14), {{QStringLiteral("A1"), 1, 50}}, 0, 0, 0, {}, {}, {},
               -10);
    run(reports::ReceivablesReport);

    // Receivables are taken at the current date, so the only thing asked is the viewer.
    EXPECT_TRUE(ui.asked == QStringList("viewer")) << "no period is asked";
    EXPECT_EQ(rowsWith(QStringLiteral("RECEIVABLES")).size(), 1);
    const QStringList due = rowsWith(QStringLiteral("Abbot"));
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(endingAt(due[0], 7, 1), QStringLiteral("5"));
    // The age in days runs from 13 February to the clock's 15 March 2026: 28 days to 13 March plus
    // 2 days gives 30.
    EXPECT_EQ(endingAt(due[0], 55, 2), QStringLiteral("30"));
    EXPECT_EQ(endingAt(due[0], 69, 10), QStringLiteral("     50.00"));
    const QStringList over = rowsWith(QStringLiteral("Baxter"));
    // Invoice 6 has a balance of 0, so Baxter appears only once, for invoice 7.
    ASSERT_EQ(over.size(), 1) << "the paid invoice 6 is not listed";
    EXPECT_EQ(endingAt(over[0], 69, 10), QStringLiteral("    -10.00"));
    const QStringList total = rowsWith(QStringLiteral("Total Receivables"));
    ASSERT_EQ(total.size(), 1);
    // The total is 50.00 - 10.00 = 40.00.
    EXPECT_EQ(endingAt(total[0], 69, 10), QStringLiteral("     40.00"));
    EXPECT_EQ(status.log().first(), QStringLiteral("status:Processing Receivables"));

    // Without any invoice, the Part's message and nothing shown.
    ASSERT_TRUE(store->OpenINV7());
    for (int r = 1; r <= 3; ++r) deleteRecord(*store, TableId::INV7, r);
    ASSERT_EQ(d4pack(store->data(TableId::INV7)), 0);
    ui.asked.clear();
    prompts.clear();
    run(reports::ReceivablesReport);
    // The same no-invoices message is shown, but nothing is asked, not even the viewer.
    EXPECT_EQ(prompts.shown(), QStringList("information: " + reports::kNoInvoicesInPeriod));
    EXPECT_TRUE(ui.asked.isEmpty());
}

TEST_F(SalesReportsTest, TaxSummaryBasesFollowTheItemFlagsAndTheLineTwoMode)
{
    struct Case
    {
        double rate1;
        int shipTax;
        // Only the case with rate1 at 0 leaves this row out.
        bool subjectToLine1;  // the "Sales subject to" row of computed line 1 is printed
        const char *base2;
    };
    // One invoice: 10.00 flagged for line 2, 20.00 flagged for line 1 at 10 % off, Ship 3.00,
    // Tax 0.00; net sales 27.00.
    const Case cases[] = {
        {0, 1, false, "       9.00"},
        {5, 2, true, "      12.00"},
        {5, 3, true, "       9.00"},  // Tax is not above 0: Ship stays out of base 2
    };
    // Net sales are 30 less 10 %, which is 27.00. The line-1 base is 20 less 10 %, which is 18.00.
    // The line-2 base is 10 less 10 %, which is 9.00, plus Ship 3.00 in mode 2, giving 12.00.
    addInvoice(1, 1, QDate(2026, 3, 2),
               {{QStringLiteral("A1"), 1, 10, false, true}, {QStringLiteral("B2"), 1, 20, true}},
               10, 3, 0);
    for (const Case &c : cases) {
        // Each case changes the settings and runs the report again on the same invoice.
        SCOPED_TRACE(c.shipTax);
        store->settings.TaxRate1 = c.rate1;
        store->settings.ShipTax = c.shipTax;
        run(reports::TaxSummaryReport);
        const QString ship = store->settings.ShipLine;  // as stored, with its blanks
        const QString tax = store->settings.TaxLine;
        const QStringList lines = ui.lines();
        const int net = int(lines.indexOf(QRegularExpression(QStringLiteral("^Net Item Sales.*"))));
        ASSERT_GT(net, 0);
        EXPECT_EQ(endingAt(lines[net], 50, 11), QStringLiteral("      27.00"));
        int next = net + 1;
        if (c.subjectToLine1) {
            // The label as stored runs past column 38: the amount follows it directly.
            EXPECT_EQ(lines[next], "Sales subject to " + ship + "      18.00");
            ++next;
        }
        // The shipping label as stored, followed by " Charged", with 3.00 in the column ending at
        // 50.
        EXPECT_EQ(lines[next].left(ship.size() + 8), ship + " Charged");
        EXPECT_EQ(endingAt(lines[next], 50, 11), QStringLiteral("       3.00"));
        EXPECT_EQ(lines[next + 1], "Sales subject to " + tax + QString::fromLatin1(c.base2));
        EXPECT_EQ(lines[next + 2].left(tax.size() + 8), tax + " Charged");
        EXPECT_EQ(lines[next + 3].left(5), QStringLiteral("Total"));
        // The total is 27.00 + 3.00 shipping + 0.00 tax = 30.00.
        EXPECT_EQ(endingAt(lines[next + 3], 50, 11), QStringLiteral("      30.00"));
        EXPECT_EQ(lines.size(), next + 4) << "nothing follows the total";
    }
}

TEST_F(SalesReportsTest, DepartmentsJoinUpperCasedInTheOrderTheyFirstOccur)
{
    // Each invoice is one A1 at 10, with 1.00 charged in one column and 0.50 in the other, so each
    // is 11.50 in all.
    const char *const departments[] = {"west", "east", "EAST  ", "", " East"};
    for (int i = 0; i < 5; ++i)
        addInvoice(i + 1, 1, QDate(2026, 3, i + 2), {{QStringLiteral("A1"), 1, 10}}, 0, 1, 0.5,
                   {}, QString::fromLatin1(departments[i]));
    run(reports::SalesByDepartmentReport);

    const QStringList lines = ui.lines();
    const int west = int(lines.indexOf(QRegularExpression(QStringLiteral("^ WEST .*"))));
    ASSERT_GT(west, 0) << lines.join(u'\n').toStdString();
    // "east", "EAST  " and " East" join as one upper-cased department: 3 x 10.00 = 30.00 in items
    // and 3 x 11.50 = 34.50 in all.
    EXPECT_EQ(lines[west + 1].mid(0, 6), QStringLiteral(" EAST "));
    EXPECT_EQ(endingAt(lines[west + 1], 22, 10), QStringLiteral("     30.00"));
    EXPECT_EQ(endingAt(lines[west + 1], 70, 10), QStringLiteral("     34.50"));
    EXPECT_EQ(lines[west + 2].mid(0, 11).trimmed(), QString()) << "the blank department";
    EXPECT_EQ(endingAt(lines[west + 2], 70, 10), QStringLiteral("     11.50"));
    EXPECT_EQ(lines[west + 3].mid(0, 7), QStringLiteral(" Totals"));
    // The column ending at 46 sums 1.00 from each of the five invoices, giving 5.00.
    EXPECT_EQ(endingAt(lines[west + 3], 46, 10), QStringLiteral("      5.00"));
    // The grand total is 5 x 11.50 = 57.50.
    EXPECT_EQ(endingAt(lines[west + 3], 70, 10), QStringLiteral("     57.50"));
}

} // namespace
