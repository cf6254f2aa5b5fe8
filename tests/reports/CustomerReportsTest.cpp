// The customer reports on real tables: the profile (its customer lines, its blocks, its pages
// and a golden export), the bulk e-mail against a real SMTP server on loopback, and the
// deletion of inactive customers with the safety copy it takes first.
//
// QUILLORY_UPDATE_GOLDEN=1 writes the golden file anew instead of comparing; read every
// changed line before checking it in.

#include "GoldenFile.h"
#include "SalesFixture.h"

#include "core/Keys.h"
#include "data/SafetyCopy.h"
#include "mail/SmtpTestServer.h"
#include "reports/CustomerReports.h"
#include "support/Mounts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <optional>
#include <fstream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace testsupport;
using data::TableId;
namespace fs = std::filesystem;

// A customer as the tests need it; the fields not given stay empty.
struct Person
{
    int cuno;
    QString last, first;
    int group = 1;
    QString zip = {};
    QString email = {};
    QStringList address = {};  // addr1 to addr4
    QString title = {};
};

class CustomerReportsTest : public SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        core::Clock::setCurrent(&clock);
        store->settings.ByCust = true;
    }

    long person(const Person &p)
    {
        const long record = addCustomer(*store, p.cuno, p.last, p.group, p.zip);
        store->customer.first = p.first;
        store->customer.title = p.title;
        store->customer.email = p.email;
        QString *lines[] = {&store->customer.addr1, &store->customer.addr2,
                            &store->customer.addr3, &store->customer.addr4};
        for (int i = 0; i < p.address.size() && i < 4; ++i) *lines[i] = p.address.at(i);
        store->StoreCUST6();
        return record;
    }

    QByteArray contents(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString dataFile(const char *name) const { return QString::fromStdString(dir.file(name)); }
    // The safety copies of the deletion in the data directory.
    QStringList deletionCopies() const
    {
        return QDir(QString::fromStdString(dir.path()))
            .entryList({QLatin1String(reports::kCustomerDeletionCopyPrefix) + u'*'}, QDir::Dirs);
    }
    // The customers' numbers in record order.
    QList<int> customerNumbers()
    {
        store->closeAll();
        EXPECT_TRUE(store->OpenCUST6());
        QList<int> numbers;
        DATA4 *d = store->data(TableId::CUST6);
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            store->LoadCUST6();
            numbers << store->customer.cuno;
        }
        store->closeAll();
        return numbers;
    }
    void expectAllTablesClosed() const
    {
        for (int t = 0; t < data::kTableCount; ++t)
            EXPECT_FALSE(store->data(TableId(t))) << data::catalogue()[size_t(t)].name;
    }

    core::FixedClock clock{QDate(2026, 3, 20)};
};

// ---- Deletion of inactive customers -------------------------------------------------------

class CustomerDeletionTest : public CustomerReportsTest
{
protected:
    static constexpr int kCustomers = 7;
    // Deleting with the date 30 June 2025: who has an invoice dated after it.
    void SetUp() override
    {
        CustomerReportsTest::SetUp();
        const struct
        {
            int cuno;
            const char *last;
            std::vector<QDate> invoices;  // stored in this order
        } people[] = {
            {1, "Abbot", {{2025, 6, 30}}},                  // latest on D: deleted
            {2, "Baxter", {{2025, 7, 1}}},                  // D + 1: kept
            {3, "Chen", {}},                                // none: deleted
            {4, "Diaz", {{2025, 1, 10}, {2025, 12, 1}}},    // a later one after an earlier
            {5, "Evans", {{2026, 1, 5}, {2024, 3, 1}}},     // the later one stored first
            {6, "Ford", {{2025, 6, 29}, {2025, 6, 30}}},    // none after D: deleted
            {7, "Gray", {{2024, 2, 1}}},  // inactive, but marked deleted in the editor before
        };
        int number = 1;
        for (const auto &p : people) {
            person({p.cuno, QString::fromLatin1(p.last), QStringLiteral("X"), 1,
                    QStringLiteral("0%1").arg(p.cuno)});
            store->customer.comments = QStringLiteral("Notes on %1\r\nsecond line").arg(p.last);
            store->StoreCUST6();
            for (const QDate &d : p.invoices)
                addInvoice(number++, p.cuno, d, {{QStringLiteral("A1"), 1, 2}});
        }
        invoices = number - 1;
        deleteRecord(*store, TableId::CUST6, 7);
        store->closeAll();
        ui.start = day(2025, 6, 30);
    }
    int invoices = 0;
};

TEST_F(CustomerDeletionTest, DeletesEveryCustomerWithoutAnInvoiceAfterTheDate)
{
    run(reports::DeleteInactiveCustomers);
    EXPECT_EQ(ui.asked, QStringList("date: Delete If No Order After"));
    EXPECT_EQ(ui.singleDateTitle, QStringLiteral("Delete Customers"));
    EXPECT_EQ(ui.offeredStart, day(2025, 3, 20)) << "today less 365 days";

    // Abbot (latest invoice on the date), Chen (none) and Ford are gone; Gray, marked before,
    // went with the pack without being counted.
    EXPECT_EQ(customerNumbers(), QList<int>({2, 4, 5}));
    const QStringList copies = deletionCopies();
    ASSERT_EQ(copies.size(), 1);
    const QString folder = QString::fromStdString(dir.path()) + u'/' + copies[0];
    EXPECT_EQ(prompts.shown(),
              QStringList(QStringLiteral("information: 3 Customers Deleted\r\n"
                                         "The customer file as it was before is in ") +
                          folder +
                          QStringLiteral("\r\nTo get those customers back, copy the files of "
                                         "that folder into the data folder and choose File "
                                         "Maintenance, Re-Index.")));
    const QStringList statuses = status.log().filter(QRegularExpression(QStringLiteral("^status")));
    EXPECT_EQ(statuses, QStringList({"status:Saving a copy of the data", "status:",
                                     "status:Processing Customer Orders & Deleting Customers",
                                     "status:Packing Customer File", "status:"}));
    EXPECT_EQ(status.percentages().last(), 100);

    expectAllTablesClosed();
    // Only customers go: every invoice and its item are still there.
    ASSERT_TRUE(store->OpenINV7() && store->OpenITM5());
    EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), invoices);
    EXPECT_EQ(d4recCountDo(store->data(TableId::ITM5)), invoices);
}

TEST_F(CustomerDeletionTest, DeletingNobodyChangesNoFileAndKeepsNoCopy)
{
    ui.start = day(2020, 1, 1);
    // Chen has no invoice at all: give him one, so that nobody is left to delete.
    ASSERT_TRUE(store->OpenCUST6() && store->OpenGROUPS() && store->OpenINV7() &&
                store->OpenITM5() && store->OpenPMT() && store->OpenProd5());
    addInvoice(invoices + 1, 3, {2021, 5, 5}, {{QStringLiteral("A1"), 1, 2}});
    store->closeAll();
    const QByteArray before = contents(dataFile("CUST6.dbf"));

    run(reports::DeleteInactiveCustomers);
    EXPECT_EQ(prompts.shown(), QStringList("information: 0 Customers Deleted"));
    // Not packed: Gray, marked deleted in the editor, is still in the table.
    EXPECT_EQ(contents(dataFile("CUST6.dbf")), before);
    EXPECT_FALSE(status.log().contains(QStringLiteral("status:Packing Customer File")));
    EXPECT_TRUE(deletionCopies().isEmpty());
}

TEST_F(CustomerDeletionTest, CancelInTheDateDialogChangesNothing)
{
    const QByteArray before = contents(dataFile("CUST6.dbf"));
    ui.cancel = true;
    run(reports::DeleteInactiveCustomers);
    EXPECT_EQ(contents(dataFile("CUST6.dbf")), before);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(deletionCopies().isEmpty());
    expectAllTablesClosed();
}

TEST_F(CustomerDeletionTest, SafetyCopyRestoresTheDeletedCustomersExactly)
{
    // Every customer as stored, memo included, and the table's files, before the deletion.
    auto snapshot = [this] {
        QList<QStringList> records;
        EXPECT_TRUE(store->OpenCUST6());
        DATA4 *d = store->data(TableId::CUST6);
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            store->LoadCUST6();
            const data::CustomerBuffer &c = store->customer;
            records << QStringList{QString::number(c.cuno), c.title, c.first, c.last, c.addr1,
                                   c.addr2, c.addr3, c.addr4, c.zip, c.comments,
                                   QString::number(c.ngroup), c.note, c.phone, c.fax, c.email,
                                   QString::number(d4deleted(d))};
        }
        store->closeAll();
        return records;
    };
    const QList<QStringList> before = snapshot();
    const QByteArray table = contents(dataFile("CUST6.dbf"));
    const QByteArray memos = contents(dataFile("CUST6.dbt"));

    run(reports::DeleteInactiveCustomers);
    ASSERT_EQ(customerNumbers().size(), 3);
    const QStringList copies = deletionCopies();
    ASSERT_EQ(copies.size(), 1);
    const QString folder = QString::fromStdString(dir.path()) + u'/' + copies[0];
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"CUST6.dbf", "CUST6.dbt"}));
    EXPECT_EQ(contents(folder + QStringLiteral("/CUST6.dbf")), table);
    EXPECT_EQ(contents(folder + QStringLiteral("/CUST6.dbt")), memos);

    // What the closing message tells the user to do: the copy's files back, then Re-Index.
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile::remove(dataFile(name.toLatin1().constData()));
        ASSERT_TRUE(QFile::copy(folder + u'/' + name, dataFile(name.toLatin1().constData())));
    }
    data::RebuildIndexes(*store, status, false);
    EXPECT_EQ(snapshot(), before);
    // Each customer deleted is found again through the number tag.
    ASSERT_TRUE(store->OpenCUST6());
    DATA4 *d = store->data(TableId::CUST6);
    d4tagSelectP(d, d4tag(d, "CCNO"));
    for (int cuno : {1, 3, 6}) {
        EXPECT_EQ(d4seek(d, core::numberKey(cuno, 6).toLatin1().constData()), 0) << cuno;
        store->LoadCUST6();
        EXPECT_EQ(store->customer.cuno, cuno);
    }
    store->closeAll();
}

TEST_F(CustomerReportsTest, DeletionOnAnEmptyCustomerTableSaysZero)
{
    store->closeAll();
    run(reports::DeleteInactiveCustomers);
    EXPECT_EQ(prompts.shown(), QStringList("information: 0 Customers Deleted"));
    EXPECT_TRUE(deletionCopies().isEmpty());
}

// A disk without room for the copy: the user is told, and no customer is touched.
TEST(CustomerDeletionDisk, CopyThatDoesNotFitDeletesNobody)
{
    TempDir point;
    Mounts mounts(point.path());
    if (const int e = mounts.tmpfs(8 << 20))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(e);
    const std::string work = point.path() + "/data";
    fs::create_directory(work);
    for (auto &e : fs::directory_iterator(QUILLORY_SUPPLIED_DATA))
        fs::copy_file(e.path(), fs::path(work) / e.path().filename());
    core::ScriptedPrompts prompts;
    int exits = 0;
    auto owned = std::make_unique<data::DataStore>(QString::fromStdString(work), prompts,
                                                   [&] { ++exits; });
    data::DataStore &store = *owned;
    store.startEngine();
    core::RecordingStatus status;
    data::RebuildIndexes(store, status, true);
    ASSERT_TRUE(store.OpenCUST6());
    for (int n = 1; n <= 300; ++n) {
        addCustomer(store, n, QStringLiteral("Customer %1").arg(n));
        store.customer.addr1 = QStringLiteral("%1 Long Street Name For Room").arg(n);
        store.StoreCUST6();
    }
    store.closeAll();
    const std::string cust6 = work + "/CUST6.dbf";
    const auto size = fs::file_size(cust6);
    ASSERT_GT(size, 64u << 10);
    std::ifstream in(cust6, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // Fill the disk, then free less room than the customer table takes.
    const std::string filler = point.path() + "/filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), block.size()) && out.flush()) {
        }
    }
    fs::resize_file(filler, fs::file_size(filler) - size / 2);

    ScriptedReportUi ui(owned);
    reports::ReportState state;
    reports::RecordingPrinter printer;
    state.printer = &printer;
    reports::ReportRun run{store, state, status, ui};
    reports::DeleteInactiveCustomers(run);

    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].startsWith(
        QStringLiteral("information: Unable to make a copy of your data in ") +
        QString::fromStdString(work) + QStringLiteral("/before-customer-deletion-")));
    EXPECT_TRUE(prompts.shown()[0].endsWith(
        QStringLiteral("\r\nNothing has been changed. Check that the disk is not full.")));
    std::ifstream again(cust6, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
    EXPECT_TRUE(QDir(QString::fromStdString(work))
                    .entryList({QStringLiteral("before-customer-deletion-*")}, QDir::Dirs)
                    .isEmpty());
    EXPECT_EQ(exits, 0);
}

// ---- Bulk e-mail ----------------------------------------------------------------------------

TEST(BulkMailAddress, TakesAnAtAfterTheFirstCharacterThatTheSendCanUse)
{
    const struct
    {
        const char *field, *address;
    } cases[] = {
        {"ann@example.org", "ann@example.org"},
        {"  ann@example.org      ", "ann@example.org"},
        {"a@b", "a@b"},
        {"@example.org", ""},         // "@" first
        {"   @example.org", ""},      // first once trimmed
        {"ann.example.org", ""},      // no "@"
        {"", ""},
        {"ann@@example.org", ""},     // the send would refuse it, and its whole batch
        {"ann smith@example.org", ""},
        {"ann@example.org, bob@example.org", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reports::BulkMailAddress(QString::fromLatin1(c.field)),
                  QString::fromLatin1(c.address))
            << c.field;
}

class BulkEMailTest : public CustomerReportsTest
{
protected:
    // 45 customers of group 1 with addresses, numbered so that their postal codes run the
    // other way; four more of group 1 whose addresses cannot be used, and one of group 2.
    void SetUp() override
    {
        CustomerReportsTest::SetUp();
        addGroup(*store, 1, QStringLiteral("Retail"));
        addGroup(*store, 2, QStringLiteral("Wholesale"));
        for (int n = 1; n <= 45; ++n)
            person({n, QStringLiteral("C%1").arg(n), {}, 1, QString::number(90000 - n),
                    QStringLiteral("c%1@example.org").arg(n)});
        person({46, QStringLiteral("At"), {}, 1, QStringLiteral("10000"),
                QStringLiteral("@example.org")});
        person({47, QStringLiteral("None"), {}, 1, QStringLiteral("10001"), {}});
        person({48, QStringLiteral("Plain"), {}, 1, QStringLiteral("10002"),
                QStringLiteral("nobody")});
        person({49, QStringLiteral("Twice"), {}, 1, QStringLiteral("10003"),
                QStringLiteral("ann@@example.org")});
        person({50, QStringLiteral("Other"), {}, 2, QStringLiteral("10004"),
                QStringLiteral("other@example.org")});
        store->closeAll();
        ui.groups = {1};
        ui.composedSubject = QStringLiteral("Spring opening hours");
        ui.composedBody = QStringLiteral("Dear customer,\r\nwe open at eight from Monday.");
    }
    // The addresses in postal-code order: c45 first.
    static QStringList addresses(int from, int to)
    {
        QStringList list;
        for (int n = 45 - from + 1; n >= 45 - to + 1; --n)
            list << QStringLiteral("c%1@example.org").arg(n);
        return list;
    }
    void sendThrough(SmtpTestServer &server)
    {
        store->settings.MailHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        store->settings.MailAddr = QStringLiteral("shop@example.org");
        sender.emplace(store->settings, prompts);
        ui.send = [this](const mail::MailMessage &m) { return sender->send(m); };
        ui.delivered = [this] { return sender->delivered(); };
    }
    std::optional<mail::MailSender> sender;
};

TEST_F(BulkEMailTest, FortyFiveAddressesGoInThreeSendsToARealServer)
{
    SmtpTestServer server;
    ASSERT_GT(server.port(), 0);
    sendThrough(server);
    run(reports::BulkEMail);

    EXPECT_EQ(ui.asked, QStringList({"groups", "compose", "batch", "batch"}));
    // The dialog opens with the first 20 addresses and nothing written yet.
    ASSERT_EQ(ui.composed.size(), 1);
    EXPECT_EQ(ui.composed[0].recipients, addresses(1, 20));
    EXPECT_TRUE(ui.composed[0].subject.isEmpty() && ui.composed[0].body.isEmpty());
    ASSERT_EQ(ui.batches.size(), 2);
    EXPECT_EQ(ui.batches[0].recipients, addresses(21, 40));
    EXPECT_EQ(ui.batches[1].recipients, addresses(41, 45));
    for (const mail::MailMessage &m : ui.batches) {
        EXPECT_EQ(m.subject, ui.composedSubject);
        EXPECT_EQ(m.body, ui.composedBody);
    }

    // One message per address, each with its one recipient, the same subject and body.
    const QList<ReceivedMail> got = server.messages();
    ASSERT_EQ(got.size(), 45);
    QStringList to;
    for (const ReceivedMail &m : got) {
        ASSERT_EQ(m.rcptTos.size(), 1);
        to << m.rcptTos[0];
        EXPECT_EQ(m.headers.value(QStringLiteral("To")).toString(), m.rcptTos[0]);
        EXPECT_EQ(m.headers.value(QStringLiteral("Subject")).toString(), ui.composedSubject);
        EXPECT_EQ(QString(m.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
                  QStringLiteral("Dear customer,\nwe open at eight from Monday."));
    }
    EXPECT_EQ(to, addresses(1, 45));

    EXPECT_EQ(status.log().filter(QStringLiteral("status:")),
              QStringList({"status:Sending EMail 40", "status:Sending EMail 45", "status:"}));
    EXPECT_EQ(prompts.shown(),
              QStringList(QStringLiteral("information: EMail: 45 sent, 4 skipped (no e-mail "
                                         "address).\r\nNot a usable e-mail address: "
                                         "ann@@example.org")));
    expectAllTablesClosed();
}

TEST_F(BulkEMailTest, ALaterBatchThatFailsEndsTheRunAndSaysWhatWasNotSent)
{
    // The server refuses the 30th address in postal-code order (c16), the tenth of batch two.
    SmtpTestServer::Config config;
    config.refuse = {QStringLiteral("c16@example.org")};
    SmtpTestServer server(config);
    ASSERT_GT(server.port(), 0);
    sendThrough(server);
    run(reports::BulkEMail);

    EXPECT_EQ(ui.asked, QStringList({"groups", "compose", "batch"}));
    EXPECT_EQ(server.messages().size(), 29);
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("c16@example.org")))
        << prompts.shown()[0].toStdString();
    EXPECT_EQ(prompts.shown()[1],
              QStringLiteral("information: EMail: 29 sent, 4 skipped (no e-mail address), 11 "
                             "failed.\r\nNot a usable e-mail address: ann@@example.org\r\n"
                             "The run stopped at the message that failed: 5 more addresses were "
                             "not reached."));
    expectAllTablesClosed();
}

TEST_F(BulkEMailTest, FirstMessageNotSentEndsTheRun)
{
    const struct
    {
        const char *name;
        bool cancel;
        mail::MailSender::Outcome outcome;
        QString message;
    } cases[] = {
        // Cancelled in the dialog: nothing went, nothing to say.
        {"cancel", true, mail::MailSender::Outcome::Failed, {}},
        // Handed to the mail program, which sets no sent flag: the first 20 only.
        {"mailto", false, mail::MailSender::Outcome::HandedToMailProgram,
         QStringLiteral("information: EMail: 0 sent, 20 handed to the mail program, 4 skipped "
                        "(no e-mail address).\r\nNot a usable e-mail address: ann@@example.org"
                        "\r\nWithout a mail server (EMail Setup) only the first message goes, to "
                        "the mail program: 25 more addresses were not reached.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui.asked.clear();
        prompts.clear();
        ui.cancelCompose = c.cancel;
        ui.outcome = c.outcome;
        run(reports::BulkEMail);
        EXPECT_EQ(ui.asked, QStringList({"groups", "compose"}));
        EXPECT_EQ(prompts.shown(), c.message.isEmpty() ? QStringList() : QStringList(c.message));
        expectAllTablesClosed();
    }
}

TEST_F(BulkEMailTest, NoGroupChosenSendsNothing)
{
    ui.groups = {};
    run(reports::BulkEMail);
    EXPECT_EQ(ui.asked, QStringList("groups"));
    EXPECT_TRUE(prompts.shown().isEmpty());
    expectAllTablesClosed();
}

// ---- Customer profile -----------------------------------------------------------------------

TEST_F(CustomerReportsTest, ProfileCustomerLinesAreTheAdjustedAddressBlock)
{
    addGroup(*store, 1, QStringLiteral("Retail   "));
    const struct
    {
        const char *name;
        Person person;
        QStringList lines;
    } cases[] = {
        {"two address lines: line 4 dropped, the empty line 3 becomes the last",
         {7, "Abbot", "Ann", 1, "02134", {}, {"4 Quay Street", "Boston, MA"}},
         {"Ann Abbot", "4 Quay Street", "Boston, MA  02134", "Cust#: 7  Group: Retail"}},
        {"three address lines: five lines",
         {8, "Chen", "Li", 1, "01970", {}, {"Apt 4B", "17 Elm Row", "Salem, MA"}},
         {"Li Chen", "Apt 4B", "17 Elm Row", "Salem, MA  01970", "Cust#: 8  Group: Retail"}},
        {"four address lines: an empty line is added for the last",
         {9, "Ford", "Al", 1, "03801", {}, {"Ford Marine", "Pier 4", "Dock Road", "Portsmouth"}},
         {"Al Ford", "Ford Marine", "Pier 4", "Dock Road", "Portsmouth  03801",
          "Cust#: 9  Group: Retail"}},
        {"name only",
         {10, "Diaz", "Carla", 1, "10001"},
         {"Carla Diaz  10001", "", "", "Cust#: 10  Group: Retail"}},
        {"a group that no longer exists",
         {11, "Evans", "Bo", 4, "20002", {}, {"1 Main St"}},
         {"Bo Evans", "1 Main St  20002", "", "Cust#: 11  Group: "}},
        {"line 3 long: the postal code on line 4 keeps both",
         {12, "Gray", "Di", 1, "30003", {}, {"1 Main St", "Flat 2", "Westbury-on-the-Downs Road"}},
         {"Di Gray", "1 Main St", "Flat 2", "Westbury-on-the-Downs Road",
          QString(20, u' ') + "30003", "Cust#: 12  Group: Retail"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        person(c.person);
        EXPECT_EQ(reports::ProfileCustomerLines(*store), c.lines);
    }
}

class ProfileTest : public CustomerReportsTest
{
protected:
    void SetUp() override
    {
        CustomerReportsTest::SetUp();
        addGroup(*store, 1, QStringLiteral("Retail"));
        addGroup(*store, 2, QStringLiteral("Wholesale"));
    }
    // The rows after the column headings of the last page, and where they start.
    int headingRow() const
    {
        for (int r = state.lastRow(); r >= 0; --r)
            if (state.script.cell(r, 1) == QLatin1String("L01Customer")) return r;
        return -1;
    }
    // Invoices for customer `cuno` with `lines` lines in all, three to an invoice while there
    // are fewer than ten, else all on one.
    void purchases(int cuno, int lines, int &number)
    {
        const int perInvoice = lines < 10 ? 3 : lines;
        for (int done = 0; done < lines; ++number) {
            std::vector<Line> items;
            for (int k = 0; k < perInvoice && done < lines; ++k, ++done)
                items.push_back({QStringLiteral("Q%1").arg(done), double(done + 1), 1.25});
            addInvoice(number, cuno, QDate(2026, 1, 1).addDays(number), items);
        }
    }
};

TEST_F(ProfileTest, BlockHasAsManyRowsAsItsLongerListAndItsLastIsRuled)
{
    // Five customer lines: a name and three address lines.
    person({1, "Abbot", "Ann", 1, "02134", {}, {"Apt 4B", "17 Elm Row", "Salem, MA"}});
    person({2, "Baxter", "Jo", 1, "02135", {}, {"Apt 5C", "18 Elm Row", "Salem, MA"}});
    int number = 1;
    purchases(1, 7, number);
    purchases(2, 2, number);
    const struct
    {
        long record;
        int rows;
    } cases[] = {{1, 7}, {2, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        ui.picks = {c.record, 0};
        run([](reports::ReportRun &r) {
            reports::CustomerProfileReport(r, reports::ProfileChoice::Customers);
        });
        const int first = headingRow() + 1;
        ASSERT_GT(first, 0);
        EXPECT_EQ(state.script.rowCount() - first, c.rows);
        for (int r = first; r < state.script.rowCount(); ++r) {
            for (int cell : {0, 2, 4, 6, 8, 10})
                EXPECT_EQ(state.script.cell(r, cell).left(1), QStringLiteral("V")) << r;
            EXPECT_EQ(state.script.attribute(r),
                      r == state.lastRow() ? QStringLiteral("U") : QString());
        }
        // Row 4 holds the last customer line; rows past the purchases hold none of theirs.
        EXPECT_EQ(state.script.cell(first + 4, 1),
                  QStringLiteral("L01Cust#: %1  Group: Retail").arg(c.record));
        EXPECT_EQ(state.script.cell(first, 3), QStringLiteral("R43") +
                                                   store->locale.formatDate(day(2026, 1, c.record == 1 ? 2 : 5)));
        EXPECT_EQ(state.script.cell(first + 1, 7), QStringLiteral("R65    2.00"));
        EXPECT_EQ(state.script.cell(first + 1, 9), QStringLiteral("R74    1.25"));
        EXPECT_EQ(state.script.cell(state.lastRow(), 1).isEmpty(), c.rows > 5);
        EXPECT_EQ(state.script.cell(state.lastRow(), 3).isEmpty(), c.rows == 5);
    }
    // The second list opened on the customer the first returned.
    EXPECT_EQ(ui.offered, QList<int>({1, 1, 1, 2}));
}

TEST_F(ProfileTest, ALongBlockGoesOnOverPagesWithTheHeadings)
{
    person({1, "Abbot", "Ann", 1, "02134", {}, {"4 Quay Street", "Boston, MA"}});
    int number = 1;
    purchases(1, 130, number);
    ui.picks = {1, 0};
    run([](reports::ReportRun &r) {
        reports::CustomerProfileReport(r, reports::ProfileChoice::Customers);
    });
    int ejects = 0, headings = 0, bought = 0;
    for (int r = 0; r < state.script.rowCount(); ++r) {
        ejects += state.script.cell(r, 0) == QLatin1String("EJECT");
        headings += state.script.cell(r, 1) == QLatin1String("L01Customer");
        bought += state.script.cell(r, 5).startsWith(QLatin1String("L46Q"));
    }
    EXPECT_EQ(bought, 130);
    EXPECT_EQ(ejects, 2);
    EXPECT_EQ(headings, 3);
    // Every page holds at most its 60 lines.
    int onPage = 0;
    for (int r = 0; r < state.script.rowCount(); ++r) {
        onPage = state.script.cell(r, 0) == QLatin1String("EJECT") ? 0 : onPage + 1;
        EXPECT_LE(onPage, 60) << r;
    }
}

// A block is not begun on a page that has no room for four more rows: wherever the block
// before it ends, the four lines of the next one stay together.
TEST_F(ProfileTest, ABlockStartsOnANewPageWhenFourRowsWouldNotFit)
{
    // A page holds 60 rows, 8 of them the page's header: after a block of 47 rows the next
    // one fits; after 49 or 51 it would have been split.
    int number = 1;
    const int lengths[] = {47, 49, 51};
    for (int n = 0; n < 3; ++n) {
        person({n + 1, QStringLiteral("Long%1").arg(n), "A", 1, "02134", {}, {"1 Main St", "Town"}});
        purchases(n + 1, lengths[n], number);
    }
    const long shortRecord =
        person({99, "Short", "Bo", 1, "02135", {}, {"2 Main St", "Village"}});
    for (long record = 1; record <= 3; ++record) {
        SCOPED_TRACE(record);
        ui.picks = {record, shortRecord, 0};
        run([](reports::ReportRun &r) {
            reports::CustomerProfileReport(r, reports::ProfileChoice::Customers);
        });
        int last = -1;
        for (int r = 0; r < state.script.rowCount(); ++r)
            if (state.script.cell(r, 1) == QLatin1String("L01Cust#: 99  Group: Retail")) last = r;
        ASSERT_GE(last, 3);
        EXPECT_EQ(state.script.cell(last - 3, 1), QStringLiteral("L01Bo Short"));
        for (int r = last - 3; r <= last; ++r) EXPECT_EQ(state.script.cell(r, 0), "V00") << r;
    }
}

TEST_F(ProfileTest, NothingChosenShowsNothing)
{
    person({1, "Abbot", "Ann", 1, "02134"});
    store->closeAll();
    ui.groups = {};
    run([](reports::ReportRun &r) {
        reports::CustomerProfileReport(r, reports::ProfileChoice::Groups);
    });
    ui.picks = {};
    run([](reports::ReportRun &r) {
        reports::CustomerProfileReport(r, reports::ProfileChoice::Customers);
    });
    EXPECT_EQ(ui.asked, QStringList({"groups", "pick"}));
    EXPECT_TRUE(state.script.isEmpty());
    EXPECT_TRUE(state.titleLines.isEmpty());
    expectAllTablesClosed();
}

// The golden profile: the customers of two chosen groups in name order, on a fixed data set.
TEST_F(ProfileTest, ChosenGroupsExportAsTheGoldenFile)
{
    addGroup(*store, 3, QStringLiteral("Schools"));
    person({1, "Abbot", "Ann", 1, "02134", {}, {"4 Quay Street", "Boston, MA"}});
    person({2, "Baxter", "Jo", 2, "03801", {}, {"Baxter Marine Services, Pier 4", "Portsmouth, NH"},
            QStringLiteral("Dr")});
    person({3, "Chen", "Li", 1, "01970", {}, {"Apt 4B", "17 Elm Row", "Salem, MA"}});
    person({4, "Diaz", "Carla", 2, "10001"});
    person({5, "Evans", "Bo", 3, "20002", {}, {"1 Main St", "Springfield"}});
    person({6, "Ford", "Al", 1, "03802", {}, {"Ford Marine", "Pier 4", "Dock Road", "Portsmouth"}});
    person({7, "abbot", "Zoe", 2, "02139", {}, {"9 Hill Road", "Cambridge, MA"}});
    addInvoice(1, 1, {2026, 1, 5}, {{"A1", 2, 3}, {"B2", 10, 0.35}});
    addInvoice(2, 3, {2026, 1, 9}, {{"C3", 1, 29.99}});
    addInvoice(3, 1, {2026, 2, 14}, {{"A1", -1, 3}});
    addInvoice(4, 5, {2026, 2, 20}, {{"A1", 5, 3}});
    addInvoice(5, 2, {2026, 3, 1}, {{"D4", 0.5, 120}, {"A1", 1, 2.75}, {"B2", 100, 0.3}});
    addInvoice(6, 3, {2026, 3, 2},
               {{"B2", 4, 0.35}, {"B2", 6, 0.35}, {"C3", 2, 29.99}, {"A1", 1, 3},
                {"D4", 1, 119.5}, {"C3", 1, 28}});
    addInvoice(7, 6, {2026, 3, 18}, {{"Freight", 1, 12.5}});
    store->closeAll();
    ui.groups = {2, 1};
    run([](reports::ReportRun &r) {
        reports::CustomerProfileReport(r, reports::ProfileChoice::Groups);
    });
    ASSERT_EQ(ui.asked, QStringList({"groups", "viewer"}));

    // The viewer's "Ascii Text" export: the script stays after the viewer has been left.
    ASSERT_EQ(ui.shownTexts.size(), 1);
    testsupport::CompareWithGolden(state, QStringLiteral(QUILLORY_GOLDEN_DIR),
                                   QStringLiteral("customer-profile.txt"));
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(u'|').toStdString();
}

} // namespace
