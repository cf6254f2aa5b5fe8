// The customer documents as the one builder makes them, on a recording printer with fixed
// metrics: the letterhead, wrapping, the invoice, bill, estimate and packing list at the cases
// that tell them apart, the statement, and the batches on real tables with their e-mail.

#include "SalesFixture.h"

#include "reports/DocumentBatches.h"
#include "reports/DocumentBuilder.h"
#include "reports/RptUtil.h"

#include <QRegularExpression>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace testsupport;
using data::TableId;
using reports::Delivery;
using reports::InvoiceMode;

// A printer whose page is measured at a chosen resolution and font height.
class FixedPrinter final : public reports::PrinterSource
{
public:
    // The units per inch of the page; each open returns a new recording device of fixed size at
    // this resolution.
    int resolution = 100;
    bool available() const override { return true; }
    std::unique_ptr<reports::PrintDevice> open() override
    {
        return std::make_unique<reports::RecordingDevice>(800, 1320, resolution);
    }
};

// Builds an item row as the document reads it: quantity and price are already padded text and
// appear that way in the cells (for example "     2.00"), and both line flags are "f".
invoicing::ItemRow item(const QString &id, const QString &qty, const QString &price,
                        const QString &description = {}, const QString &second = {},
                        const QString &licence = {}, const QString &printed = {})
{
    invoicing::ItemRow r;
    r[invoicing::kProductId] = id;
    r[invoicing::kQuantity] = qty;
    r[invoicing::kUnitPrice] = price;
    r[invoicing::kLine1Flag] = QStringLiteral("f");
    r[invoicing::kLine2Flag] = QStringLiteral("f");
    r[invoicing::kDescription] = description;
    r[invoicing::kSecondLine] = second;
    r[invoicing::kLicenceCode] = licence;
    r[invoicing::kPrintedText] = printed;
    return r;
}

class DocumentsTest : public SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        core::Clock::setCurrent(&clock);
        // Documents here are built from the CurrentInvoice set below, not from table rows, so the
        // tables stay closed.
        store->closeAll();
        // With every letterhead field empty, the letterhead adds no company or address rows.
        store->settings.Company = store->settings.Addr1 = store->settings.Addr2 =
            store->settings.Addr3 = store->settings.Addr4 = store->settings.LogoFile = QString();
        store->settings.TopMargin = 0;
        store->settings.LHJustify = 1;
        store->settings.InvTitle = QStringLiteral("Invoice");
        // The trailing blanks are trimmed wherever the title is printed: the estimate test finds
        // "Quote" and "Quote No:".
        store->settings.EstTitle = QStringLiteral("Quote   ");
        invoice.header.IvNo = 1001;
        // Ship-to equals the customer, so no Ship To block is printed unless a test changes
        // ShipTo; the customer number 42 also ends the licence text, as in "AB-42".
        invoice.header.CuNo = invoice.header.ShipTo = 42;
        invoice.header.IDate = day(2026, 3, 2);
        invoice.billTo = {QStringLiteral("Ann Abbot"), QStringLiteral("4 Quay Street  02134")};
        invoice.shipTo = invoice.billTo;
        invoice.billToEmail = QStringLiteral("ann@example.org");
    }

    // Unlike the batch tests, the run does not close tables first.
    reports::ReportRun makeRun() { return {*store, state, status, ui}; }

    // The padded text of the script, line by line.
    QStringList text() const
    {
        return reports::PlainText(state, {}).split(QStringLiteral("\r\n"));
    }
    // The row whose cells join to hold `needle`, -1 when none does.
    int rowWith(const QString &needle) const
    {
        for (int r = 0; r <= state.lastRow(); ++r)
            for (int c = 0; c < state.script.cellsPerRow(); ++c)
                if (state.script.cell(r, c).contains(needle)) return r;
        return -1;
    }
    QString cell(int row, int c) const { return state.script.cell(row, c); }

    core::FixedClock clock{QDate(2026, 3, 20)};
    invoicing::CurrentInvoice invoice;
};

// 2 × 3.00 gives 6.00; with no discount, shipping or tax there is no subtotal row, and the payment
// of 1.00 leaves 5.00 due.
TEST_F(DocumentsTest, WithoutComputedLinesTheTotalStandsWhereTheSubtotalWould)
{
    invoice.items = {item("A1", "     2.00", "    3.00")};
    invoice.payments = {{QStringLiteral("3/2/26"), QStringLiteral("      1.00")}};
    invoice.header.Due = 5;
    reports::ReportRun run = makeRun();
    reports::DocumentBuilder docs(run);
    docs.StartItemTable();
    docs.InvoiceDocument(invoice, InvoiceMode::Invoice, Delivery::Print);

    EXPECT_EQ(rowWith(QStringLiteral("SubTotal:")), -1);
    const int total = rowWith(QStringLiteral("R59Total:"));
    ASSERT_GT(total, 0);
    EXPECT_EQ(cell(total, 9), QStringLiteral("R72        6.00"));
    EXPECT_EQ(cell(total + 1, 7), QStringLiteral("R59Amount Paid:"));
    EXPECT_EQ(cell(total + 1, 9), QStringLiteral("R72        1.00"));
    EXPECT_EQ(cell(total + 2, 7), QStringLiteral("R59Balance Due:"));
    EXPECT_EQ(cell(total + 2, 9), QStringLiteral("R72        5.00"));
    // A rule in cell 10 closes the totals block after the balance row.
    EXPECT_EQ(cell(total + 3, 10), QStringLiteral("H6073"));
    // The item row as the table lays it out; the table is closed by a rule.
    const int row = rowWith(QStringLiteral("L01A1"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(cell(row, 5), QStringLiteral("R49    3.00"));
    EXPECT_EQ(cell(row, 7), QStringLiteral("R59     2.00"));
    EXPECT_EQ(cell(row, 9), QStringLiteral("R72        6.00"));
    EXPECT_EQ(state.script.attribute(row), QStringLiteral("U"));
}

TEST_F(DocumentsTest, DiscountComputedLinesAndTheNoteBesideTheFirstTotalWhenPrinting)
{
    struct Case
    {
        double discount, ship, tax;
        Delivery delivery;
        const char *noteBeside;  // the label of the row the note stands on, or none
    };
    // The note from IMemo stands on the first totals row: the discount row when there is a
    // discount, otherwise SubTotal when there are computed lines, otherwise Total.
    const Case cases[] = {
        {10, 0, 0, Delivery::Print, "R59" "10.00% Discount:"},
        {0, 0, 0, Delivery::Print, "R59Total:"},
        {0, 5, 0, Delivery::Print, "R59SubTotal:"},
        {10, 5, 2, Delivery::EMail, nullptr},
    };
    invoice.items = {item("A1", "     2.00", "  100.00")};
    invoice.header.IMemo = QStringLiteral("Visa xxxx1234                 ");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.discount << " " << c.ship << " " << c.tax);
        invoice.header.Discount = c.discount;
        invoice.header.Ship = c.ship;
        invoice.header.Tax = c.tax;
        reports::ReportRun run = makeRun();
        reports::DocumentBuilder docs(run);
        docs.StartItemTable();
        // The fake interface reports the mail as sent, so the document is delivered as one
        // message.
        if (c.delivery == Delivery::EMail)
            ui.outcome = mail::MailSender::Outcome::Sent;
        docs.InvoiceDocument(invoice, InvoiceMode::Invoice, c.delivery);
        if (c.delivery == Delivery::EMail) {
            ASSERT_EQ(ui.mails.size(), 1);
            // An e-mail leaves out the memo note but keeps the discount and shipping lines.
            EXPECT_FALSE(ui.mails.back().body.contains(QStringLiteral("Visa")));
            EXPECT_TRUE(ui.mails.back().body.contains(QStringLiteral("10.00% Discount:")));
            EXPECT_TRUE(ui.mails.back().body.contains(QStringLiteral("Shipping:")));
            continue;
        }
        const int note = rowWith(QStringLiteral("L01Visa"));
        ASSERT_GT(note, 0);
        EXPECT_EQ(cell(note, 7), QString::fromLatin1(c.noteBeside));
        if (c.discount > 0) {
            // 10 % of 2 × 100.00 is -20.00, which leaves a total of 180.00.
            EXPECT_EQ(cell(note, 9), QStringLiteral("R72      -20.00"));
            // Without computed lines the subtotal's row is the total's.
            EXPECT_EQ(cell(note + 1, 7), QStringLiteral("R59Total:"));
            EXPECT_EQ(cell(note + 1, 9), QStringLiteral("R72      180.00"));
        }
        if (c.ship != 0) {
            // The shipping label is settings.ShipLine, trimmed, with a colon; 200.00 plus 5
            // shipping makes 205.00.
            EXPECT_EQ(cell(note + 1, 7), "R59" + store->settings.ShipLine.trimmed() + ":");
            EXPECT_EQ(cell(note + 2, 7), QStringLiteral("R59Total:"));
            EXPECT_EQ(cell(note + 2, 9), QStringLiteral("R72      205.00"));
        }
    }
}

TEST_F(DocumentsTest, ItemRowsCarryTheSecondLineAndTheLicenceWithTheCustomerNumber)
{
    invoice.items = {item("A1", "     1.00", "    3.00", "Anchor", "  galvanised  ", "AB-")};
    reports::ReportRun run = makeRun();
    reports::DocumentBuilder docs(run);
    docs.StartItemTable();
    docs.InvoiceDocument(invoice, InvoiceMode::Invoice, Delivery::Print);
    const int first = rowWith(QStringLiteral("L13Anchor"));
    ASSERT_GT(first, 0);
    // The second line is printed trimmed, and the licence row adds the customer number 42 to the
    // code "AB-".
    EXPECT_EQ(cell(first + 1, 3), QStringLiteral("L13galvanised"));
    EXPECT_EQ(cell(first + 2, 3), QStringLiteral("L13License No. AB-42"));
    // The licence row fills the even cells but leaves cell 9, where an amount would go, empty.
    for (int c : {0, 2, 4, 6, 8, 10}) EXPECT_FALSE(cell(first + 2, c).isEmpty()) << c;
    EXPECT_TRUE(cell(first + 2, 9).isEmpty());
}

TEST_F(DocumentsTest, BillTitleFollowsWhatIsDueAndTheShipToBlockAppearsForAnotherCustomer)
{
    struct Case
    {
        InvoiceMode mode;
        double due;
        const char *title;
    };
    // In Bill mode the title follows the amount due: above 0 it is Bill, at 0 or below it is
    // Statement; Invoice mode keeps Invoice even when 0 is due.
    const Case cases[] = {{InvoiceMode::Invoice, 0, "Invoice"},
                          {InvoiceMode::Bill, 5, "Bill"},
                          {InvoiceMode::Bill, 0, "Statement"},
                          {InvoiceMode::Bill, -1, "Statement"}};
    // A ship-to of 7, different from customer 42, makes the Ship To block appear.
    invoice.header.ShipTo = 7;
    invoice.shipTo = {QStringLiteral("Dock 4"), QStringLiteral("Pier Road")};
    for (const Case &c : cases) {
        invoice.header.Due = c.due;
        reports::ReportRun run = makeRun();
        reports::DocumentBuilder docs(run);
        docs.StartItemTable();
        docs.InvoiceDocument(invoice, c.mode, Delivery::Print);
        EXPECT_EQ(cell(rowWith(QStringLiteral("C36")), 0), "C36" + QString::fromLatin1(c.title));
        const int shipTo = rowWith(QStringLiteral("L00Ship To:"));
        ASSERT_GT(shipTo, 0);
        EXPECT_EQ(cell(shipTo, 1), QStringLiteral("L10Dock 4"));
        EXPECT_EQ(cell(shipTo + 1, 1), QStringLiteral("L10Pier Road"));
    }
}

TEST_F(DocumentsTest, LetterheadPlacementMarginAndLogo)
{
    FixedPrinter fixed;
    fixed.resolution = 600;
    state.printer = &fixed;
    // 50-point text on the recording device is 100 units high.
    state.reportFont = QFont(QStringLiteral("Sans"), 50);
    store->settings.Company = QStringLiteral("Harbor Light ");
    store->settings.Addr1 = QStringLiteral("1 Quay");
    store->settings.Addr4 = QStringLiteral("Portsmouth");
    struct Case
    {
        int justify;
        double margin;
        const char *code;
        int marginRows;
    };
    // Justify values 1, 2 and 3 give the codes L00, C36 and R73; 7 falls back to L00.
    const Case cases[] = {{1, 1.0, "L00", 6}, {2, 0.9, "C36", 6}, {3, 0.1, "R73", 1},
                          {7, 0, "L00", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.justify);
        store->settings.LHJustify = c.justify;
        store->settings.TopMargin = c.margin;
        reports::ReportRun run = makeRun();
        reports::DocumentBuilder docs(run);
        docs.StartItemTable();
        docs.AddLetterhead();
        for (int r = 0; r < c.marginRows; ++r) EXPECT_EQ(cell(r, 0), QString()) << r;
        const int company = c.marginRows;
        // The company name's trailing blank is trimmed and the row is marked bold.
        EXPECT_EQ(cell(company, 0), c.code + QStringLiteral("Harbor Light"));
        EXPECT_EQ(state.script.attribute(company), QStringLiteral("B"));
        EXPECT_EQ(cell(company + 1, 0), c.code + QStringLiteral("1 Quay"));
        EXPECT_EQ(cell(company + 2, 0), QString::fromLatin1(c.code));  // Addr2, blank
        EXPECT_EQ(cell(company + 3, 0), QString::fromLatin1(c.code));  // Addr3: Addr4 follows
        EXPECT_EQ(cell(company + 4, 0), c.code + QStringLiteral("Portsmouth"));
        // The last address row is marked "BU", and the date from the fixed clock follows,
        // right-aligned.
        EXPECT_EQ(state.script.attribute(company + 4), QStringLiteral("BU"));
        EXPECT_EQ(cell(company + 5, 0), QStringLiteral("R73") + QStringLiteral("3/20/26"));
        EXPECT_EQ(state.lastRow(), company + 6);
        EXPECT_EQ(state.pageNumber, 1);
    }

    // A logo 1.5 inches high at 600 units per inch under 100-unit lines covers nine rows; with
    // no company lines the last of them closes the letterhead with a rule.
    store->settings.Company = store->settings.Addr1 = store->settings.Addr4 = QString();
    store->settings.TopMargin = 0;
    store->settings.LHJustify = 2;
    // The logo path is trimmed and written with an "I" before the code of justify 2; its row
    // attribute carries the height and width with two decimals.
    store->settings.LogoFile = QStringLiteral(" /srv/logo.png ");
    store->settings.LogoHeight = 1.5;
    store->settings.LogoWidth = 2;
    reports::ReportRun run = makeRun();
    reports::DocumentBuilder docs(run);
    docs.StartItemTable();
    docs.AddLetterhead();
    EXPECT_EQ(cell(0, 0), QStringLiteral("IC36/srv/logo.png"));
    EXPECT_EQ(state.script.attribute(0), QStringLiteral("S 1.50 2.00"));
    EXPECT_EQ(state.script.attribute(9), QStringLiteral("U"));
    EXPECT_EQ(cell(10, 0), QStringLiteral("R733/20/26"));
}

TEST_F(DocumentsTest, WrappingBreaksAtLineFeedsBlanksAndOverlongWords)
{
    // The recording device: 10 units a character at 10 points; 73 columns are 730 units.
    reports::ReportRun run = makeRun();
    reports::DocumentBuilder docs(run);
    docs.StartItemTable();
    // Text made only of blanks and line breaks gives no lines.
    EXPECT_TRUE(docs.WrapText(QStringLiteral("  \r\n ")).isEmpty());
    EXPECT_EQ(docs.WrapText(QStringLiteral("Keep dry.\r\nStore flat.")),
              QStringList({"Keep dry.", "Store flat."}));
    const QString words = QString(QStringLiteral("abcd ")).repeated(20);  // 100 characters
    const QStringList wrapped = docs.WrapText(words);
    ASSERT_EQ(wrapped.size(), 2);
    // The 74th character makes the line too wide: it is split after its last blank, which
    // stays on the first line.
    EXPECT_EQ(wrapped[0], QString(QStringLiteral("abcd ")).repeated(14));
    EXPECT_EQ(wrapped[1], QString(QStringLiteral("abcd ")).repeated(6).trimmed());
    const QString word(200, u'x');
    const QStringList broken = docs.WrapText(word);
    ASSERT_EQ(broken.size(), 3);
    // A word with no blanks is cut at 73 characters: 200 gives 73, 73 and 54.
    EXPECT_EQ(broken[0].size(), 73);
    EXPECT_EQ(broken.join(QString()), word) << "no character is lost";
}

TEST_F(DocumentsTest, PrintedTextsAndRemarksFollowTheInvoiceButNotTheBill)
{
    invoice.items = {item("A1", "     1.00", "    3.00", "Anchor", {}, {}, "Keep dry.")};
    invoice.header.REM = QStringLiteral("Deliver to the back door.\r\nRing twice.");
    for (InvoiceMode mode : {InvoiceMode::Invoice, InvoiceMode::Bill}) {
        reports::ReportRun run = makeRun();
        reports::DocumentBuilder docs(run);
        docs.StartItemTable();
        docs.InvoiceDocument(invoice, mode, Delivery::Print);
        const int keep = rowWith(QStringLiteral("L00Keep dry."));
        // A bill leaves out both the printed text of the items and the remarks.
        if (mode == InvoiceMode::Bill) {
            EXPECT_EQ(keep, -1);
            EXPECT_EQ(rowWith(QStringLiteral("Ring twice")), -1);
            continue;
        }
        ASSERT_GT(keep, 0);
        // The item table is closed by the rule row, then an empty row comes before the printed
        // text, and another empty row before the remarks, which are split at their line breaks.
        EXPECT_EQ(cell(keep - 1, 0), QString()) << "each block follows an empty row";
        EXPECT_EQ(cell(keep - 2, 10), QStringLiteral("H6073"));
        EXPECT_EQ(cell(keep + 1, 0), QString());
        EXPECT_EQ(cell(keep + 2, 0), QStringLiteral("L00Deliver to the back door."));
        EXPECT_EQ(cell(keep + 3, 0), QStringLiteral("L00Ring twice."));
    }
}

TEST_F(DocumentsTest, EstimateTakesItsTitleEverywhereAndHasNoPaymentRows)
{
    invoicing::CurrentEstimate estimate;
    estimate.header.EstNo = 17;
    estimate.header.CuNo = 42;
    estimate.header.EstDate = day(2026, 3, 5);
    estimate.billTo = {QStringLiteral("Ann Abbot")};
    estimate.items = {item("A1", "     1.00", "    3.00", {}, {}, {}, "Keep dry.")};
    estimate.header.REM = QStringLiteral("Valid for 30 days.");
    reports::ReportRun run = makeRun();
    reports::DocumentBuilder docs(run);
    docs.StartItemTable();
    docs.EstimateDocument(estimate, Delivery::Print);
    EXPECT_GT(rowWith(QStringLiteral("C36Quote")), 0);
    const int number = rowWith(QStringLiteral("R60Quote No:"));
    ASSERT_GT(number, 0);
    // The number row also carries the first address line, and the number 17 sits in cell 2.
    EXPECT_EQ(cell(number, 0), QStringLiteral("L00Ann Abbot"));
    EXPECT_EQ(cell(number, 2), QStringLiteral("L6217"));
    EXPECT_EQ(cell(number + 1, 1), QStringLiteral("R60Quote Date:"));
    EXPECT_EQ(cell(number + 1, 0), QStringLiteral("L00")) << "a one-line address prints empty";
    // An estimate has no payment or balance rows and no Bill To label.
    EXPECT_EQ(rowWith(QStringLiteral("Amount Paid")), -1);
    EXPECT_EQ(rowWith(QStringLiteral("Balance Due")), -1);
    EXPECT_EQ(rowWith(QStringLiteral("Bill To")), -1);
    EXPECT_GT(rowWith(QStringLiteral("L00Keep dry.")), 0);
    EXPECT_GT(rowWith(QStringLiteral("L00Valid for 30 days.")), 0);
}

TEST_F(DocumentsTest, PackingListShowsQuantitiesButNoPrices)
{
    invoice.items = {item("A1", "     2.00", "  100.00", "Anchor", "galvanised")};
    invoice.header.ShipTo = 7;
    invoice.shipTo = {QStringLiteral("Dock 4")};
    reports::ReportRun run = makeRun();
    reports::DocumentBuilder docs(run);
    // Packing lists use their own table layout, set up by StartPackingTable instead of
    // StartItemTable.
    docs.StartPackingTable();
    docs.PackingListDocument(invoice);
    const QString all = text().join(u'\n');
    EXPECT_FALSE(all.contains(QStringLiteral("100.00")));
    EXPECT_FALSE(all.contains(QStringLiteral("Total")));
    EXPECT_TRUE(all.contains(QStringLiteral("Invoice No:  1001")));
    EXPECT_EQ(cell(rowWith(QStringLiteral("L00Ship To:")), 1), QStringLiteral("L10Dock 4"));
    const int row = rowWith(QStringLiteral("L01A1"));
    // The quantity takes cell 5, where an invoice puts the unit price; the price 100.00 and any
    // total are left out.
    EXPECT_EQ(cell(row, 5), QStringLiteral("R49     2.00"));
    EXPECT_EQ(cell(row + 1, 3), QStringLiteral("L13galvanised"));
    // The item's second line is the last row of the table and carries the closing rule.
    EXPECT_EQ(state.script.attribute(row + 1), QStringLiteral("U"));
    EXPECT_EQ(cell(rowWith(QStringLiteral("C25")), 0), QStringLiteral("C25Packing List"));
}

} // namespace
