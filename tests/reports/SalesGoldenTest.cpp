// Golden reports: a small fixed set of customers, products, invoices and payments, and the
// padded text export of each of the seven sales reports compared with a checked-in file
// (tests/reports/golden). One of them also goes to a PDF file, whose text read back with
// pdftotext holds the same words in the same order.
//
// QUILLORY_UPDATE_GOLDEN=1 writes the files anew instead of comparing; read every changed line
// before checking them in.

#include "GoldenFile.h"
#include "SalesFixture.h"

#include "invoicing/Arithmetic.h"
#include "invoicing/EstimateStore.h"
#include "reports/DocumentBatches.h"
#include "reports/PainterDevice.h"
#include "reports/ScriptDrawing.h"
#include "reports/SalesReports.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

// Gives googletest a readable form for QString values in failure messages: the text in double
// quotes rather than raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace testsupport;
using data::TableId;

// Builds one fixed month of sales on top of SalesFixture's tables. It has three customers in two
// groups, four products of which D4 is removed again, six invoices, one estimate and a letterhead.
// Each report or batch run over this data must reproduce a golden file.
class SalesGoldenTest : public SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        // Installed after the base SetUp, so every record stored below is dated against this
        // clock. SalesFixture::TearDown puts the clock back to none.
        core::Clock::setCurrent(&clock);
        // The tax rates must be set before any invoice is added, because invoice() and the
        // estimate both read them through RatesOf(store->settings).
        store->settings.TaxRate1 = 5;
        store->settings.TaxRate2 = 7.25;
        store->settings.ShipTax = 3;
        // Groups 1 and 2 come first so that the customers added next can refer to them.
        addGroup(*store, 1, QStringLiteral("Retail"));
        addGroup(*store, 2, QStringLiteral("Wholesale"));
        // addCustomer leaves the new record in store->customer. The fields set afterwards reach
        // the table only through the StoreCUST6 that follows.
        addCustomer(*store, 1, QStringLiteral("Abbot"), 1, QStringLiteral("02134"));
        store->customer.first = QStringLiteral("Ann");
        store->customer.addr1 = QStringLiteral("4 Quay Street");
        store->customer.addr2 = QStringLiteral("Boston, MA");
        store->StoreCUST6();
        addCustomer(*store, 2, QStringLiteral("Baxter"), 2, QStringLiteral("03801"));
        store->customer.first = QStringLiteral("Jo");
        store->customer.title = QStringLiteral("Dr");
        store->customer.addr1 = QStringLiteral("Baxter Marine Services, Pier 4");
        store->customer.addr2 = QStringLiteral("Portsmouth, NH");
        store->StoreCUST6();
        addCustomer(*store, 3, QStringLiteral("Diaz"), 1);
        store->customer.first = QStringLiteral("Carla");
        store->StoreCUST6();
        // Each row holds the product id, description, RCode and memo, in that order. Only C3 has
        // an RCode and only A1 has a memo.
        const char *const products[][4] = {
            {"A1", "Anchor", "", "Rated for boats up to 8 m. Rinse in fresh water after use."},
            {"B2", "Bolt, galvanised", "", ""},
            {"C3", "Chain 5 m", "AB-", ""},
            {"D4", "Drill", "", ""}};
        // After the loop this holds the record returned for the last product added, D4. That
        // record is deleted once invoice 2 has used it.
        long drill = 0;
        for (const auto &p : products) {
            drill = addProduct(*store, QString::fromLatin1(p[0]));
            store->product.PDesc = QString::fromLatin1(p[1]);
            store->product.RCode = QString::fromLatin1(p[2]);
            store->product.PMemo = QString::fromLatin1(p[3]);
            store->StoreProd5();
        }

        const QString a1 = QStringLiteral("A1"), b2 = QStringLiteral("B2"),
                      c3 = QStringLiteral("C3"), d4 = QStringLiteral("D4");
        // Invoice 1 has a 10 discount and two payments on different days. It is the only invoice
        // whose B2 line gets the second description line set in invoice().
        invoice(1, 1, {2026, 3, 2}, {{a1, 2, 3, true, true}, {b2, 10, 5, false, true}}, 10,
                {{{2026, 3, 2}, 30}, {{2026, 3, 9}, 20}}, QStringLiteral("Hardware"),
                QStringLiteral("Check 1001"));
        // The department here differs from invoice 1's "Hardware" in case and has a trailing
        // blank, so the reports meet both spellings.
        invoice(2, 2, {2026, 3, 2}, {{c3, 1, 12.5, true, true}, {d4, 1, 89.99, true, true}}, 0,
                {{{2026, 3, 3}, 115.79}}, QStringLiteral("hardware "),
                QStringLiteral("Visa xxxxxxxxxxxx4242"));
        // Two identical half-unit A1 lines at 0.25 each, with no payments.
        invoice(3, 3, {2026, 3, 5},
                {{a1, 0.5, 0.25}, {a1, 0.5, 0.25}, {c3, 4, 12.5, false, true}}, 12.5, {},
                QStringLiteral("Garden"));
        // A single line with a negative quantity, and no department.
        invoice(4, 1, {2026, 3, 12}, {{b2, -2, 5, false, true}}, 0, {}, {});
        // Customer 9 is not one of the three customers added above. Its payment falls on the
        // clock's date.
        invoice(5, 9, {2026, 3, 20}, {{a1, 3, 3}}, 0, {{{2026, 3, 20}, 4}},
                QStringLiteral("garden"));
        // Dated in February, before the March span that the batch tests choose.
        invoice(6, 2, {2026, 2, 27}, {{b2, 1, 5}}, 0, {}, QStringLiteral("Hardware"));
        // D4 is deleted and the table packed after invoice 2 has stored a line for it, so that
        // line names a product that is no longer on file.
        deleteRecord(*store, TableId::Prod5, drill);
        ASSERT_EQ(d4pack(store->data(TableId::Prod5)), 0);

        // Remarks over several lines on invoice 3, and an estimate for customer 2.
        ASSERT_TRUE(store->OpenEst() && store->OpenEstItm());
        // Record 3 is invoice 3 because the invoices above were stored in number order. The
        // remarks are loaded, changed and written back through the store's current invoice.
        ASSERT_EQ(d4go(store->data(TableId::INV7), 3), 0);
        store->LoadINV7();
        store->invoice.REM = QStringLiteral(
            "Deliver to the side gate; the front is being paved.\r\nCall ahead: 555-0101.");
        store->StoreINV7();
        invoicing::CurrentEstimate estimate;
        estimate.header = {1, 2, QStringLiteral("Hardware"), day(2026, 3, 18), 5, 0, 0,
                           QStringLiteral("Valid for 30 days.")};
        const core::Locale &l = store->locale;
        for (const Line &line : std::vector<Line>{{c3, 2, 12.5, true, true}, {a1, 1, 3}}) {
            invoicing::ItemRow row;
            row[invoicing::kProductId] = line.product;
            row[invoicing::kQuantity] = l.formatNumber(line.quantity, 9, 2);
            row[invoicing::kUnitPrice] = l.formatNumber(line.price, 8, 2);
            row[invoicing::kLine1Flag] = line.line1 ? QStringLiteral("t") : QStringLiteral("f");
            row[invoicing::kLine2Flag] = line.line2 ? QStringLiteral("t") : QStringLiteral("f");
            row[invoicing::kDescription] = line.product == c3 ? QStringLiteral("Chain 5 m")
                                                               : QStringLiteral("Anchor");
            estimate.items.push_back(row);
        }
        // Fills the header's Ship and Tax from the two items with a discount of 5, using the same
        // rates as the invoices, before the estimate is stored.
        invoicing::ComputeComputedLines(estimate.items, 5, invoicing::RatesOf(store->settings),
                                        true, estimate.header.Ship, estimate.header.Tax, l);
        ASSERT_TRUE(invoicing::StoreEstimate(*store, estimate));

        // The letterhead of the documents.
        store->settings.Company = QStringLiteral("Harbor Light Supply Co.");
        store->settings.Addr1 = QStringLiteral("12 Wharf Road");
        store->settings.Addr2 = QStringLiteral("Portsmouth, NH 03801");
        // The letterhead is set last, after every record has been stored. The documents read it
        // when they are drawn.
        store->settings.LHJustify = 2;
        store->settings.TopMargin = 0.5;
        store->settings.InvTitle = QStringLiteral("Invoice");
        store->settings.EstTitle = QStringLiteral("Quote");
    }

    // An invoice whose computed lines and amount due are worked out as the editor does.
    void invoice(int number, int customer, QDate date, std::vector<Line> lines,
                 double discount, const std::vector<Payment> &payments, const QString &dept,
                 const QString &memo = {})
    {
        // Descriptions as the line-item dialog takes them from the products.
        for (Line &line : lines) {
            const QString id = line.product;
            line.description = id == QLatin1String("A1")   ? QStringLiteral("Anchor")
                               : id == QLatin1String("B2") ? QStringLiteral("Bolt, galvanised")
                               : id == QLatin1String("C3") ? QStringLiteral("Chain 5 m")
                                                            : QStringLiteral("Drill");
            if (number == 1 && id == QLatin1String("B2"))
                line.secondLine = QStringLiteral("hot-dipped, M8");
        }
        invoicing::ItemList items;
        const core::Locale &l = store->locale;
        for (const Line &line : lines) {
            invoicing::ItemRow row;
            row[invoicing::kProductId] = line.product;
            row[invoicing::kQuantity] = l.formatNumber(line.quantity, 9, 2);
            row[invoicing::kUnitPrice] = l.formatNumber(line.price, 8, 2);
            row[invoicing::kLine1Flag] = line.line1 ? QStringLiteral("t") : QStringLiteral("f");
            row[invoicing::kLine2Flag] = line.line2 ? QStringLiteral("t") : QStringLiteral("f");
            items.push_back(row);
        }
        double ship = 0, tax = 0;
        invoicing::ComputeComputedLines(items, discount, invoicing::RatesOf(store->settings),
                                        true, ship, tax, l);
        const double total = invoicing::ComputeAmounts(items, discount, ship, tax, l).total;
        invoicing::PaymentList paid;
        // The payment dates are left empty here because only the payments' sum enters AmountDue.
        // addInvoice stores them with their dates.
        for (const Payment &p : payments) paid.push_back({{}, l.formatNumber(p.amount, 10, 2)});
        const double due =
            invoicing::AmountDue(total, invoicing::PaymentsTotal(paid, l), true, l);
        addInvoice(number, customer, date, lines, discount, ship, tax, payments, dept, memo, due);
    }

    void compareWithGolden(const char *name)
    {
        // Compares the script now held in state, which comes from the last report or batch run,
        // with the named file in the golden directory.
        testsupport::CompareWithGolden(state, QStringLiteral(QUILLORY_GOLDEN_DIR),
                                       QLatin1String(name));
    }

    // The script printed to a PDF file and read back with pdftotext: the same words in the
    // same order as its text.
    void expectPdfReadsAsText(const QString &name)
    {
        const QString pdf = QString::fromStdString(dir.file(name.toStdString()));
        {
            reports::PdfDevice device(pdf);
            ASSERT_TRUE(reports::PrintScript(state, device));
        }
        QProcess p;
        // With "-" as the output, pdftotext writes the text to standard output, where it is read
        // below.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0);
        // Both sides are split on runs of whitespace, so only the words and their order are
        // compared, not spacing or line breaks.
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QStringList read =
            QString::fromUtf8(p.readAllStandardOutput()).split(blanks, Qt::SkipEmptyParts);
        const QStringList text = reports::PlainText(state, {}).split(blanks, Qt::SkipEmptyParts);
        // Makes sure the script has real content, so two empty or near-empty texts cannot pass as
        // equal.
        ASSERT_GT(text.size(), 50);
        EXPECT_EQ(read, text);
    }

    // The fixed date for every report. It is the date of invoice 5 and of its payment.
    core::FixedClock clock{QDate(2026, 3, 20)};
};

TEST_F(SalesGoldenTest, EachReportExportsAsItsGoldenFile)
{
    struct Case
    {
        const char *file;
        void (*generator)(reports::ReportRun &);
    };
    // Each report's generator is paired with the golden file that its viewer text must match.
    const Case cases[] = {
        {"sales-summary.txt", reports::SalesSummaryReport},
        {"sales-by-product.txt", reports::SalesByProductReport},
        {"product-buyers.txt", reports::ProductBuyersReport},
        {"daily-income.txt", reports::DailyIncomeReport},
        {"receivables.txt", reports::ReceivablesReport},
        {"tax-summary.txt", reports::TaxSummaryReport},
        {"sales-by-department.txt", reports::SalesByDepartmentReport},
    };
    // A1 was the first product added, so it is record 1. This is what the product list returns to
    // reports that ask for one. start stays 0, so every date span is kept as offered.
    ui.product = 1;  // A1
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Clearing the list before each run lets the check below confirm that this report alone
        // showed the viewer exactly once.
        ui.shownTexts.clear();
        run(c.generator);
        ASSERT_EQ(ui.shownTexts.size(), 1);
        compareWithGolden(c.file);
    }
    // No report or batch may show a prompt on this data.
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(u'|').toStdString();
}

TEST_F(SalesGoldenTest, EachDocumentBatchExportsAsItsGoldenFile)
{
    struct Case
    {
        const char *file;
        std::function<void(reports::ReportRun &)> batch;
        std::deque<long> picks;
    };
    using reports::BatchChoice;
    using reports::Delivery;
    using reports::InvoiceMode;
    // The estimate batch's first pick list returns record 1 and the 0 cancels the next one. The
    // other batches get no picks, so any pick list they open is cancelled.
    const Case cases[] = {
        {"invoices.txt",
         [](reports::ReportRun &r) {
             reports::InvoiceBatch(r, BatchChoice::ByDates, InvoiceMode::Invoice, Delivery::Print);
         },
         {}},
        {"bills.txt",
         [](reports::ReportRun &r) {
             reports::InvoiceBatch(r, BatchChoice::ByDates, InvoiceMode::Bill, Delivery::Print);
         },
         {}},
        {"packing-lists.txt", reports::PackingListBatch, {}},
        {"statements.txt",
         [](reports::ReportRun &r) {
             reports::StatementBatch(r, BatchChoice::ByDates, Delivery::Print);
         },
         {}},
        {"estimates.txt",
         [](reports::ReportRun &r) { reports::EstimateBatch(r, Delivery::Print); },
         {1, 0}},
    };
    // The whole month, whatever each batch offers.
    ui.start = day(2026, 3, 1);
    // Every date dialog gets March 1 to 31, whatever span it offered. Invoice 6 therefore falls
    // outside.
    ui.end = day(2026, 3, 31);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ui.shownTexts.clear();
        ui.picks = c.picks;
        // Tables are closed before each batch, as run() does for reports, so each batch starts
        // from the same closed state.
        store->closeAll();
        reports::ReportRun r{*store, state, status, ui};
        c.batch(r);
        ASSERT_EQ(ui.shownTexts.size(), 1);
        compareWithGolden(c.file);
    }
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(u'|').toStdString();
}

TEST_F(SalesGoldenTest, ThePdfOfTheInvoiceBatchReadsAsItsText)
{
    ui.start = day(2026, 3, 1);
    ui.end = day(2026, 3, 31);
    store->closeAll();
    reports::ReportRun r{*store, state, status, ui};
    reports::InvoiceBatch(r, reports::BatchChoice::ByDates, reports::InvoiceMode::Invoice,
                          reports::Delivery::Print);
    // state still holds the invoice batch's script, which is printed to PDF and compared word by
    // word with its text.
    expectPdfReadsAsText(QStringLiteral("invoices.pdf"));
}

TEST_F(SalesGoldenTest, ThePdfOfAReportReadsAsItsText)
{
    // The sales summary uses the span as offered, since start is left 0.
    run(reports::SalesSummaryReport);
    expectPdfReadsAsText(QStringLiteral("summary.pdf"));
}

} // namespace
