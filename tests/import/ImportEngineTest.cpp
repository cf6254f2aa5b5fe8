// The customer and product import on real tables, with files written by the test; what the
// engine stored is read back both through the data store and by an independent xBase reader.

#include "MasterRecords.h"
#include "core/QtPrinters.h"
#include "data/DataFixture.h"

#include "core/Status.h"
#include "import/ImportEngine.h"
#include "import/ImportUndo.h"

#include "support/Mounts.h"

#include <QFile>
#include <QProcess>

#include <cstring>
#include <fstream>

namespace {

using data::TableId;
using import::ImportKind;
using namespace testsupport;

class ImportEngineTest : public DataFixture
{
protected:
    // A customer format: slot numbers for Fld1..Fld13, the delimiter and the field count.
    void customerFormat(std::initializer_list<std::pair<int, int>> slotToField,
                        int fieldCount = 0, int delimiter = 44)
    {
        import::ClearFormat(store->importFormat, int(ImportKind::Customers));
        for (auto [slot, field] : slotToField)
            store->importFormat.values[size_t(slot)] = field;
        store->importFormat.values[import::kDelimiterIndex] = delimiter;
        store->importFormat.values[import::kFieldCountIndex] = fieldCount;
    }
    // Title, first, last, address 1, address 2, city, state, country, zip, phone, fax, email,
    // note in fields 1 to 13.
    void fullCustomerFormat(int fieldCount = 0)
    {
        customerFormat({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9},
                        {10, 10}, {11, 11}, {12, 12}, {13, 13}},
                       fieldCount);
    }
    void productFormat(int fieldCount = 0)
    {
        import::ClearFormat(store->importFormat, int(ImportKind::Products));
        for (int slot = 1; slot <= 4; ++slot)
            store->importFormat.values[size_t(slot)] = slot;
        store->importFormat.values[import::kFieldCountIndex] = fieldCount;
    }
    QString write(const QByteArray &bytes, const char *name = "in.txt")
    {
        const QString path = QString::fromStdString(file(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    import::ImportResult run(ImportKind kind, const QByteArray &bytes, int group = 1)
    {
        return import::RunImport(*store, kind, write(bytes), group, status);
    }
    // The customers in record order, loaded through the store.
    std::vector<data::CustomerBuffer> customers()
    {
        std::vector<data::CustomerBuffer> out;
        EXPECT_TRUE(store->OpenCUST6());
        DATA4 *c = store->data(TableId::CUST6);
        for (long r = 1; r <= d4recCountDo(c); ++r) {
            d4go(c, r);
            store->LoadCUST6();
            out.push_back(store->customer);
        }
        store->close(TableId::CUST6);
        return out;
    }
    // Runs python3-dbf over a table and returns the trimmed text of `fields` of every record,
    // as "a|b|c" lines, decoded from Windows-1252 as that reader does.
    QStringList independentRead(const char *table, const QStringList &fields)
    {
        const QString script = QStringLiteral(
            "import sys, dbf\n"
            "t = dbf.Table(sys.argv[1], codepage='cp1252')\n"
            "t.open()\n"
            "for r in t:\n"
            "    print('|'.join(str(r[f]).strip() for f in sys.argv[2:]))\n");
        QProcess p;
        QStringList args{QStringLiteral("-c"), script,
                         QString::fromStdString(file(table)) + QStringLiteral(".dbf")};
        args += fields;
        p.start(QStringLiteral("/usr/bin/python3"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    core::RecordingStatus status;
};

TEST_F(ImportEngineTest, CityStateAndAddressCloseUp)
{
    struct Case
    {
        const char *name;
        QByteArray line;  // address 1, address 2, city, state, country in fields 4..8
        QStringList lines;
    };
    const Case cases[] = {
        {"city and state", ",A,L1,1 Main St,Suite 2,Springfield,IL,USA",
         {"1 Main St", "Suite 2", "Springfield, IL", "USA"}},
        {"state alone", ",B,L2,1 Main St,,,IL,", {"1 Main St", "IL", "", ""}},
        {"empty address 2: the city line moves up", ",C,L3,1 Main St,,Springfield,,",
         {"1 Main St", "Springfield", "", ""}},
        {"blanks trimmed, blank lines removed", ",D,L4,  ,  x  , Town ,  ST , ",
         {"x", "Town, ST", "", ""}},
        {"nothing but a country", ",E,L5,,,,,Canada", {"Canada", "", "", ""}},
    };
    customerFormat({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}});
    QByteArray file;
    for (const Case &c : cases)
        file += c.line + "\n";
    const import::ImportResult r = run(ImportKind::Customers, file);
    EXPECT_EQ(r.added, 5);
    const auto stored = customers();
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < stored.size(); ++i) {
        const data::CustomerBuffer &c = stored[i];
        EXPECT_EQ((QStringList{c.addr1.trimmed(), c.addr2.trimmed(), c.addr3.trimmed(),
                               c.addr4.trimmed()}),
                  cases[i].lines)
            << cases[i].name;
    }
    // Without a State slot the city stays alone.
    customerFormat({{3, 1}, {6, 2}});
    run(ImportKind::Customers, "L6,Springfield\n");
    EXPECT_EQ(customers().back().addr1.trimmed(), QStringLiteral("Springfield"));
}

TEST_F(ImportEngineTest, SameLineTwiceAddsOnceThenUpdatesJoiningTheNote)
{
    fullCustomerFormat();
    const QByteArray line = "Mr,John,Smith,1 Elm,,Springfield,IL,,62701,555-1,555-2,"
                            "j@example.com,call first\r\n";
    import::ImportResult r = run(ImportKind::Customers, line, 3);
    EXPECT_EQ(import::ClosingMessage(ImportKind::Customers, r),
              QStringLiteral("1 Customers Added  0 Customers Updated"));
    // The stored customer gets comments by hand, then the same line comes again with a new
    // phone: number, group, title and comments stay; the phone is taken; the note doubles.
    ASSERT_TRUE(store->OpenCUST6());
    d4go(store->data(TableId::CUST6), 1);
    store->LoadCUST6();
    store->customer.comments = QStringLiteral("  good payer  ");
    store->customer.title = QStringLiteral("Dr");
    store->StoreCUST6();
    store->close(TableId::CUST6);
    QByteArray again = line;
    again.replace("555-1", "555-9");
    r = run(ImportKind::Customers, again, 7);
    EXPECT_EQ(import::ClosingMessage(ImportKind::Customers, r),
              QStringLiteral("0 Customers Added  1 Customers Updated"));
    const auto stored = customers();
    ASSERT_EQ(stored.size(), 1u);
    const data::CustomerBuffer &c = stored[0];
    EXPECT_EQ(c.cuno, 1);
    EXPECT_EQ(c.ngroup, 3);
    EXPECT_EQ(c.title.trimmed(), QStringLiteral("Dr"));
    EXPECT_EQ(c.comments, QStringLiteral("good payer"));
    EXPECT_EQ(c.phone.trimmed(), QStringLiteral("555-9"));
    EXPECT_EQ(c.note.trimmed(), QStringLiteral("call first: call first"));
    EXPECT_EQ(c.addr2.trimmed(), QStringLiteral("Springfield, IL"));

    // A side without text adds no ": ": a format without a note leaves the note as it was,
    // and a note imported onto an empty one stands alone.
    customerFormat({{2, 1}, {3, 2}, {9, 3}, {13, 4}});
    r = run(ImportKind::Customers, "John,Smith,62701\nAnn,Lee,1,\nAnn,Lee,1,call\n");
    EXPECT_EQ(r.updated, 2);
    const auto notes = customers();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].note.trimmed(), QStringLiteral("call first: call first"));
    EXPECT_EQ(notes[1].note.trimmed(), QStringLiteral("call"));
}

TEST_F(ImportEngineTest, MatchingNeedsLastFirstAndPostalCode)
{
    customerFormat({{2, 1}, {3, 2}, {9, 3}, {13, 4}});
    run(ImportKind::Customers, "John,Smith,111,n\n");
    struct Case
    {
        const char *name;
        QByteArray line;
        bool updates;
    };
    const Case cases[] = {
        {"other postal code is a new customer", "John,Smith,222,n", false},
        {"other first name is a new customer", "Jane,Smith,111,n", false},
        {"letter case and blanks do not matter", " JOHN , smith ,111 ,n", true},
        {"a longer last name that starts the same is another", "John,Smithson,111,n", false},
    };
    for (const Case &c : cases) {
        const import::ImportResult r = run(ImportKind::Customers, c.line + "\n");
        EXPECT_EQ(r.updated, c.updates ? 1 : 0) << c.name;
        EXPECT_EQ(r.added, c.updates ? 0 : 1) << c.name;
    }
    // Among several of one last name the walk reaches the one that matches.
    const import::ImportResult r = run(ImportKind::Customers, "John,Smith,222,n\n");
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(customers().size(), 4u);
}

// Names are compared trimmed whatever way they were stored: a first name stored with blanks in
// front (as a file with "Lee, Ann" stores it) sorts before the others of its last name, and a
// record marked deleted is looked at like the others.
TEST_F(ImportEngineTest, MatchingFindsBlankLedFirstNamesAndDeletedRecords)
{
    customerFormat({{2, 1}, {3, 2}, {9, 3}, {13, 4}});
    run(ImportKind::Customers, "  Ann,Lee,62701,first\nBob,Lee,62702,first\n");
    ASSERT_TRUE(store->OpenCUST6());
    d4go(store->data(TableId::CUST6), 2);
    d4delete(store->data(TableId::CUST6));
    store->close(TableId::CUST6);
    const import::ImportResult r =
        run(ImportKind::Customers, "Ann,Lee,62701,again\nbob,LEE,62702,again\n");
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.updated, 2);
    const auto stored = customers();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].note.trimmed(), QStringLiteral("first: again"));
    EXPECT_TRUE(stored[0].first.startsWith(QStringLiteral("  Ann "))) << "the name stays as stored";
    EXPECT_EQ(stored[1].note.trimmed(), QStringLiteral("first: again"));
}

TEST_F(ImportEngineTest, NewCustomersTakeTheFirstGapCarriedForward)
{
    ASSERT_TRUE(store->OpenCUST6());
    for (int n : {1, 2, 4, 5, 8})
        addCustomer(*store, n, QStringLiteral("Existing%1").arg(n));
    store->close(TableId::CUST6);
    customerFormat({{3, 1}});
    const import::ImportResult r = run(ImportKind::Customers, "A\nB\nC\nD\nE\n");
    EXPECT_EQ(r.added, 5);
    std::vector<int> numbers;
    for (const auto &c : customers())
        numbers.push_back(c.cuno);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 5, 8, 3, 6, 7, 9, 10}));
}

TEST_F(ImportEngineTest, ShortLinesAreSkippedAndSlotsBeyondTheLineReadEmpty)
{
    // Three fields needed; the phone is mapped to field 5, which a three-field line lacks.
    customerFormat({{2, 1}, {3, 2}, {9, 3}, {10, 5}}, 3);
    const import::ImportResult r =
        run(ImportKind::Customers, "Ann,Short\nAnn,Long,1\nBob,Long,2,x,555\nCid,Trail,3,\n");
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.updated, 0);
    const auto stored = customers();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].last.trimmed(), QStringLiteral("Long"));
    EXPECT_EQ(stored[0].phone.trimmed(), QString());
    EXPECT_EQ(stored[1].phone.trimmed(), QStringLiteral("555"));
    EXPECT_EQ(stored[2].last.trimmed(), QStringLiteral("Trail"));
}

TEST_F(ImportEngineTest, TextEncodingsAndRefusedLines)
{
    customerFormat({{2, 1}, {3, 2}});
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString last;
    };
    const Case cases[] = {
        {"UTF-8", "Hans,M\xC3\xBCller \xE2\x82\xAC\n", QStringLiteral("M\u00FCller \u20AC")},
        {"UTF-8 with BOM", "\xEF\xBB\xBFHans,Gr\xC3\xBC\xC3\x9F\n",
         QStringLiteral("Gr\u00FC\u00DF")},
        {"Windows-1252", "Hans,Sch\xF6n \x80\n", QStringLiteral("Sch\u00F6n \u20AC")},
    };
    for (const Case &c : cases) {
        const import::ImportResult r = run(ImportKind::Customers, c.bytes);
        EXPECT_EQ(r.added, 1) << c.name;
        EXPECT_EQ(customers().back().last.trimmed(), c.last) << c.name;
    }
    // A character Windows-1252 has no byte for: the line is not stored, and the message says
    // so; the other lines are imported.
    const import::ImportResult r = run(
        ImportKind::Customers, "Ann,Plain\nIvan,\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\n"
                               "Zoe,Also\nYu,\xE7\x8E\x8B\n");
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.refused, 2);
    EXPECT_EQ(r.firstRefusedLine, 2);
    EXPECT_EQ(import::ClosingMessage(ImportKind::Customers, r),
              QStringLiteral("2 Customers Added  0 Customers Updated\n2 line(s) not imported: "
                             "they hold characters that cannot be stored (the first is line 2)."));
    EXPECT_EQ(customers().size(), 5u);
    // Products the same way.
    productFormat();
    const import::ImportResult p =
        run(ImportKind::Products, "OK-1,Plain,,1\nBAD-1,\xCE\xA9 widget,,1\n");
    EXPECT_EQ(import::ClosingMessage(ImportKind::Products, p),
              QStringLiteral("1 Products Added  0 Products Updated\n1 line(s) not imported: "
                             "they hold characters that cannot be stored (the first is line 2)."));
    // The bytes on disk are Windows-1252, as another xBase reader sees them.
    EXPECT_EQ(independentRead("CUST6", {QStringLiteral("first"), QStringLiteral("last")}),
              (QStringList{"Hans|M\u00FCller \u20AC", "Hans|Gr\u00FC\u00DF",
                           "Hans|Sch\u00F6n \u20AC", "Ann|Plain", "Zoe|Also"}));
}

TEST_F(ImportEngineTest, StatusShowsEachCustomerAndIsClearedAtTheEnd)
{
    customerFormat({{2, 1}, {3, 2}});
    run(ImportKind::Customers, " Ann , Lee \n");
    const QStringList log = status.log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("status:Importing: Ann Lee")))
        << log.join(u' ').toStdString();
    EXPECT_EQ(status.text(), QString());
}

TEST_F(ImportEngineTest, ProductsUpdateByIdKeepingWhatTheFileDoesNotHold)
{
    ASSERT_TRUE(store->OpenProd5());
    addProduct(*store, QStringLiteral("AB-10"), 3);
    const long ab1 = addProduct(*store, QStringLiteral("AB-1"), 9.5);
    d4go(store->data(TableId::Prod5), ab1);
    store->LoadProd5();
    store->product.RCode = QStringLiteral("LIC");
    store->product.IComm = QStringLiteral("old line 2");
    store->product.LTax2 = true;
    store->product.lInven = true;
    store->product.ONHAND = 12;
    store->product.REORDER = 4;
    store->product.PMemo = QStringLiteral("text");
    store->StoreProd5();
    store->close(TableId::Prod5);

    productFormat();
    const import::ImportResult r =
        run(ImportKind::Products, "ab-1,Widget,,x\n,No ID,,1\n  ,Blank ID,,1\nNEW-1,Gadget,Blue,12.50\n");
    EXPECT_EQ(import::ClosingMessage(ImportKind::Products, r),
              QStringLiteral("1 Products Added  1 Products Updated"));
    ASSERT_TRUE(store->OpenProd5());
    DATA4 *p = store->data(TableId::Prod5);
    ASSERT_EQ(d4recCountDo(p), 3);
    d4go(p, ab1);
    store->LoadProd5();
    const data::ProductBuffer &u = store->product;
    EXPECT_EQ(u.PrID.trimmed(), QStringLiteral("ab-1"));
    EXPECT_EQ(u.PDesc.trimmed(), QStringLiteral("Widget"));
    EXPECT_EQ(u.IComm.trimmed(), QString());
    EXPECT_EQ(u.UPrice, 0);
    EXPECT_EQ(u.RCode.trimmed(), QStringLiteral("LIC"));
    EXPECT_EQ(u.PMemo, QStringLiteral("text"));
    EXPECT_TRUE(u.LTax2);
    EXPECT_TRUE(u.lInven);
    EXPECT_EQ(u.ONHAND, 12);
    EXPECT_EQ(u.REORDER, 4);
    d4go(p, 1);
    store->LoadProd5();
    EXPECT_EQ(store->product.UPrice, 3) << "AB-10 is not AB-1";
    d4go(p, 3);
    store->LoadProd5();
    EXPECT_EQ(store->product.PrID.trimmed(), QStringLiteral("NEW-1"));
    EXPECT_EQ(store->product.UPrice, 12.5);
    EXPECT_FALSE(store->product.lInven);
    store->close(TableId::Prod5);
    EXPECT_EQ(independentRead("Prod5", {QStringLiteral("prid"), QStringLiteral("uprice"),
                                        QStringLiteral("onhand")}),
              (QStringList{"AB-10|3.0|0.0", "ab-1|0.0|12.0", "NEW-1|12.5|0.0"}));
    // The updated ID is found again through the index in either case.
    const import::ImportResult again = run(ImportKind::Products, "AB-1,W2,,1\n");
    EXPECT_EQ(again.updated, 1);
}

// The list price is a number in the notation of the locale, as every number typed in the
// program; anything else is stored as 0.
TEST_F(ImportEngineTest, ListPriceIsReadInTheLocalesNotation)
{
    productFormat();
    struct Case
    {
        QChar separator;
        const char *price;
        double stored;
    };
    const Case cases[] = {
        {u'.', " 12.50 ", 12.5}, {u'.', "12,50", 0},   {u'.', "1,234.50", 0}, {u'.', "-3", -3},
        {u'.', "inf", 0},        {u'.', "", 0},        {u',', "12,50", 12.5}, {u',', "12.50", 0},
        {u',', "1e2", 100},
    };
    for (const Case &c : cases) {
        store->locale = core::Locale::pinned(QStringLiteral("M/d/yy"), c.separator);
        // The delimiter is a tab, so the comma can stand in the price.
        store->importFormat.values[import::kDelimiterIndex] = 9;
        run(ImportKind::Products, QByteArray("P1\tWidget\t\t") + c.price + "\n");
        ASSERT_TRUE(store->OpenProd5());
        d4go(store->data(TableId::Prod5), 1);
        store->LoadProd5();
        store->close(TableId::Prod5);
        EXPECT_EQ(store->product.UPrice, c.stored)
            << c.price << " with " << char(c.separator.unicode());
    }
}

TEST_F(ImportEngineTest, PreviewCountsWhatTheImportWouldDoAndWritesNothing)
{
    fullCustomerFormat();
    ASSERT_TRUE(store->OpenCUST6());
    addCustomer(*store, 1, QStringLiteral("Old"), 1, QStringLiteral("9"));
    store->close(TableId::CUST6);
    customerFormat({{3, 1}, {9, 2}, {10, 3}});
    const QString path = write("New,1,555\nNew,1,556\nOld,9,1\nOther,2,\n");
    const import::ImportPreview p = import::PreviewImport(*store, ImportKind::Customers, path, 2);
    EXPECT_EQ(p.headings, (QStringList{"Last Name", "Zip/Postal Code", "Phone"}));
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.rows[1], (QStringList{"New", "1", "556"}));
    EXPECT_EQ(p.counts.added, 2);
    EXPECT_EQ(p.counts.updated, 2);
    EXPECT_EQ(customers().size(), 1u);
    const import::ImportResult r = import::RunImport(*store, ImportKind::Customers, path, 1, status);
    EXPECT_EQ(r.added, p.counts.added);
    EXPECT_EQ(r.updated, p.counts.updated);
}

TEST_F(ImportEngineTest, UndoRestoresTheTableUntilItIsChanged)
{
    ASSERT_TRUE(store->OpenCUST6());
    addCustomer(*store, 1, QStringLiteral("Before"), 1, QStringLiteral("1"));
    store->close(TableId::CUST6);
    customerFormat({{3, 1}, {9, 2}, {10, 3}});
    QString error;
    EXPECT_EQ(import::UndoStateOf(*store, ImportKind::Customers), import::UndoState::None);
    ASSERT_TRUE(import::TakeSafetyCopy(*store, ImportKind::Customers, &error))
        << error.toStdString();
    run(ImportKind::Customers, "Before,1,555\nAfter,2,\n");
    import::NoteImportDone(*store, ImportKind::Customers);
    EXPECT_EQ(import::UndoStateOf(*store, ImportKind::Customers), import::UndoState::Available);
    EXPECT_EQ(import::UndoStateOf(*store, ImportKind::Products), import::UndoState::None);
    ASSERT_TRUE(import::UndoImport(*store, ImportKind::Customers, status, &error))
        << error.toStdString();
    auto stored = customers();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].phone.trimmed(), QString());
    // The rebuilt index finds the record, and no undo is left.
    ASSERT_TRUE(store->OpenCUST6());
    EXPECT_EQ(d4seek(store->data(TableId::CUST6), "BEFORE"), 0);
    store->close(TableId::CUST6);
    EXPECT_EQ(import::UndoStateOf(*store, ImportKind::Customers), import::UndoState::None);

    // A change after the import makes the copy stale: undo would lose it.
    ASSERT_TRUE(import::TakeSafetyCopy(*store, ImportKind::Customers, &error));
    run(ImportKind::Customers, "After,2,\n");
    import::NoteImportDone(*store, ImportKind::Customers);
    ASSERT_TRUE(store->OpenCUST6());
    addCustomer(*store, 9, QStringLiteral("Typed in later"));
    store->close(TableId::CUST6);
    EXPECT_EQ(import::UndoStateOf(*store, ImportKind::Customers), import::UndoState::TableChanged);
    EXPECT_FALSE(import::UndoImport(*store, ImportKind::Customers, status, &error));
    EXPECT_EQ(customers().size(), 3u);
}

// The disk fills up part-way through a customer import: the import stops at the line that
// could not be stored, says how many were stored, and what it stored is whole and found
// through the name index once there is room again. The engine's own report of the failure is
// shown once, not once for every line that follows.
TEST(ImportFaults, FullDiskStopsTheImportAtTheLineThatCouldNotBeStored)
{
    testsupport::TempDir point;
    testsupport::Mounts disk(point.path());
    if (const int e = disk.tmpfs(1 << 20))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(e);
    for (auto &e : std::filesystem::directory_iterator(QUILLORY_SUPPLIED_DATA))
        std::filesystem::copy_file(e.path(),
                                   std::filesystem::path(point.path()) / e.path().filename());
    core::ScriptedPrompts prompts;
    int exits = 0;
    data::DataStore store(QString::fromStdString(point.path()), prompts, [&] { ++exits; });
    store.startEngine();
    core::RecordingStatus status;
    data::RebuildIndexes(store, status, true);
    import::ClearFormat(store.importFormat, int(ImportKind::Customers));
    for (int slot = 1; slot <= 13; ++slot)
        store.importFormat.values[size_t(slot)] = slot;

    testsupport::TempDir elsewhere;
    const QString path = QString::fromStdString(elsewhere.file("many.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 20000; ++i)
            f.write(QStringLiteral("Mr,First%1,Last%1,%1 Oak Road,Suite 4,Springfield,IL,USA,"
                                   "%2,555-%1,,c%1@example.com,note %1\n")
                        .arg(i)
                        .arg(10000 + i)
                        .toLatin1());
    }
    {
        // Fill the disk, leaving room for some hundreds of customers.
        std::ofstream out(point.file("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), block.size()) && out.flush()) {
        }
    }
    std::filesystem::resize_file(point.file("filler"),
                                 std::filesystem::file_size(point.file("filler")) - 96 * 1024);

    const import::ImportResult r = import::RunImport(store, ImportKind::Customers, path, 1, status);
    EXPECT_GT(r.failedLine, 1);
    EXPECT_EQ(r.added, r.failedLine - 1);
    EXPECT_EQ(r.updated, 0);
    EXPECT_TRUE(import::ClosingMessage(ImportKind::Customers, r)
                    .endsWith(QStringLiteral("\nThe import stopped at line %1: its record could "
                                             "not be written (is the disk full?). %2 record(s) "
                                             "were stored before it.")
                                  .arg(r.failedLine)
                                  .arg(r.added)));
    ASSERT_EQ(prompts.shown().size(), 1) << prompts.shown().join(u'|').toStdString();
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("No space left on device")));
    EXPECT_EQ(store.data(TableId::CUST6), nullptr);

    // Room again: what was stored is the first lines, whole, each found by its name.
    std::filesystem::remove(point.file("filler"));
    store.closeAll();
    code4errorCode(store.engine(), 0);
    data::RebuildIndexes(store, status, true);
    ASSERT_TRUE(store.OpenCUST6());
    DATA4 *c = store.data(TableId::CUST6);
    // The failed line's record may have reached the table before the write that failed; what
    // was counted is there in any case.
    EXPECT_GE(d4recCountDo(c), r.added);
    EXPECT_LE(d4recCountDo(c), r.added + 1);
    for (long i = 1; i <= d4recCountDo(c); ++i) {
        d4go(c, i);
        store.LoadCUST6();
        ASSERT_EQ(store.customer.cuno, i);
        ASSERT_EQ(store.customer.last.trimmed(), QStringLiteral("Last%1").arg(i));
        ASSERT_EQ(store.customer.note.trimmed(), QStringLiteral("note %1").arg(i));
    }
    store.closeAll();
    EXPECT_EQ(exits, 0);
}

} // namespace
