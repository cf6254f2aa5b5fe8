// The batches of customer documents on real tables: which invoices, bills, packing lists,
// estimates and statements a batch takes, how printed documents follow each other, and the
// e-mail batches against a real SMTP server on loopback.

#include "SalesFixture.h"
#include "mail/SmtpTestServer.h"

#include "invoicing/EstimateStore.h"
#include "reports/DocumentBatches.h"

#include <QRegularExpression>

// Gives googletest a readable form of QString for failed expectations: the text between double
// quotes instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace testsupport;
using data::TableId;
using reports::BatchChoice;
using reports::Delivery;
using reports::InvoiceMode;

// Each test starts on the sales tables with the clock fixed at 20 March 2026, three customers and
// product A1, and with a letterhead made only of the company name.
class DocumentBatchesTest : public SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        // The offered date ranges follow from this clock: today for invoices and packing lists,
        // and 1 to 31 March for bills and statements.
        core::Clock::setCurrent(&clock);
        // The company name is the only letterhead text, so counting it counts documents; with no
        // top margin and no logo, no blank or image rows come before it.
        store->settings.Company = QStringLiteral("Harbor Light");
        store->settings.TopMargin = 0;
        store->settings.LogoFile.clear();
        // Customers 1 and 3 take e-mail; 2 has no usable address. Postal codes put 3 first.
        customer(1, QStringLiteral("Abbot"), QStringLiteral("02134"), QStringLiteral("ann@example.org"));
        customer(2, QStringLiteral("Baxter"), QStringLiteral("03000"), QStringLiteral(" a@b "));
        customer(3, QStringLiteral("Diaz"), QStringLiteral("01000"), QStringLiteral("carla@example.org"));
        // Every invoice in these tests sells A1.
        addProduct(*store, QStringLiteral("A1"), 3);
    }
    // Sets the e-mail on store->customer after addCustomer has filled it, then writes the record
    // again with StoreCUST6 so that the batches read the address from the table.
    void customer(int number, const QString &last, const QString &zip, const QString &email)
    {
        addCustomer(*store, number, last, 1, zip);
        store->customer.email = email;
        store->StoreCUST6();
    }
    // A run as a command starts it: every table closed.
    reports::ReportRun makeRun()
    {
        // The tests then check that a batch closes the tables it opened, for example that
        // data(TableId::INV7) is null again.
        store->closeAll();
        return {*store, state, status, ui};
    }
    QStringList lines() const
    {
        return reports::PlainText(state, {}).split(QStringLiteral("\r\n"));
    }
    // The document titles of the last script shown: its lines that are nothing but a title.
    QStringList titles() const
    {
        // Compares whole trimmed lines, so "Invoice No:  2" is not counted as a title; the list
        // therefore has one entry per document, in printed order.
        QStringList found;
        for (const QString &l : ui.lines())
            for (const char *t : {"Invoice", "Bill", "Statement", "Packing List"})
                if (l.trimmed() == QLatin1String(t)) found << l.trimmed();
        return found;
    }

    // Installed as the current clock in SetUp.
    core::FixedClock clock{QDate(2026, 3, 20)};
};

// Invoice 1 is dated the day before, so only invoices 2 and 3 fall in the offered span of today.
TEST_F(DocumentBatchesTest, InvoicesOfTheDayOneAfterTheOtherEachOnItsOwnPages)
{
    addInvoice(1, 1, QDate(2026, 3, 19), {{QStringLiteral("A1"), 1, 3}});
    addInvoice(2, 2, QDate(2026, 3, 20), {{QStringLiteral("A1"), 2, 3}});
    addInvoice(3, 3, QDate(2026, 3, 20), {{QStringLiteral("A1"), 3, 3}});
    reports::ReportRun run = makeRun();
    reports::InvoiceBatch(run, BatchChoice::ByDates, InvoiceMode::Invoice, Delivery::Print);

    EXPECT_EQ(ui.offeredStart, day(2026, 3, 20)) << "invoices by dates offer today";
    EXPECT_EQ(ui.offeredEnd, day(2026, 3, 20));
    // The batch asks for the date span first and then for the viewer, and asks nothing else.
    EXPECT_EQ(ui.asked, QStringList({"span", "viewer"}));
    const QString shown = ui.shownTexts.value(0);
    EXPECT_EQ(titles(), QStringList({"Invoice", "Invoice"}));
    EXPECT_FALSE(shown.contains(QStringLiteral("Invoice No:  1\r\n")));
    EXPECT_EQ(shown.count(QStringLiteral("Harbor Light")), 2) << "a letterhead each";
    // Two documents on their own pages need exactly one EJECT row between them: the count is the
    // number of documents less one.
    int ejects = 0;
    for (int r = 0; r <= state.lastRow(); ++r)
        ejects += state.script.cell(r, 0) == QStringLiteral("EJECT");
    EXPECT_EQ(ejects, 1);
    const int second = int(shown.indexOf(QStringLiteral("Invoice No:  2")));
    const int third = int(shown.indexOf(QStringLiteral("Invoice No:  3")));
    // Invoice 2 is shown before invoice 3, and something (the letterhead) comes before both.
    EXPECT_TRUE(second > 0 && third > second);
    EXPECT_EQ(store->data(TableId::INV7), nullptr);
    // The run leaves no title lines behind in the state.
    EXPECT_TRUE(state.titleLines.isEmpty());
}

// The trailing argument is the amount due: invoice 1 owes 3 in March and is taken; 2 owes nothing,
// 3 has a credit of 2, and 4 owes 3 but is dated April.
TEST_F(DocumentBatchesTest, BillsByDatesTakeOnlyWhatIsDueInTheMonth)
{
    addInvoice(1, 1, QDate(2026, 3, 2), {{QStringLiteral("A1"), 1, 3}}, 0, 0, 0, {}, {}, {}, 3);
    addInvoice(2, 2, QDate(2026, 3, 3), {{QStringLiteral("A1"), 1, 3}}, 0, 0, 0, {}, {}, {}, 0);
    addInvoice(3, 3, QDate(2026, 3, 4), {{QStringLiteral("A1"), 1, 3}}, 0, 0, 0, {}, {}, {}, -2);
    addInvoice(4, 3, QDate(2026, 4, 1), {{QStringLiteral("A1"), 1, 3}}, 0, 0, 0, {}, {}, {}, 3);
    reports::ReportRun run = makeRun();
    reports::InvoiceBatch(run, BatchChoice::ByDates, InvoiceMode::Bill, Delivery::Print);
    EXPECT_EQ(ui.offeredStart, day(2026, 3, 1));
    EXPECT_EQ(ui.offeredEnd, day(2026, 3, 31));
    const QString shown = ui.shownTexts.value(0);
    EXPECT_EQ(titles(), QStringList("Bill"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Invoice No:  1")));
    for (const char *absent : {"Invoice No:  2", "Invoice No:  3", "Invoice No:  4"})
        EXPECT_FALSE(shown.contains(QLatin1String(absent))) << absent;
}

TEST_F(DocumentBatchesTest, ChosenInvoicesAndEstimatesAndTheirEmptyTables)
{
    reports::ReportRun run = makeRun();
    // With the tables empty there is nothing to choose, so a prompt is shown and no span or viewer
    // is asked for.
    reports::InvoiceBatch(run, BatchChoice::Chosen, InvoiceMode::Bill, Delivery::Print);
    EXPECT_EQ(prompts.shown(), QStringList("information: No invoices to select."));
    EXPECT_TRUE(ui.asked.isEmpty());
    prompts.clear();
    reports::EstimateBatch(run, Delivery::EMail);
    EXPECT_EQ(prompts.shown(), QStringList("information: No estimates to select."))
        << "nothing to choose: no summary of e-mail either";
    // The estimate batch closes the estimate table again even when it stops early.
    EXPECT_EQ(store->data(TableId::Est), nullptr);

    // Two invoices chosen, the first list opened on the last invoice, then on the one chosen.
    prompts.clear();
    // The tables are opened only so that addInvoice can write the two invoices, then closed again
    // so the batch starts as a command would.
    ASSERT_TRUE(store->OpenCUST6() && store->OpenINV7() && store->OpenITM5() &&
                store->OpenPMT() && store->OpenProd5());
    addInvoice(1, 1, QDate(2026, 3, 2), {{QStringLiteral("A1"), 1, 3}}, 0, 0, 0, {}, {}, {}, 0);
    addInvoice(2, 2, QDate(2026, 3, 3), {{QStringLiteral("A1"), 1, 3}}, 0, 0, 0, {}, {}, {}, 3);
    // The picks are taken in order and the 0 ends the choosing; the offered list records which
    // invoice each list was opened on.
    ui.picks = {1, 2, 0};
    store->closeAll();
    reports::InvoiceBatch(run, BatchChoice::Chosen, InvoiceMode::Bill, Delivery::Print);
    EXPECT_EQ(ui.offered, QList<int>({2, 1, 2}));
    // Chosen one by one, a bill with nothing due is titled "Statement".
    EXPECT_EQ(titles(), QStringList({"Statement", "Bill"}));
    // Both chosen documents are in the one text that is shown.
    EXPECT_TRUE(ui.shownTexts.value(0).contains(QStringLiteral("Invoice No:  2")));
}

TEST_F(DocumentBatchesTest, PackingListsOfTheDay)
{
    addInvoice(1, 1, QDate(2026, 3, 20), {{QStringLiteral("A1"), 4, 3}});
    reports::ReportRun run = makeRun();
    reports::PackingListBatch(run);
    EXPECT_EQ(ui.offeredStart, day(2026, 3, 20));
    const QString shown = ui.shownTexts.value(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Packing List")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Invoice No:  1")));
    // The unit price of 3 would print as 3.00; the quantity 4 prints as 4.00, so the check does
    // not match it.
    EXPECT_FALSE(shown.contains(QStringLiteral("3.00"))) << "no prices";

    // Cancelling the span leaves nothing shown, and the invoice table is still closed afterwards.
    ui.cancel = true;
    ui.shownTexts.clear();
    reports::PackingListBatch(run);
    EXPECT_TRUE(ui.shownTexts.isEmpty());
    EXPECT_EQ(store->data(TableId::INV7), nullptr);
}

TEST_F(DocumentBatchesTest, EmailedInvoicesOneMessageEachToARealServer)
{
    // The server listens on a loopback port; a port above zero shows that it started.
    SmtpTestServer server;
    ASSERT_GT(server.port(), 0);
    store->settings.MailHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    store->settings.MailAddr = QStringLiteral("shop@example.org");
    mail::MailSender sender(store->settings, prompts);
    // Messages go through a real MailSender to the test server instead of the fake interface.
    ui.send = [&sender](const mail::MailMessage &m) { return sender.send(m); };
    for (int n = 1; n <= 3; ++n)
        addInvoice(n, n, QDate(2026, 3, 20), {{QStringLiteral("A1"), double(n), 3}});
    reports::ReportRun run = makeRun();
    reports::InvoiceBatch(run, BatchChoice::ByDates, InvoiceMode::Invoice, Delivery::EMail);

    const QList<ReceivedMail> got = server.messages();
    // Invoice 2 belongs to Baxter, whose address is " a@b ", so only invoices 1 and 3 are sent, in
    // invoice order.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].rcptTos, QStringList("ann@example.org"));
    EXPECT_EQ(got[1].rcptTos, QStringList("carla@example.org"));
    for (const ReceivedMail &m : got) {
        EXPECT_EQ(m.headers.value(QStringLiteral("Subject")).toString(), QStringLiteral("Invoice"));
        EXPECT_TRUE(m.body.contains(QStringLiteral("Bill To:")));
        // The padded text with its rule lines: 74 hyphens under a row ruled "U".
        EXPECT_TRUE(m.body.contains(QString(74, u'-')));
    }
    EXPECT_TRUE(got[0].body.contains(QStringLiteral("Invoice No:  1")));
    EXPECT_FALSE(got[0].body.contains(QStringLiteral("Invoice No:  2")));
    EXPECT_TRUE(got[1].body.contains(QStringLiteral("Invoice No:  3")));
    EXPECT_TRUE(ui.shownTexts.isEmpty()) << "e-mailed documents are never shown";
    const QStringList log = status.log();
    // The status counts the messages sent, not invoice numbers: invoice 3 goes out as "Sending
    // EMail 2", and no "Sending EMail 3" follows.
    EXPECT_TRUE(log.contains(QStringLiteral("status:Sending EMail 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("status:Sending EMail 2")));
    EXPECT_FALSE(log.contains(QStringLiteral("status:Sending EMail 3")));
    // The summary appears both in the status text and in a prompt; the prompt adds which invoice
    // had no address.
    EXPECT_EQ(status.text(), QStringLiteral("EMail: 2 sent, 1 skipped (no e-mail address)"));
    EXPECT_EQ(prompts.shown(),
              QStringList("information: EMail: 2 sent, 1 skipped (no e-mail address).\r\n"
                          "No e-mail address: Invoice 2"));
}

// Customers are ordered by postal code, so Diaz (01000) comes before Abbot (02134); Baxter's only
// invoice owes 0 and Baxter gets no statement.
TEST_F(DocumentBatchesTest, StatementsOfWhatIsDueInThePeriodInPostalCodeOrder)
{
    // 0.50 x 0.25 twice: charges 0.25 where the invoice shows 0.26.
    addInvoice(1, 1, QDate(2026, 3, 2),
               {{QStringLiteral("A1"), 0.5, 0.25}, {QStringLiteral("A1"), 0.5, 0.25}}, 0, 0, 0,
               {}, {}, {}, 0.26);
    // A credit of 5 still counts as something due in the period and is listed.
    addInvoice(2, 1, QDate(2026, 3, 5), {{QStringLiteral("A1"), 1, 5}}, 0, 0, 0, {}, {}, {}, -5);
    addInvoice(3, 1, QDate(2026, 3, 6), {{QStringLiteral("A1"), 1, 5}}, 0, 0, 0, {}, {}, {}, 0);
    addInvoice(4, 1, QDate(2026, 4, 1), {{QStringLiteral("A1"), 1, 5}}, 0, 0, 0, {}, {}, {}, 5);
    // Invoice 5 takes a 10 % discount, 1 and 2 in the next two charges, and one payment of 5 on
    // 3/9/26, leaving 16 due.
    addInvoice(5, 3, QDate(2026, 3, 9), {{QStringLiteral("A1"), 2, 10}}, 10, 1, 2,
               {{QDate(2026, 3, 9), 5}}, {}, {}, 16);
    addInvoice(6, 2, QDate(2026, 3, 9), {{QStringLiteral("A1"), 1, 1}}, 0, 0, 0, {}, {}, {}, 0);
    reports::ReportRun run = makeRun();
    reports::StatementBatch(run, BatchChoice::ByDates, Delivery::Print);

    EXPECT_EQ(ui.offeredStart, day(2026, 3, 1));
    const QStringList shown = ui.lines();
    const int diaz = int(shown.indexOf(QRegularExpression(QStringLiteral("^To:\\s+Diaz.*"))));
    const int abbot = int(shown.indexOf(QRegularExpression(QStringLiteral("^To:\\s+Abbot.*"))));
    ASSERT_TRUE(diaz > 0 && abbot > diaz) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.filter(QRegularExpression(QStringLiteral("^To:"))).size(), 2)
        << "Baxter owes nothing";
    // Diaz: 20.00 less 10 % plus 1.00 and 2.00 is 21.00; 5.00 paid, 16.00 due.
    // Columns end at 7, 18, 31, 44 and 57.
    auto at = [](const QString &line, int end, int width) { return line.mid(end - width, width); };
    // An invoice row starts with its number right-aligned in the first seven columns, so invoice 5
    // begins with six blanks, a "5" and a blank.
    const QStringList five = shown.filter(QRegularExpression(QStringLiteral("^      5 ")));
    ASSERT_EQ(five.size(), 1);
    EXPECT_EQ(at(five[0], 18, 6), QStringLiteral("3/9/26"));
    EXPECT_EQ(at(five[0], 31, 11), QStringLiteral("      21.00"));
    EXPECT_EQ(at(five[0], 44, 11), QStringLiteral("       5.00"));
    EXPECT_EQ(at(five[0], 57, 11), QStringLiteral("      16.00"));
    // Abbot: invoices 1 and 2; not the paid invoice 3, not invoice 4 of April.
    const QStringList abbotLines = shown.mid(abbot);
    const QStringList one = abbotLines.filter(QRegularExpression(QStringLiteral("^      1 ")));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(at(one[0], 31, 11), QStringLiteral("       0.25"));
    // The charge column shows the recomputed 0.25, while the due column keeps the stored 0.26.
    EXPECT_EQ(at(one[0], 57, 11), QStringLiteral("       0.26"));
    const QStringList two = abbotLines.filter(QRegularExpression(QStringLiteral("^      2 ")));
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(at(two[0], 57, 11), QStringLiteral("      -5.00"));
    EXPECT_EQ(abbotLines.filter(QRegularExpression(QStringLiteral("^      [346] "))).size(), 0);
    const QStringList totals = abbotLines.filter(QStringLiteral("Totals"));
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0].indexOf(QStringLiteral("Totals")) + 6, 18) << "ends under the dates";
    // Abbot's total due is 0.26 plus -5.00, which is -4.74.
    EXPECT_TRUE(totals[0].endsWith(QStringLiteral("-4.74")));
    int hRules = 0;
    for (int r = 0; r <= state.lastRow(); ++r)
        hRules += state.script.cell(r, 10) == QStringLiteral("H2059");
    EXPECT_EQ(hRules, 2);
}

TEST_F(DocumentBatchesTest, AChosenCustomersStatementListsEveryInvoiceOverPages)
{
    // Sixty invoices for Abbot dated from 2 January 2025 on, owing 1 and 0 in turn; the chosen
    // statement lists every one of them, including those that owe nothing.
    for (int n = 1; n <= 60; ++n)
        addInvoice(n, 1, QDate(2025, 1, 1).addDays(n), {{QStringLiteral("A1"), 1, 1}}, 0, 0, 0,
                   {}, {}, {}, n % 2);
    ui.picks = {1, 0};  // Abbot, the first by name
    reports::ReportRun run = makeRun();
    reports::StatementBatch(run, BatchChoice::Chosen, Delivery::Print);
    EXPECT_EQ(ui.offered.value(0), 1);
    ASSERT_EQ(ui.shownTexts.size(), 1);
    const QStringList shown = ui.lines();
    // Counts invoice rows by their number followed by a date whose two-digit year starts with 2.
    EXPECT_EQ(shown.filter(QRegularExpression(QStringLiteral("^ +\\d+ +\\d+/\\d+/2\\d "))).size(), 60);
    // Continuation pages: each closes its table with a rule and repeats the headings.
    int pages = 0, ruledBeforeEject = 0;
    // Starts at row 1 so that the row before each EJECT can be read.
    for (int r = 1; r <= state.lastRow(); ++r) {
        if (state.script.cell(r, 0) != QStringLiteral("EJECT")) continue;
        ++pages;
        ruledBeforeEject += state.script.attribute(r - 1) == QStringLiteral("U");
    }
    EXPECT_GE(pages, 1);
    EXPECT_EQ(ruledBeforeEject, pages);
    // The column headings come once on the first page and once more on each continuation page,
    // which gives pages + 1.
    EXPECT_EQ(shown.filter(QStringLiteral("Amount Due")).size(), pages + 1);
    // A page number line appears only on the continuation pages.
    EXPECT_EQ(shown.filter(QRegularExpression(QStringLiteral("^Page \\d"))).size(), pages);
}

} // namespace
