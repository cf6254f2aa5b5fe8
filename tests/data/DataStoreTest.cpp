// The record buffers against the supplied tables: what each table stores and loads, the text
// cuts and memo rules, dates, the settings record, and the failures that end the program.

#include "DataFixture.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "data/FieldValues.h"

#include <QDate>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using data::TableId;

// Turns a calendar date into the day number the record buffers hold dates as.
double day(int y, int m, int d) { return core::dayFromDate(QDate(y, m, d)); }

// The raw field texts of the current record, to compare a record before and after a store.
std::vector<std::string> rawFields(data::DataStore &s, TableId id)
{
    std::vector<std::string> out;
    const auto &def = data::tableDef(id);
    for (size_t i = 0; i < def.fields.size(); ++i) {
        FIELD4 *f = s.field(id, int(i));
        // Memo fields, of type 'M', are read with f4memoStr and all others with f4str, in the
        // order tableDef lists them.
        out.push_back(def.fields[i].type == 'M' ? f4memoStr(f) : f4str(f));
    }
    return out;
}

// Uses store, prompts, exits, dir and file() from DataFixture.
class DataStoreTest : public DataFixture
{
protected:
    // Appends a record to the open table `id`, fills it through `fill` and `store`, closes;
    // then reopens, loads, and checks that a second store leaves every field as it was.
    template <class Fill, class Check>
    void roundTrip(TableId id, Fill fill, Check check)
    {
        ASSERT_TRUE(store->open(id));
        ASSERT_EQ(d4appendBlank(store->data(id)), 0);
        fill();
        // Closing and reopening makes the checks read the record back through a fresh open instead
        // of from what fill left in place.
        store->closeAll();
        ASSERT_TRUE(store->open(id));
        ASSERT_EQ(d4top(store->data(id)), 0);
        // The snapshot is taken before Load and Store touch the record.
        const auto before = rawFields(*store, id);
        // If a load followed by a store is not the identity, for example because a cut, trim or
        // date shift is applied a second time, the comparison after restore catches it.
        reload(id);
        check();
        restore(id);
        d4flush(store->data(id));
        EXPECT_EQ(rawFields(*store, id), before) << data::tableDef(id).name;
        store->closeAll();
    }

    // The switch has no default, so a TableId missing from it would load nothing, and check would
    // see the buffer just as fill left it.
    void reload(TableId id)
    {
        switch (id) {
        case TableId::CUST6: store->LoadCUST6(); break;
        case TableId::GROUPS: store->LoadGROUPS(); break;
        case TableId::ImportF: store->LoadImportF(); break;
        case TableId::INV7: store->LoadINV7(); break;
        case TableId::ITM5: store->LoadITM5(); break;
        case TableId::PMT: store->LoadPMT(); break;
        case TableId::Prod5: store->LoadProd5(); break;
        case TableId::Pur5: store->LoadPur5(); break;
        case TableId::LABELS: store->LoadLABELS(); break;
        case TableId::Est: store->LoadEst(); break;
        case TableId::EstItm: store->LoadEstItm(); break;
        case TableId::QLR3A: store->LoadQLR3A(); break;
        }
    }
    // The Store counterpart of reload, with the same cases.
    void restore(TableId id)
    {
        switch (id) {
        case TableId::CUST6: store->StoreCUST6(); break;
        case TableId::GROUPS: store->StoreGROUPS(); break;
        case TableId::ImportF: store->StoreImportF(); break;
        case TableId::INV7: store->StoreINV7(); break;
        case TableId::ITM5: store->StoreITM5(); break;
        case TableId::PMT: store->StorePMT(); break;
        case TableId::Prod5: store->StoreProd5(); break;
        case TableId::Pur5: store->StorePur5(); break;
        case TableId::LABELS: store->StoreLABELS(); break;
        case TableId::Est: store->StoreEst(); break;
        case TableId::EstItm: store->StoreEstItm(); break;
        case TableId::QLR3A: store->StoreQLR3A(); break;
        }
    }
};

TEST_F(DataStoreTest, CustomerStoresCutsAndLoadsBack)
{
    roundTrip(
        TableId::CUST6,
        [&] {
            auto &c = store->customer;
            // Clearing the whole buffer keeps values from an earlier test out of the stored
            // record.
            c = {};
            c.cuno = 42;
            c.title = "Ms.";
            // ë and ü are part of Windows-1252, so these names are stored, unlike the refused
            // cases below.
            c.first = "Zoë";
            c.last = "Müller-O'Brien";
            c.addr1 = QString(70, 'a');  // cut to 59, then to the field's 34
            c.addr4 = "Springfield";
            c.zip = "12345";
            // Trailing blanks and line ends at the end of a memo are dropped, while the line break
            // inside it is kept.
            c.comments = "first line\r\nsecond line   \r\n  ";
            c.ngroup = 7;
            c.email = QString(70, 'e');  // the one field wider than the cut: 59, then a blank
            store->StoreCUST6();
            EXPECT_EQ(c.comments, "first line\r\nsecond line");  // the buffer loses them too
        },
        [&] {
            const auto &c = store->customer;
            EXPECT_EQ(c.cuno, 42);
            EXPECT_EQ(c.title, "Ms.");
            // The first name comes back padded with blanks to the field width: three letters plus
            // 10 blanks make 13.
            EXPECT_EQ(c.first, QString::fromUtf8("Zoë") + QString(10, ' '));
            EXPECT_EQ(c.addr1, QString(34, 'a'));
            EXPECT_EQ(c.comments, "first line\r\nsecond line");
            EXPECT_EQ(c.ngroup, 7);
            EXPECT_EQ(c.email, QString(59, 'e') + ' ');
        });
}

// Below the editors, which refuse such text first, the store refuses what the tables cannot
// hold unchanged (a character outside Windows-1252, NUL, 0x1A in a memo) instead of storing
// "?" or a cut text: the error names the field and shows the start of the text, nothing of the
// record is stored, and a record appended for the store is taken back.
struct RefusedText
{
    // Used both as the test name and by PrintTo.
    const char *name;
    // Puts the one text that cannot be stored into a buffer that is otherwise valid.
    void (*set)(data::CustomerBuffer &c);
    const char *shown;  // part of the message
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const RefusedText &r, std::ostream *os) { *os << r.name; }

class RefusedTextTest : public DataStoreTest, public ::testing::WithParamInterface<RefusedText>
{
};

TEST_P(RefusedTextTest, NothingOfTheRecordIsStored)
{
    const RefusedText &r = GetParam();
    ASSERT_TRUE(store->OpenCUST6());
    DATA4 *d = store->data(TableId::CUST6);
    ASSERT_EQ(d4appendBlank(d), 0);
    store->customer = {};
    store->customer.cuno = 5;
    store->customer.last = "Stored";
    store->customer.comments = "kept";
    // writeOnce returns whether the store succeeded; this first record is the reference that every
    // refused store must leave untouched.
    ASSERT_TRUE(store->writeOnce([&] { store->StoreCUST6(); }));
    const auto stored = rawFields(*store, TableId::CUST6);

    // Each refusal is tried on the stored record, overwritten in place, and on a freshly appended
    // record that must be taken back, so the count stays at 1.
    for (bool appended : {false, true}) {
        SCOPED_TRACE(appended ? "a new record" : "the stored record");
        // Cleared so that each pass counts exactly its own message.
        prompts.clear();
        if (appended) ASSERT_EQ(d4appendBlank(d), 0);
        else ASSERT_EQ(d4go(d, 1), 0);
        store->customer.cuno = 6;
        store->customer.first = "Changed";
        // cuno and first are changed before the bad text, so a partial store would show up in
        // rawFields.
        r.set(store->customer);
        EXPECT_FALSE(store->writeOnce([&] { store->StoreCUST6(); }));
        ASSERT_EQ(prompts.shown().size(), 1);
        const QString shown = prompts.shown()[0];
        EXPECT_TRUE(shown.startsWith("information: Data file error -235:")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(r.shown))) << shown.toStdString();
        EXPECT_TRUE(shown.contains("nothing of the record was stored")) << shown.toStdString();
        // The reopen reads the table from its files, so a record left behind or a field written
        // before the refusal shows in the count or in the fields.
        store->closeAll();
        ASSERT_TRUE(store->OpenCUST6());
        d = store->data(TableId::CUST6);
        EXPECT_EQ(d4recCountDo(d), 1);
        ASSERT_EQ(d4go(d, 1), 0);
        EXPECT_EQ(rawFields(*store, TableId::CUST6), stored);
        // The buffer gets the stored values back so that the second pass starts from the same
        // state.
        store->customer = {};
        store->customer.cuno = 5;
        store->customer.last = "Stored";
        store->customer.comments = "kept";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTextTest,
    ::testing::Values(
        RefusedText{"EmojiInAText",
                    [](data::CustomerBuffer &c) { c.last = QString::fromUtf8("Smith 😀"); },
                    "field LAST of CUST6: the text \"Smith 😀\" holds 😀 (U+1F600)"},
        RefusedText{"LetterOutsideTheCharacterSet",
                    [](data::CustomerBuffer &c) { c.addr2 = QString::fromUtf8("Łódź"); },
                    "field ADDR2 of CUST6: the text \"Łódź\" holds Ł (U+0141)"},
        RefusedText{"NulInAText",
                    [](data::CustomerBuffer &c) { c.phone = QString("555") + QChar(0) + "1234"; },
                    "field PHONE of CUST6: the text \"555\xEF\xBF\xBD" "1234\" holds the character NUL"},
        RefusedText{"EndMarkInAMemo",
                    [](data::CustomerBuffer &c) { c.comments = QString("a") + QChar(0x1A) + "b"; },
                    "field COMMENTS of CUST6: the text \"a\xEF\xBF\xBD" "b\" holds the character "
                    "0x1A"},
        RefusedText{"EmojiInALongMemo",
                    [](data::CustomerBuffer &c) {
                        // The long memo shows that the message quotes only the start of the text,
                        // followed by an ellipsis, and still names the refused character.
                        c.comments = QString(40, 'x') + QString::fromUtf8("🙂");
                    },
                    "the text \"xxxxxxxxxxxxxxxxxxxx…\" holds 🙂 (U+1F642)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataStoreTest, MemoOfBlanksIsStoredEmpty)
{
    ASSERT_TRUE(store->OpenCUST6());
    d4appendBlank(store->data(TableId::CUST6));
    store->customer = {};
    store->customer.comments = "     ";
    store->StoreCUST6();
    EXPECT_TRUE(store->customer.comments.isEmpty());
    // Field 9 is read as a memo, so the text in the record must be empty too, not only the buffer.
    EXPECT_STREQ(f4memoStr(store->field(TableId::CUST6, 9)), "");
}

TEST_F(DataStoreTest, InvoiceDatesAndRemarks)
{
    // The clock is pinned because the century given to a two-digit year depends on today's date.
    core::FixedClock clock(QDate(2024, 6, 1));
    const core::Clock *previous = core::Clock::setCurrent(&clock);
    roundTrip(
        TableId::INV7,
        [&] {
            auto &i = store->invoice;
            i = {};
            i.IvNo = 123456;
            i.CuNo = 42;
            i.IDate = day(1920, 3, 15);  // typed as 3/15/20: lands in the window, 2020
            i.Discount = 12.5;
            i.Ship = 10.005;
            i.Due = -1234567.89;
            i.REM = "thanks  \r\n";
            i.ShipTo = 42;
            store->StoreINV7();
            // Dates are stored as eight-digit YYYYMMDD text; the year written is 2020, although
            // the buffer held 1920.
            EXPECT_STREQ(f4str(store->field(TableId::INV7, 3)), "20200315");
        },
        [&] {
            const auto &i = store->invoice;
            EXPECT_EQ(i.IvNo, 123456);
            EXPECT_EQ(i.IDate, day(2020, 3, 15));
            // 10.005 is stored with two decimals and comes back as 10.01.
            EXPECT_DOUBLE_EQ(i.Ship, 10.01);
            EXPECT_DOUBLE_EQ(i.Due, -1234567.89);
            // Invoice remarks lose trailing blanks and line ends, unlike the estimate remarks
            // tested below.
            EXPECT_EQ(i.REM, "thanks");
        });
    // A blank date loads as 0, and 0 stores a blank date.
    roundTrip(
        TableId::PMT,
        [&] {
            // The middle value, PDate, is 0.
            store->payment = {5, 0, 19.99};
            store->StorePMT();
            EXPECT_STREQ(f4str(store->field(TableId::PMT, 1)), "        ");
        },
        [&] { EXPECT_EQ(store->payment.PDate, 0); });
    // Later tests get back the clock they had before.
    core::Clock::setCurrent(previous);
}

TEST_F(DataStoreTest, EstimateRemarksAreStoredAsTyped)
{
    roundTrip(
        TableId::Est,
        [&] {
            store->estimate = {};
            store->estimate.EstNo = 1;
            // The trailing blanks must survive both the store and the load.
            store->estimate.REM = "keep these  ";
            store->StoreEst();
        },
        [&] { EXPECT_EQ(store->estimate.REM, "keep these  "); });
}

TEST_F(DataStoreTest, InvoiceItemsResetBuildFieldsEstimateItemsHaveNone)
{
    ASSERT_TRUE(store->OpenITM5());
    DATA4 *itm = store->data(TableId::ITM5);
    d4appendBlank(itm);
    // lBuild and BackOrder are set on the record beforehand, so the store has to clear them rather
    // than just leave them alone.
    f4assign(d4field(itm, "lBuild"), "T");
    f4assignDouble(d4field(itm, "BackOrder"), 3);
    store->itemOwners.IvNo = 9;
    store->item = {"W-1", "Widget", "blue", 2, 1.25, true, false};
    store->StoreITM5();
    EXPECT_EQ(f4true(d4field(itm, "lBuild")), 0);
    EXPECT_EQ(f4double2(d4field(itm, "BackOrder")), 0);
    store->closeAll();
    roundTrip(
        TableId::EstItm,
        [&] {
            store->itemOwners.EstNo = 3;
            store->item = {"W-1", "Widget", "", 1.5, 2.5, false, true};
            store->StoreEstItm();
        },
        [&] {
            EXPECT_EQ(store->itemOwners.EstNo, 3);
            EXPECT_EQ(store->item.PrID.trimmed(), "W-1");
            EXPECT_TRUE(store->item.LTax2);
        });
    // Estimate items have no lBuild field at all.
    EXPECT_EQ(data::tableDef(TableId::EstItm).fieldIndex("lBuild"), -1);
}

TEST_F(DataStoreTest, EveryOtherTableRoundTrips)
{
    roundTrip(
        TableId::GROUPS, [&] { store->group = {12, "Wholesale"}; store->StoreGROUPS(); },
        [&] { EXPECT_EQ(store->group.cGroup.trimmed(), "Wholesale"); });
    roundTrip(
        TableId::ImportF,
        [&] {
            store->importFormat.FmtName = "Mailing list";
            for (int i = 0; i < 17; ++i) store->importFormat.values[size_t(i)] = i + 1;
            // One slot is given a value other than its position plus one, so that shifted or
            // swapped slots are caught.
            store->importFormat.values[15] = 44;
            store->StoreImportF();
        },
        [&] {
            EXPECT_EQ(store->importFormat.values[0], 1);
            EXPECT_EQ(store->importFormat.values[15], 44);
        });
    roundTrip(
        TableId::Prod5,
        [&] {
            store->product = {"ABC-1", "L1", "Desk", 199.99, true, false, true, "oak",
                              "printed text \r\n ", 5, 12.5};
            store->StoreProd5();
        },
        [&] {
            EXPECT_EQ(store->product.PMemo, "printed text");
            EXPECT_DOUBLE_EQ(store->product.ONHAND, 12.5);
            EXPECT_TRUE(store->product.lInven);
        });
    roundTrip(
        TableId::Pur5,
        [&] {
            // 1000000 - 0.01 must come back as 999999.99, within the few ULPs EXPECT_DOUBLE_EQ
            // allows.
            store->purchase = {"ABC-1", day(2026, 1, 31), 1000000 - 0.01, 123456789.12, 7};
            store->StorePur5();
        },
        [&] {
            EXPECT_DOUBLE_EQ(store->purchase.PURQty, 999999.99);
            EXPECT_DOUBLE_EQ(store->purchase.PURCost, 123456789.12);
        });
    roundTrip(
        TableId::LABELS,
        [&] {
            store->label = {"Avery-ish", {0.5, 0.188, 0.5, 0.188, 2.625, 1, 0.125, 0}, 3, true};
            store->StoreLABELS();
        },
        [&] {
            EXPECT_DOUBLE_EQ(store->label.measures[1], 0.188);
            EXPECT_EQ(store->label.NAcross, 3);
            EXPECT_TRUE(store->label.Continuous);
        });
}

TEST_F(DataStoreTest, CustomerWithoutItsGroupGetsGroupZero)
{
    ASSERT_TRUE(store->OpenGROUPS());
    d4appendBlank(store->data(TableId::GROUPS));
    store->group = {3, "Retail"};
    store->StoreGROUPS();
    // Only 3 has a stored group; 4, 0 and 103 must all give group 0 with a blank name.
    for (int number : {3, 4, 0, 103}) {
        store->customer.ngroup = number;
        store->LoadCustomerGroup();
        EXPECT_EQ(store->group.nGroup, number == 3 ? 3 : 0) << number;
        EXPECT_EQ(store->group.cGroup.trimmed(), number == 3 ? "Retail" : "") << number;
    }
}

TEST_F(DataStoreTest, SettingsKeepTheirCutsAndTrims)
{
    ASSERT_TRUE(store->OpenQLR3A());
    // The supplied settings record starts with the title Invoice and ShipTax 1.
    store->LoadQLR3A();
    store->closeAll();
    EXPECT_EQ(store->settings.InvTitle.trimmed(), "Invoice");
    EXPECT_EQ(store->settings.ShipTax, 1);
    // A 30-character host is stored whole.
    store->settings.MailHost = "smtp.a-thirty-character-host.x";
    store->settings.ChargeDir = QString(300, 'd');
    store->settings.MailID = QString(130, 'u');
    store->settings.ByCust = false;
    // writeSettings is called with every table closed.
    store->writeSettings();

    ASSERT_TRUE(store->OpenQLR3A());
    store->settings = {};
    store->LoadQLR3A();
    EXPECT_EQ(store->settings.MailHost, "smtp.a-thirty-character-host.x");
    // ChargeDir is cut from 300 to 220 characters and MailID from 130 to 128.
    EXPECT_EQ(store->settings.ChargeDir, QString(220, 'd'));
    EXPECT_EQ(store->settings.MailID, QString(128, 'u'));
    EXPECT_FALSE(store->settings.ByCust);
    // A folder stored with trailing blanks comes back without them.
    data::putText(store->field(TableId::QLR3A, 33), "/srv/cards/   ", 220);
    store->closeAll();
    ASSERT_TRUE(store->OpenQLR3A());
    store->LoadQLR3A();
    EXPECT_EQ(store->settings.ChargeDir, "/srv/cards/");
    EXPECT_EQ(store->settings.InvTitle.size(), 40);  // loaded as stored, blanks kept
}

// An engine error shown to the user (here: a write to a table another program holds) is
// over once shown: a later open in the same command and the next command's opens judge only
// their own result, and shutdown's test for a pending error does not end the program on it.
TEST_F(DataStoreTest, AnErrorShownEarlierFailsNoLaterOpen)
{
    auto failAnAppend = [this] {
        // A second descriptor holding a shared flock on the table file makes the engine's append
        // fail and show its error.
        const int holder = ::open(file("CUST6.dbf").c_str(), O_RDONLY);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_SH | LOCK_NB), 0);
        EXPECT_NE(d4appendBlank(store->data(TableId::CUST6)), 0);
        ::close(holder);
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_TRUE(prompts.shown().last().startsWith("information: Data file error -50:"))
            << prompts.shown().last().toStdString();
    };
    ASSERT_TRUE(store->OpenCUST6());
    failAnAppend();
    EXPECT_TRUE(store->OpenGROUPS());  // the same command
    store->closeAll();

    ASSERT_TRUE(store->OpenCUST6());
    failAnAppend();
    store->closeAll();
    // After an error that has already been shown, the exit check must not call the exit callback,
    // so exits stays 0.
    error4exitTest(store->engine());  // as shutdown does
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(store->OpenGROUPS());  // the next command
    // Only the two append failures were shown; the later opens added nothing.
    EXPECT_EQ(prompts.shown().size(), 2);
}

TEST_F(DataStoreTest, CheckTableFilesNeedsAllTwelve)
{
    EXPECT_TRUE(store->CheckTableFiles());
    std::filesystem::remove(file("CUST6.dbt"));
    EXPECT_TRUE(store->CheckTableFiles());  // memo files are not checked
    std::filesystem::remove(file("EstItm.dbf"));
    // A missing .dbf is enough to fail the check.
    EXPECT_FALSE(store->CheckTableFiles());
}

// The hold on the data directory keeps out another process, and goes with the store.
TEST_F(DataStoreTest, DirectoryLockKeepsOutAnotherProcess)
{
    // The lock keeps out other processes, so the attempt runs in a forked child with its own
    // DataStore on the same directory and reports the result through its exit code.
    auto tryInChild = [this] {
        const pid_t pid = fork();
        if (pid == 0) {
            core::ScriptedPrompts none;
            data::DataStore other(QString::fromStdString(dir.path()), none, [] {});
            // _exit leaves without running the destructors of the objects copied from the parent.
            _exit(other.lockDirectory() ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // -1 means the child did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(tryInChild(), 0);
    ASSERT_TRUE(store->lockDirectory());
    EXPECT_EQ(tryInChild(), 1);
    // Destroying the store releases the lock.
    store.reset();
    EXPECT_EQ(tryInChild(), 0);
    // A new store is built with the exit counter wired up as before, so the rest of the fixture
    // finds one.
    store = std::make_unique<data::DataStore>(QString::fromStdString(dir.path()), prompts,
                                              [this] { ++exits; });
    store->startEngine();
}

struct OpenFailure
{
    const char *name;
    // Breaks the table files in the temporary directory before the open.
    void (*damage)(const std::string &dir);
    // The file name the message must show.
    const char *shownName;
};

class OpenFailureTest : public DataFixture, public ::testing::WithParamInterface<OpenFailure>
{
};

TEST_P(OpenFailureTest, EndsTheProgramWithTheMessage)
{
    GetParam().damage(dir.path());
    EXPECT_FALSE(store->OpenCUST6());
    // A failed open ends the program through the exit callback, called exactly once.
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(prompts.shown().size(), 1);
    // The two fixed lines, then at most one more: the engine's own account of the failure.
    const QStringList lines = prompts.shown()[0].split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_LE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("information: Unable to open file ") + GetParam().shownName);
    EXPECT_EQ(lines[1], QStringLiteral("Program will now terminate."));
    exits = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureTest,
    ::testing::Values(
        OpenFailure{"MissingMemo",
                    [](const std::string &d) { std::filesystem::remove(d + "/CUST6.dbt"); },
                    "CUST6.DBF"},
        OpenFailure{"MissingTable",
                    [](const std::string &d) { std::filesystem::remove(d + "/CUST6.dbf"); },
                    "CUST6.DBF"},
        OpenFailure{"GroupNamesABrokenTag",
                    [](const std::string &d) {
                        // The group file names a CCNO tag whose index file is empty.
                        std::ofstream(d + "/CUST6.cgp") << "CCNO\r\n";
                        std::ofstream(d + "/CCNO.ntx") << "";
                    },
                    "CUST6.DBF"},
        OpenFailure{"GroupWithoutTheMainTag",
                    [](const std::string &d) {
                        CODE4 *c = code4initP();
                        // With autoOpen off, d4open leaves the existing index files alone, and
                        // with safety off, i4create may replace them; the result is a group that
                        // opens but has no AccTag.
                        code4autoOpen(c, 0);
                        code4safety(c, 0);
                        DATA4 *t = d4open(c, (d + "/CUST6").c_str());
                        TAG4INFO tags[] = {{"CCNO", "Str(CuNo, 6)", nullptr, 0, 0},
                                           {nullptr, nullptr, nullptr, 0, 0}};
                        EXPECT_EQ(i4create(t, nullptr, tags), 0);
                        code4initUndoP(c);
                    },
                    "AccTag.Ntx"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
