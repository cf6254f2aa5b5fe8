// The upgrade of earlier data, on file sets written by mkolddata's writer into temporary
// directories. The converted tables are compared field by field with the old tables, both
// read through an engine of the test's own; every tag is checked with xbtool verify. The full
// disk is a real small tmpfs (mounting needs root; where it is refused that test is skipped
// and says why) and the stop is a real child process ended in the middle of a conversion.

#include "DataFixture.h"

#include "OldData.h"
#include "core/Status.h"
#include "data/FileMaintenance.h"
#include "data/Upgrade.h"
#include "xbase/DbfFile.h"
#include "xbase/File.h"
#include "xbase/MemoFile.h"

#include <QDir>
#include <QProcess>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using data::TableId;
using olddata::OldSet;
namespace fs = std::filesystem;

using Row = std::map<std::string, std::string>; // upper-case field name -> text as read

// One table read back: rows[i] and deleted[i] describe the same record, in record order.
struct Rows
{
    std::vector<Row> rows;
    std::vector<bool> deleted;
};

// Removes trailing blanks only, keeping leading blanks and other whitespace. For example, " ab  "
// becomes " ab".
std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Trims both ends: first trailing blanks, then any leading and trailing whitespace, tabs and line
// ends included.
std::string trim(std::string s)
{
    s = rtrim(s);
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    s.erase(0, i);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

// Reads number field text as a double. A blank field reads as 0, and text that is not a number
// makes std::stod throw.
double number(const std::string &s)
{
    const std::string t = trim(s);
    return t.empty() ? 0 : std::stod(t);
}

// True for a field whose first character is T, t, Y or y; an empty field is false.
bool logical(const std::string &s)
{
    return !s.empty() && std::strchr("TtYy", s[0]);
}

// Every record of a table in record order, memo texts in place of their block numbers.
Rows readAll(const std::string &base)
{
    Rows out;
    // Uses an engine separate from the store's, freed by code4initUndoP before returning. An open
    // that fails records a test failure and yields no rows.
    CODE4 *c = code4initP();
    c->exitHook = [] {};
    code4autoOpen(c, 0);
    DATA4 *d = d4open(c, base.c_str());
    EXPECT_NE(d, nullptr) << base << ": " << code4errorText(c);
    if (d) {
        // Fields in the order the table file lists them. Memo fields give their text; other fields
        // give their text with its padding.
        const auto &infos = d->dbf().fields();
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
            Row row;
            for (const auto &info : infos) {
                FIELD4 *f = d4field(d, info.name.c_str());
                row[info.name] = info.type == 'M' ? f4memoStr(f) : f4str(f);
            }
            out.rows.push_back(row);
            out.deleted.push_back(d4deleted(d) != 0);
        }
    }
    code4initUndoP(c);
    return out;
}

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How a field arrives: text through the current field's width (and the cut every text gets),
// numbers, dates and logicals by value, memos without trailing blanks or trimmed.
enum class Rule { Text, Number, Date, Logical, Memo, MemoTrimmed };

struct Mapping
{
    const char *from;
    const char *to;
    Rule rule;
};

// Length of a field in the current table definition, looked up by name.
int widthOf(TableId table, const char *field)
{
    const data::TableDef &def = data::tableDef(table);
    return def.fields[size_t(def.fieldIndex(field))].length;
}

std::string upper(const char *s)
{
    std::string u(s);
    for (char &ch : u)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return u;
}

// Record r of the old table is compared with record r of the new one, so the conversion must keep
// both record order and count.
void expectMapped(const Rows &old, const Rows &now, TableId table,
                  const std::vector<Mapping> &mappings, const std::string &what)
{
    // ASSERT here so the loop below never indexes past the shorter list.
    ASSERT_EQ(now.rows.size(), old.rows.size()) << what << ": every old record, deleted too";
    for (size_t r = 0; r < old.rows.size(); ++r) {
        // A record deleted in the old table must arrive undeleted.
        EXPECT_FALSE(now.deleted[r]) << what << " record " << r + 1;
        for (const Mapping &m : mappings) {
            // at throws when a mapped field is missing from either table, so a wrong field name
            // fails the test rather than passing.
            const std::string from = old.rows[r].at(upper(m.from));
            const std::string to = now.rows[r].at(upper(m.to));
            const std::string where = what + " record " + std::to_string(r + 1) + " " + m.to;
            switch (m.rule) {
            case Rule::Text: {
                // Text keeps at most 59 characters, and no more than the new field's width. A
                // "Smith" padded to 30 in a 20-wide field compares as "Smith". A 70-character note
                // in an 80-wide field compares on its first 59 characters.
                const size_t width = size_t(std::min(59, widthOf(table, m.to)));
                EXPECT_EQ(rtrim(to), rtrim(rtrim(from).substr(0, width))) << where;
                break;
            }
            case Rule::Number:
                // Numbers compare by value, so width and padding do not matter.
                EXPECT_DOUBLE_EQ(number(to), number(from)) << where;
                break;
            case Rule::Date:
                // Dates must be the same text.
                EXPECT_EQ(to, from) << where;
                break;
            case Rule::Logical:
                EXPECT_EQ(logical(to), logical(from)) << where;
                break;
            case Rule::Memo:
                // Memo drops only trailing blanks. MemoTrimmed also drops leading whitespace and
                // trailing whitespace of any kind.
                EXPECT_EQ(to, rtrim(from)) << where;
                break;
            case Rule::MemoTrimmed:
                EXPECT_EQ(to, trim(from)) << where;
                break;
            }
        }
    }
}

// Maps Cust5 and cust2 fields to CUST6 under the same names. The Corvale test uses only the first
// twelve, up to note, since there phone, fax and email must come out empty.
const std::vector<Mapping> kCust5ToCust6 = {
    {"cuno", "cuno", Rule::Number},       {"ngroup", "ngroup", Rule::Number},
    {"title", "title", Rule::Text},       {"first", "first", Rule::Text},
    {"last", "last", Rule::Text},         {"addr1", "addr1", Rule::Text},
    {"addr2", "addr2", Rule::Text},       {"addr3", "addr3", Rule::Text},
    {"addr4", "addr4", Rule::Text},       {"zip", "zip", Rule::Text},
    {"comments", "comments", Rule::Memo}, {"note", "note", Rule::Text},
    {"phone", "phone", Rule::Text},       {"fax", "fax", Rule::Text},
    {"email", "email", Rule::Text}};

// The fields every old invoice table shares. ShipTo has no old field of its own and takes the old
// customer number.
const std::vector<Mapping> kOldInvoice = {
    {"IvNo", "IvNo", Rule::Number},    {"CuNo", "CuNo", Rule::Number},
    {"IDate", "IDate", Rule::Date},    {"IMemo", "IMemo", Rule::Text},
    {"REM", "REM", Rule::MemoTrimmed}, {"Ship", "Ship", Rule::Number},
    {"Tax", "Tax", Rule::Number},      {"Due", "Due", Rule::Number},
    {"CuNo", "ShipTo", Rule::Number}};

// a is taken by value, so the shared lists stay unchanged.
std::vector<Mapping> plus(std::vector<Mapping> a, const std::vector<Mapping> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fields set without reading: every record holds `text` there.
void expectAll(const Rows &now, const char *field, const std::string &text, const std::string &what)
{
    // Compared after trim, so a blank field matches an empty text.
    for (size_t r = 0; r < now.rows.size(); ++r)
        EXPECT_EQ(trim(now.rows[r].at(upper(field))), text) << what << " record " << r + 1;
}

// The progress a conversion of n records shows: base + span * i / n, each value once (a value
// repeated by the next record is not drawn again); `each` shows it after every record.
QList<int> conversionProgress(int base, int span, long n, bool each = false)
{
    // Worked example with base 40, span 30 and n 60. Record 1 gives 40, record 2 gives 41, and
    // record 3 gives 41 again, which is dropped unless each is set. The last record always gives
    // base + span.
    QList<int> out;
    for (long i = 1; i <= n; ++i) {
        // Integer arithmetic: span * i is divided by n, rounding down, before base is added.
        const int p = int(base + span * i / n);
        if (each || out.isEmpty() || out.back() != p) out.append(p);
    }
    return out;
}

// Every file of a directory with its bytes: the old set must come out of an upgrade as it went
// in.
std::map<std::string, std::string> snapshot(const std::string &directory)
{
    std::map<std::string, std::string> files;
    for (const auto &e : fs::directory_iterator(directory))
        files[e.path().filename().string()] = contents(e.path().string());
    return files;
}

long countOf(const std::string &base)
{
    return long(readAll(base).rows.size());
}

// The percentages shown from "Converting Data Files" up to the index rebuild.
QList<int> upgradeProgress(const core::RecordingStatus &status)
{
    QList<int> out;
    // Percentages count only between the Converting Data Files status and the Rebuilding Indexes
    // status. Any other status leaves this state as it is.
    bool on = false;
    for (const auto &e : status.events()) {
        if (e.kind == core::RecordingStatus::Event::Kind::Status) {
            if (e.text == QStringLiteral("Converting Data Files")) on = true;
            if (e.text == QStringLiteral("Rebuilding Indexes")) on = false;
        } else if (on) {
            out.append(e.percent);
        }
    }
    return out;
}

struct Outcome
{
    int exitCode = -1;
    std::string output;
};

// Runs a program with stdout and stderr merged and waits up to 60 seconds. A timeout or crash
// leaves exitCode at -1 and says so in output.
Outcome run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Outcome r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        r.output = "did not finish";
        return r;
    }
    r.exitCode = p.exitCode();
    r.output = p.readAll().toStdString();
    return r;
}

class UpgradeTest : public DataFixture
{
protected:
    // Writes the old set into oldDir and returns that directory. If the writer fails, the test
    // fails with its message.
    std::string writeSet(OldSet set, const olddata::OldDataSize &size = {})
    {
        std::string error;
        EXPECT_TRUE(olddata::writeOldSet(set, oldDir.path(), size, &error)) << error;
        return oldDir.path();
    }
    QString old() const { return QString::fromStdString(oldDir.path()); }
    // Path of a current table, as the store builds it.
    std::string current(TableId id) const { return store->tablePath(id); }
    std::string oldTable(const char *name) const { return oldDir.file(name); }

    // Runs xbtool verify on each table the index rebuild covers. Any non-zero exit fails the test
    // with the tool's output.
    void expectTagsVerify()
    {
        for (const data::RebuildStep &step : data::rebuildSteps()) {
            const Outcome r =
                run(QStringLiteral(XBTOOL_PATH),
                    {QStringLiteral("verify"), QString::fromStdString(current(step.table))});
            EXPECT_EQ(r.exitCode, 0) << data::tableDef(step.table).name << ": " << r.output;
        }
    }
    // A record in CUST6 and one in INV7, to see whether the upgrade replaced them.
    void putCurrentRecords()
    {
        // Adds one record to each table, marked by customer 77 ("Current customer") and invoice
        // 9001, which holdsCurrentRecords looks for.
        ASSERT_TRUE(store->OpenCUST6());
        ASSERT_EQ(d4appendBlank(store->data(TableId::CUST6)), 0);
        // The buffer is reset before use, so no field left from an earlier step is stored.
        store->customer = {};
        store->customer.cuno = 77;
        store->customer.last = QStringLiteral("Current customer");
        store->StoreCUST6();
        ASSERT_TRUE(store->OpenINV7());
        ASSERT_EQ(d4appendBlank(store->data(TableId::INV7)), 0);
        store->invoice = {};
        store->invoice.IvNo = 9001;
        store->invoice.CuNo = 77;
        store->StoreINV7();
        store->closeAll();
    }
    // True only when each table holds exactly the one record putCurrentRecords wrote.
    bool holdsCurrentRecords()
    {
        const Rows c = readAll(current(TableId::CUST6));
        const Rows i = readAll(current(TableId::INV7));
        return c.rows.size() == 1 && trim(c.rows[0].at("LAST")) == "Current customer" &&
               i.rows.size() == 1 && number(i.rows[0].at("IVNO")) == 9001;
    }
    // What an earlier command may have left in the record buffers: the fields an upgrade sets
    // without reading must not keep it.
    void fillBuffersWithLeftovers()
    {
        store->customer.phone = store->customer.fax = store->customer.email =
            QStringLiteral("left over");
        store->invoice.Dept = QStringLiteral("left over");
        store->invoice.Discount = 9.5;
        store->product.lInven = true;
        store->product.REORDER = 5;
        store->product.ONHAND = 6;
        store->item.PDesc = QStringLiteral("left over");
    }
    // The single safety copy folder in the working directory, found by its prefix. No folder, or
    // several, gives an empty string.
    QString safetyFolder() const
    {
        const QStringList found =
            QDir(QString::fromStdString(dir.path()))
                .entryList({QLatin1String(data::kSafetyCopyPrefix) + QLatin1Char('*')}, QDir::Dirs);
        return found.size() == 1 ? QString::fromStdString(dir.path()) + QLatin1Char('/') + found[0]
                                 : QString();
    }
    bool markerExists() const { return fs::exists(dir.file(data::kUnfinishedUpgradeMarker)); }

    testsupport::TempDir oldDir;
    core::RecordingStatus status;
};

// --- the three sets, every field -----------------------------------------------------------

TEST_F(UpgradeTest, Version2ConvertsInvoicesAndCustomersAndCopiesTheRest)
{
    writeSet(OldSet::Version2);
    putCurrentRecords();
    const Rows oldInv = readAll(oldTable("Inv6"));
    const Rows oldCust = readAll(oldTable("Cust5"));
    const long groups = countOf(oldTable("Groups"));
    // Bytes of every old file, compared after the upgrade to show it read the set without writing
    // to it.
    const auto oldFiles = snapshot(oldDir.path());
    // Answers OK to the overwrite warning.
    prompts.answer(true);
    data::UpgradeData(*store, status, old());
    EXPECT_TRUE(snapshot(oldDir.path()) == oldFiles) << "the old tables were changed";

    // Exactly two messages are expected: the warning and where the safety copy went. ASSERT_GE
    // comes first so the indexing below stays in range.
    ASSERT_GE(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0],
              QStringLiteral("warnokcancel: Convert/Upgrade data from Quillory version 2.xx\r\n"
                             "Warning: All previously entered data will be overwritten"));
    EXPECT_TRUE(prompts.shown()[1].startsWith(
        QStringLiteral("information: Your data as they were before the upgrade have been copied "
                       "to ")));
    EXPECT_EQ(prompts.shown().size(), 2)
        << prompts.shown().join(QStringLiteral(" | ")).toStdString();

    expectMapped(
        oldInv, readAll(current(TableId::INV7)), TableId::INV7,
        plus(kOldInvoice, {{"Dept", "Dept", Rule::Text}, {"Discount", "Discount", Rule::Number}}),
        "INV7");
    expectMapped(oldCust, readAll(current(TableId::CUST6)), TableId::CUST6, kCust5ToCust6, "CUST6");
    // Copied over the current table of the same name in other letters, and packed.
    EXPECT_FALSE(fs::exists(dir.file("Groups.dbf")));
    // The pack after the copy must leave the old count less one in seven; for example, 21 groups
    // become 18.
    EXPECT_EQ(countOf(current(TableId::GROUPS)), groups - groups / 7);
    EXPECT_EQ(countOf(current(TableId::Pur5)),
              countOf(oldTable("Pur5")) - countOf(oldTable("Pur5")) / 7);

    const long n = long(oldInv.rows.size()), m = long(oldCust.rows.size());
    // The copy steps come first. Then one entry per distinct invoice percentage from 40 to 70,
    // then one per customer record from 70 to 100, repeats included.
    const QList<int> expected = QList<int>{5, 20, 25, 30, 35, 40, 45, 50} +
                                conversionProgress(40, 30, n) + conversionProgress(70, 30, m, true);
    EXPECT_EQ(upgradeProgress(status), expected);
    const QStringList log = status.log();
    // Each customer record is announced by its number; the first and last are checked.
    EXPECT_TRUE(log.contains(QStringLiteral("status:Writing Customer Record 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("status:Writing Customer Record %1").arg(m)));
    EXPECT_TRUE(log.contains(QStringLiteral("status:Packing Data Files")));
    expectTagsVerify();
    EXPECT_FALSE(markerExists());
    // A finished upgrade removes its marker but keeps the safety copy.
    EXPECT_FALSE(safetyFolder().isEmpty());
}

TEST_F(UpgradeTest, Version1SetsDiscountToZeroAndCopiesTheOldCustomerTable)
{
    writeSet(OldSet::Version1);
    const Rows oldInv = readAll(oldTable("Inv5"));
    const Rows oldCust = readAll(oldTable("Cust5"));
    const auto oldFiles = snapshot(oldDir.path());
    // Leftovers in the record buffers must not reach the fields the old set lacks.
    fillBuffersWithLeftovers();
    prompts.answer(true);
    data::UpgradeData(*store, status, old());
    EXPECT_TRUE(snapshot(oldDir.path()) == oldFiles) << "the old tables were changed";

    EXPECT_EQ(prompts.shown().value(0),
              QStringLiteral("warnokcancel: Convert/Upgrade data from Quillory version 1.xx\r\n"
                             "Warning: All previously entered data will be overwritten"));
    const Rows inv = readAll(current(TableId::INV7));
    expectMapped(oldInv, inv, TableId::INV7, plus(kOldInvoice, {{"Dept", "Dept", Rule::Text}}),
                 "INV7");
    // No Discount is mapped from version 1, so every record must hold 0.00.
    expectAll(inv, "Discount", "0.00", "INV7");
    expectMapped(oldCust, readAll(current(TableId::CUST6)), TableId::CUST6, kCust5ToCust6, "CUST6");
    // The old customer files are also copied unchanged into the working directory.
    EXPECT_EQ(contents(dir.file("Cust5.dbf")), contents(oldTable("Cust5.dbf")));
    EXPECT_EQ(contents(dir.file("Cust5.dbt")), contents(oldTable("Cust5.dbt")));

    // Ten copy steps, then invoices from 50 to 75, customers from 75 to 100, and a final 100.
    const QList<int> expected = QList<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50} +
                                conversionProgress(50, 25, long(oldInv.rows.size())) +
                                conversionProgress(75, 25, long(oldCust.rows.size())) +
                                QList<int>{100};
    EXPECT_EQ(upgradeProgress(status), expected);
    expectTagsVerify();
}

TEST_F(UpgradeTest, CorvaleConvertsFourTablesAndFillsItemDescriptionsFromProducts)
{
    writeSet(OldSet::Corvale);
    const Rows oldProd = readAll(oldTable("Prod4"));
    const Rows oldCust = readAll(oldTable("cust2"));
    const Rows oldInv = readAll(oldTable("inv"));
    const Rows oldItm = readAll(oldTable("itm4"));
    const auto oldFiles = snapshot(oldDir.path());
    fillBuffersWithLeftovers();
    prompts.answer(true);
    data::UpgradeData(*store, status, old());
    EXPECT_TRUE(snapshot(oldDir.path()) == oldFiles) << "the old tables were changed";
    EXPECT_EQ(prompts.shown().value(0),
              QStringLiteral("warnokcancel: Warning: All previously entered data will be "
                             "overwritten"));

    // Prod4 to Prod5: the old Prid arrives as PrID. The three stock fields have no old source and
    // must come out F, 0.00 and 0.00 whatever the buffers held.
    const Rows prod = readAll(current(TableId::Prod5));
    expectMapped(oldProd, prod, TableId::Prod5,
                 {{"Prid", "PrID", Rule::Text},
                  {"RCode", "RCode", Rule::Text},
                  {"PDesc", "PDesc", Rule::Text},
                  {"UPrice", "UPrice", Rule::Number},
                  {"LTax1", "LTax1", Rule::Logical},
                  {"LTax2", "LTax2", Rule::Logical},
                  {"IComm", "IComm", Rule::Text},
                  {"PMemo", "PMemo", Rule::Memo}},
                 "Prod5");
    expectAll(prod, "lInven", "F", "Prod5");
    expectAll(prod, "REORDER", "0.00", "Prod5");
    expectAll(prod, "ONHAND", "0.00", "Prod5");

    const Rows cust = readAll(current(TableId::CUST6));
    // Only the first twelve mappings apply, since cust2 has no phone, fax or email.
    expectMapped(oldCust, cust, TableId::CUST6,
                 std::vector<Mapping>(kCust5ToCust6.begin(), kCust5ToCust6.begin() + 12), "CUST6");
    for (const char *f : {"phone", "fax", "email"})
        expectAll(cust, f, "", "CUST6");

    const Rows inv = readAll(current(TableId::INV7));
    expectMapped(oldInv, inv, TableId::INV7, kOldInvoice, "INV7");
    // Dept and Discount have no old source in this set.
    expectAll(inv, "Dept", "", "INV7");
    expectAll(inv, "Discount", "0.00", "INV7");

    const Rows itm = readAll(current(TableId::ITM5));
    expectMapped(oldItm, itm, TableId::ITM5,
                 {{"IvNo", "IvNo", Rule::Number},
                  {"Prid", "PrID", Rule::Text},
                  {"IComm", "IComm", Rule::Text},
                  {"Qty", "Qty", Rule::Number},
                  {"UPR", "UPR", Rule::Number},
                  {"LTax1", "LTax1", Rule::Logical},
                  {"LTax2", "LTax2", Rule::Logical}},
                 "ITM5");
    // Each item shows its product's description, found in capitals; an item whose product is
    // gone keeps an empty one.
    std::map<std::string, std::string> descriptions;
    // Descriptions are keyed by upper-cased product ID, so an item's ID is matched without regard
    // to case.
    for (const Row &p : prod.rows)
        descriptions[upper(p.at("PRID").c_str())] = p.at("PDESC");
    int lower = 0, gone = 0;
    for (size_t r = 0; r < itm.rows.size(); ++r) {
        const std::string id = itm.rows[r].at("PRID");
        const auto found = descriptions.find(upper(id.c_str()));
        // lower counts items whose ID has lower-case letters; gone counts those whose product is
        // missing. Both must be non-zero, so each path is exercised.
        lower += id != upper(id.c_str());
        gone += found == descriptions.end();
        // A missing product must leave 27 blanks in PDesc.
        EXPECT_EQ(itm.rows[r].at("PDESC"),
                  found == descriptions.end() ? std::string(27, ' ') : found->second)
            << "item " << r + 1 << " " << id;
    }
    EXPECT_GT(lower, 0);
    EXPECT_GT(gone, 0);

    // Five copy steps, then products 20 to 25, customers 25 to 50, invoices 50 to 75 and items 75
    // to 100.
    const QList<int> expected = QList<int>{5, 10, 15, 20, 25} +
                                conversionProgress(20, 5, long(oldProd.rows.size())) +
                                conversionProgress(25, 25, long(oldCust.rows.size())) +
                                conversionProgress(50, 25, long(oldInv.rows.size())) +
                                conversionProgress(75, 25, long(oldItm.rows.size()));
    EXPECT_EQ(upgradeProgress(status), expected);
    // After the rebuild: the descriptions, 100 i / n.
    const QStringList log = status.log();
    // Collects the progress lines right after the transfer status, up to the next line of another
    // kind. mid(9) strips the "progress:" prefix.
    const int at = int(log.indexOf(QStringLiteral("status:Transferring Item Descriptions")));
    ASSERT_GE(at, 0);
    QList<int> transfer;
    for (int i = at + 1; i < log.size() && log[i].startsWith(QStringLiteral("progress:")); ++i)
        transfer.append(log[i].mid(9).toInt());
    EXPECT_EQ(transfer, conversionProgress(0, 100, long(itm.rows.size())));
    // The old product table is also left in the working directory.
    EXPECT_TRUE(fs::exists(dir.file("Prod4.dbf")));
    expectTagsVerify();
}

// --- which set, where ----------------------------------------------------------------------

TEST_F(UpgradeTest, Version2DirectoryThatAlsoHoldsInv5IsUpgradedAsVersion2)
{
    writeSet(OldSet::Version2);
    testsupport::TempDir v1;
    std::string error;
    ASSERT_TRUE(olddata::writeOldSet(OldSet::Version1, v1.path(), {}, &error)) << error;
    // Version 1's invoice files sit beside version 2's. The warning and the carried-over Discount
    // show that the version 2 table is the one converted.
    fs::copy_file(v1.file("Inv5.dbf"), oldDir.file("Inv5.dbf"));
    fs::copy_file(v1.file("Inv5.dbt"), oldDir.file("Inv5.dbt"));
    const Rows oldInv = readAll(oldTable("Inv6"));
    prompts.answer(true);
    data::UpgradeData(*store, status, old());
    EXPECT_TRUE(prompts.shown().value(0).contains(QStringLiteral("version 2.xx")));
    expectMapped(oldInv, readAll(current(TableId::INV7)), TableId::INV7,
                 {{"Discount", "Discount", Rule::Number}}, "INV7");
}

TEST_F(UpgradeTest, WorkingDirectoryChosenConvertsInPlaceWithoutCopies)
{
    for (OldSet set : {OldSet::Version1, OldSet::Version2}) {
        SCOPED_TRACE(set == OldSet::Version1 ? "version 1" : "version 2");
        testsupport::TempDir source;
        std::string error;
        ASSERT_TRUE(olddata::writeOldSet(set, source.path(), {}, &error)) << error;
        const char *inv = set == OldSet::Version1 ? "Inv5" : "Inv6";
        // Copies the old invoice and customer files into the working directory, over any left by
        // the previous round.
        for (const std::string ext : {".dbf", ".dbt"}) {
            fs::copy_file(source.file(inv + ext), dir.file(inv + ext),
                          fs::copy_options::overwrite_existing);
            fs::copy_file(source.file("Cust5" + ext), dir.file("Cust5" + ext),
                          fs::copy_options::overwrite_existing);
        }
        // GROUPS.dbf must stay unchanged, since choosing the working directory copies nothing.
        const std::string groupsBefore = contents(dir.file("GROUPS.dbf"));
        const Rows oldInv = readAll(dir.file(inv));
        status.clear();
        prompts.clear();
        prompts.answer(true);
        // The working directory with a trailing slash still counts as the working directory.
        data::UpgradeData(*store, status, QString::fromStdString(dir.path()) + QLatin1Char('/'));

        EXPECT_EQ(prompts.shown().size(), 2)
            << prompts.shown().join(QStringLiteral(" | ")).toStdString();
        expectMapped(oldInv, readAll(current(TableId::INV7)), TableId::INV7, kOldInvoice, "INV7");
        EXPECT_EQ(contents(dir.file("GROUPS.dbf")), groupsBefore);
        const QList<int> progress = upgradeProgress(status);
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress[0], 5);
        // Straight from 5 to the first conversion: no copy was made.
        EXPECT_EQ(progress[1], set == OldSet::Version1 ? 50 : 40);
        // Removed so the next round's safetyFolder finds exactly one folder.
        QDir(safetyFolder()).removeRecursively();
    }
}

TEST_F(UpgradeTest, CancelAtTheWarningChangesNoTableButStillPacks)
{
    writeSet(OldSet::Corvale);
    putCurrentRecords();
    // A deleted group: the pack that runs in every case removes it.
    ASSERT_TRUE(store->OpenGROUPS());
    ASSERT_EQ(d4appendBlank(store->data(TableId::GROUPS)), 0);
    store->group = {3, QStringLiteral("Gone")};
    store->StoreGROUPS();
    d4delete(store->data(TableId::GROUPS));
    store->closeAll();
    prompts.answer(false);
    data::UpgradeData(*store, status, old());

    // Only the warning is shown.
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(holdsCurrentRecords());
    EXPECT_EQ(countOf(current(TableId::GROUPS)), 0);
    EXPECT_TRUE(safetyFolder().isEmpty());
    // No conversion started.
    EXPECT_FALSE(status.log().contains(QStringLiteral("status:Converting Data Files")));
}

TEST_F(UpgradeTest, IncompleteSetIsRefusedAndNothingChanges)
{
    struct Case
    {
        OldSet set;
        const char *missing;
    };
    // Each case removes one file from its set, and each must be refused with the same message.
    const std::vector<Case> cases = {
        {OldSet::Version2, "Pmt.dbf"},   // required and copied
        {OldSet::Version2, "Cust5.dbf"}, // required, converted
        {OldSet::Version2, "Prod5.dbt"}, // copied: its table would not open without it
        {OldSet::Version1, "Cust5.dbt"},
        {OldSet::Corvale, "itm4.dbf"},
        {OldSet::Corvale, "cust2.dbf"},
        {OldSet::Corvale, "inv.dbf"},
    };
    putCurrentRecords();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing);
        testsupport::TempDir d;
        std::string error;
        ASSERT_TRUE(olddata::writeOldSet(c.set, d.path(), {}, &error)) << error;
        fs::remove(d.file(c.missing));
        prompts.clear();
        status.clear();
        data::UpgradeData(*store, status, QString::fromStdString(d.path()));
        EXPECT_EQ(prompts.shown(),
                  QStringList{QStringLiteral("information: Data files not found in ") +
                              QString::fromStdString(d.path())});
        EXPECT_TRUE(holdsCurrentRecords());
        // The pack runs even when the set is refused.
        EXPECT_TRUE(status.log().contains(QStringLiteral("status:Packing Data Files")));
    }
    // No refusal may make a safety copy.
    EXPECT_TRUE(safetyFolder().isEmpty());
}

TEST_F(UpgradeTest, NamesAreMatchedWithoutRegardToCase)
{
    writeSet(OldSet::Corvale);
    // Renames old files into capitals, among them the table copied over GROUPS.dbf.
    for (const char *from : {"cust2.dbf", "cust2.dbt", "itm4.dbf", "Groups.dbf"}) {
        std::string to = upper(from);
        fs::rename(oldDir.file(from), oldDir.file(to));
    }
    const Rows oldCust = readAll(oldTable("CUST2"));
    prompts.answer(true);
    data::UpgradeData(*store, status, old());
    EXPECT_EQ(prompts.shown().size(), 2)
        << prompts.shown().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(readAll(current(TableId::CUST6)).rows.size(), oldCust.rows.size());
    // The upper-case Groups file must be copied over the existing GROUPS.dbf, not added as a
    // second file.
    EXPECT_FALSE(fs::exists(dir.file("GROUPS.DBF")));
}

TEST(UpgradeStartDirectory, FirstDefaultFolderThatHoldsItsFileElseTheWorkingDirectory)
{
    struct Case
    {
        std::vector<const char *> files;
        const char *expected; // under the root; null for the working directory
    };
    // Where several folders hold their file, the expected one is the later in the order vardel,
    // vardel_cv, vardel_ql, vardel_ql/QLR2. The file name matches in any case, as with prod4.DBF.
    // A folder without its own file, like QLR2 holding only Inv6.dbf, does not count.
    const std::vector<Case> cases = {
        {{}, nullptr},
        {{"vardel/Prod4.dbf"}, "vardel"},
        {{"vardel/Prod4.dbf", "vardel_cv/prod4.DBF"}, "vardel_cv"},
        {{"vardel_cv/Prod4.dbf", "vardel_ql/Inv5.dbf"}, "vardel_ql"},
        {{"vardel_ql/Inv5.dbf", "vardel_ql/QLR2/Inv5.dbf"}, "vardel_ql/QLR2"},
        {{"vardel_ql/QLR2/Inv6.dbf"}, nullptr}, // the folder exists, without its tested file
    };
    for (const Case &c : cases) {
        testsupport::TempDir root;
        for (const char *f : c.files) {
            fs::create_directories(fs::path(root.file(f)).parent_path());
            // Any content will do: only the presence of the file is tested.
            std::ofstream(root.file(f)) << "x";
        }
        const QString r = QString::fromStdString(root.path());
        EXPECT_EQ(data::UpgradeStartDirectory(r, QStringLiteral("/work/here")),
                  c.expected ? r + QLatin1Char('/') + QLatin1String(c.expected)
                             : QStringLiteral("/work/here"))
            << (c.files.empty() ? "none" : c.files.back());
    }
}

// --- failures ------------------------------------------------------------------------------

TEST_F(UpgradeTest, OldTableThatCannotBeOpenedStopsWithTheMessageAndTheSafetyCopyRestores)
{
    writeSet(OldSet::Version2);
    putCurrentRecords();
    {
        // Overwrites the first byte of Inv6.dbf so the table will not open.
        std::fstream f(oldDir.file("Inv6.dbf"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.put('\x30'); // a version byte the engine does not read
    }
    // Engine errors are not shown, so the prompts hold only the program's own messages.
    store->setReportEngineErrors(false);
    prompts.answer(true);
    // The busy cursor: on from the copies, and back to normal before the failure is told.
    QList<std::pair<bool, qsizetype>> cursor; // on or off, with the number of messages shown
    // The last argument is called with true when the busy cursor goes on and false when it goes
    // off.
    data::UpgradeData(*store, status, old(),
                      [&](bool on) { cursor.append({on, prompts.shown().size()}); });

    const QString folder = safetyFolder();
    ASSERT_EQ(cursor.size(), 2);
    EXPECT_EQ(cursor[0], std::make_pair(true, qsizetype(2))) << "after warning and safety copy";
    EXPECT_EQ(cursor[1], std::make_pair(false, qsizetype(2))) << "before the failure message";
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().back(),
              QStringLiteral("information: Unable to convert all data files\r\n"
                             "Your data as they were before the upgrade are in ") +
                  folder +
                  QStringLiteral("\r\nTo get them back, choose File Maintenance, Restore, and "
                                 "that folder."));
    // The failure is reported at once, so no marker is left for the next start.
    EXPECT_FALSE(markerExists());
    // Every table must still open after the failed conversion.
    for (const data::TableDef &def : data::catalogue()) {
        EXPECT_TRUE(store->open(def.id)) << def.name;
        store->closeAll();
    }
    prompts.clear();
    EXPECT_TRUE(data::Restore(*store, status, folder));
    EXPECT_TRUE(holdsCurrentRecords());
    expectTagsVerify();
}

// Mounts a tmpfs on a directory, taken off again when the object goes away.
class Tmpfs
{
public:
    explicit Tmpfs(std::string point) : m_point(std::move(point)) {}
    ~Tmpfs()
    {
        // Detached lazily, so the unmount goes ahead even while files on the disk are open.
        if (m_mounted) ::umount2(m_point.c_str(), MNT_DETACH);
    }
    int mount(size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes);
        // Returns errno when the mount is refused, as it is without root, and 0 once mounted.
        if (::mount("tmpfs", m_point.c_str(), "tmpfs", 0, options.c_str()) != 0) return errno;
        m_mounted = true;
        return 0;
    }

private:
    std::string m_point;
    bool m_mounted = false;
};

// Prompts that fill the disk as soon as the safety copy has been announced, so the conversion
// that follows runs out of room.
class FillingPrompts final : public core::Prompts
{
public:
    std::string filler;
    size_t leave = 0; // bytes left free after filling
    QStringList shown;

    void information(const QString &text, const QString &) override
    {
        shown.append(QStringLiteral("information: ") + text);
        // The safety copy has been made and announced. Filling the disk only now lets that copy
        // have room.
        if (text.contains(QStringLiteral("have been copied to"))) fill();
    }
    // Warnings are kept without a kind prefix.
    void warning(const QString &text, const QString &) override { shown.append(text); }
    // Every OK/Cancel question is answered OK.
    bool confirmOkCancel(const QString &, const QString &) override { return true; }
    bool warningOkCancel(const QString &text, const QString &) override
    {
        shown.append(QStringLiteral("warnokcancel: ") + text);
        return true;
    }
    bool confirmYesNo(const QString &, const QString &) override { return false; }
    bool askText(const QString &, QString *, const QString &) override { return false; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseDirectory(const QString &, const QString &) override { return {}; }

private:
    void fill()
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        // Writes 4 KB blocks until a write or flush fails on the full disk.
        while (out.write(block.data(), block.size()) && out.flush()) {
        }
        out.close();
        std::error_code ec;
        const auto size = fs::file_size(filler, ec);
        // Then frees leave bytes by shortening the filler; 16384 frees four 4 KB blocks. A filler
        // shorter than leave is cut to nothing.
        if (!ec) fs::resize_file(filler, size > leave ? size - leave : 0, ec);
    }
};

// The disk fills up part-way through the invoice conversion.
void fullDiskCase(size_t leave)
{
    testsupport::TempDir point;
    Tmpfs disk(point.path());
    // A 4 MB disk holds the working data, its safety copy and the old tables copied in.
    if (const int e = disk.mount(4 << 20))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(e);
    const std::string work = point.path() + "/data";
    fs::create_directory(work);
    // The working directory lives on the small disk, filled from the supplied data.
    for (auto &e : fs::directory_iterator(QUILLORY_SUPPLIED_DATA))
        fs::copy_file(e.path(), fs::path(work) / e.path().filename());
    testsupport::TempDir oldDir;
    std::string error;
    olddata::OldDataSize size;
    // 400 invoices make the conversion long enough to run out of room part-way.
    size.invoices = 400;
    ASSERT_TRUE(olddata::writeOldSet(OldSet::Version2, oldDir.path(), size, &error)) << error;

    FillingPrompts prompts;
    prompts.filler = point.path() + "/filler";
    prompts.leave = leave;
    // What had been shown when the program was first ended (the index rebuild cannot write on
    // a full disk, and a program would stop there).
    long shownAtExit = -1;
    // The exit hook notes how many messages had been shown the first time the program would have
    // ended. Later calls leave that number alone.
    data::DataStore store(QString::fromStdString(work), prompts, [&] {
        if (shownAtExit < 0) shownAtExit = prompts.shown.size();
    });
    store.startEngine();
    core::RecordingStatus status;
    // Builds the index files first, so the upgrade starts from a complete working set.
    data::RebuildIndexes(store, status, true);
    ASSERT_TRUE(store.OpenCUST6());
    ASSERT_EQ(d4appendBlank(store.data(TableId::CUST6)), 0);
    store.customer.cuno = 77;
    store.customer.last = QStringLiteral("Current customer");
    store.StoreCUST6();
    store.closeAll();
    // Bytes of every table and memo file before the upgrade, which the safety copy must match.
    std::map<std::string, std::string> before;
    for (auto &e : fs::directory_iterator(work))
        if (e.path().extension() == ".dbf" || e.path().extension() == ".dbt")
            before[e.path().filename().string()] = contents(e.path().string());

    // The old set in the working directory: the conversion starts at once, with no copies.
    for (const char *f : {"Inv6.dbf", "Inv6.dbt", "Cust5.dbf", "Cust5.dbt"})
        fs::copy_file(oldDir.file(f), fs::path(work) / f);
    data::UpgradeData(store, status, QString::fromStdString(work));
    // The first engine error names the write that failed: an invoice's remark, after some
    // invoices had been written.
    ASSERT_GE(prompts.shown.size(), 3);
    // shown[0] is the warning and shown[1] the safety copy message, so shown[2] is the first
    // engine error.
    EXPECT_TRUE(prompts.shown[2].contains(QLatin1String("cannot write memo file ") +
                                          QString::fromStdString(work) +
                                          QLatin1String("/INV7.dbt:")))
        << prompts.shown.join(QStringLiteral(" | ")).toStdString();
    // Some invoice progress past 40 must have been shown before the failure.
    EXPECT_GT(upgradeProgress(status).back(), 40);

    const QStringList folders = QDir(QString::fromStdString(work))
                                    .entryList({QStringLiteral("before-upgrade-*")}, QDir::Dirs);
    ASSERT_EQ(folders.size(), 1);
    const std::string folder = work + "/" + folders[0].toStdString();
    const QString failure = QStringLiteral("information: Unable to convert all data files\r\n"
                                           "Your data as they were before the upgrade are in ") +
                            QString::fromStdString(folder) +
                            QStringLiteral("\r\nTo get them back, choose File Maintenance, "
                                           "Restore, and that folder.");
    const long at = prompts.shown.indexOf(failure);
    ASSERT_GE(at, 0) << prompts.shown.join(QStringLiteral(" | ")).toStdString();
    // If the program would have ended, the failure message must come before that point.
    if (shownAtExit >= 0) {
        EXPECT_LT(at, shownAtExit) << "the user was told before the end";
    }
    for (const auto &[name, bytes] : before)
        EXPECT_EQ(contents(folder + "/" + name), bytes) << "safety copy of " << name;

    // Once there is room again, the next start-up rebuilds the index files that are missing;
    // then every table opens and every tag verifies, before any restore.
    fs::remove(prompts.filler);
    shownAtExit = -1;
    prompts.shown.clear();
    // Engine errors are shown again, so any error in the checks below appears in prompts.shown.
    store.setReportEngineErrors(true);
    data::RebuildIndexes(store, status, true);
    for (const data::TableDef &def : data::catalogue()) {
        EXPECT_TRUE(store.open(def.id)) << def.name;
        store.closeAll();
    }
    for (const data::RebuildStep &step : data::rebuildSteps()) {
        const Outcome r =
            run(QStringLiteral(XBTOOL_PATH),
                {QStringLiteral("verify"), QString::fromStdString(store.tablePath(step.table))});
        EXPECT_EQ(r.exitCode, 0) << data::tableDef(step.table).name << ": " << r.output;
    }
    EXPECT_TRUE(data::Restore(store, status, QString::fromStdString(folder)));
    const Rows c = readAll(store.tablePath(TableId::CUST6));
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(trim(c.rows[0].at("LAST")), "Current customer");
    // The restored INV7 must be empty, as the working set was before the upgrade.
    EXPECT_EQ(readAll(store.tablePath(TableId::INV7)).rows.size(), 0u);
    store.closeAll();
    // No engine error may end the program during recovery.
    EXPECT_EQ(shownAtExit, -1) << prompts.shown.join(QStringLiteral(" | ")).toStdString();
}

TEST(UpgradeFaults, FullDiskDuringAConversionLeavesEveryTableOpenableAndTheCopyRestorable)
{
    // 16 KB are left free after filling.
    fullDiskCase(16 * 1024);
}

// Each conversion compacts the emptied table's memo file; on a full disk the new memo file
// cannot even be started, and what was left of it must not replace the table's memos when the
// table is opened next.
TEST(UpgradeFaults, MemoCompactionThatCannotStartOnAFullDiskKeepsTheMemos)
{
    testsupport::TempDir point;
    Tmpfs disk(point.path());
    if (const int e = disk.mount(1 << 20))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(e);
    const std::string base = point.path() + "/NOTES";
    std::string error;
    // A two-field table with a memo, created on the 1 MB disk.
    ASSERT_TRUE(
        xbase::DbfFile::create(base + ".dbf", {{"N", 'N', 4, 0}, {"TEXT", 'M', 10, 0}}, &error))
        << error;
    ASSERT_TRUE(xbase::MemoFile::create(base + ".dbt", &error)) << error;
    // An engine of the test's own, with an exit hook that does nothing.
    CODE4 *c = code4initP();
    c->exitHook = [] {};
    code4autoOpen(c, 0);
    DATA4 *d = d4open(c, base.c_str());
    ASSERT_NE(d, nullptr);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(d4appendBlank(d), 0);
        f4assignInt(d4field(d, "N"), i);
        f4memoAssign(d4field(d, "TEXT"), ("memo " + std::to_string(i)).c_str());
    }
    // Closed so the memos are on disk before the disk is filled.
    ASSERT_EQ(d4close(d), 0);
    {
        std::ofstream out(point.path() + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), block.size()) && out.flush()) {
        }
    }
    d = d4open(c, base.c_str());
    ASSERT_NE(d, nullptr);
    // Compaction needs room for a new memo file, so on the full disk it must fail.
    EXPECT_LT(d4memoCompress(d), 0);
    d4close(d);
    // Clears the error code the failed compaction left in the engine before the table is opened
    // again.
    code4errorCode(c, 0);
    fs::remove(point.path() + "/filler");
    // Reopened once there is room; the five memos must read back in order.
    d = d4open(c, base.c_str());
    ASSERT_NE(d, nullptr) << code4errorText(c);
    int i = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
        EXPECT_EQ(std::string(f4memoStr(d4field(d, "TEXT"))), "memo " + std::to_string(++i));
    EXPECT_EQ(i, 5);
    code4initUndoP(c);
}

// A status sink that ends the process once the conversion has gone past `percent`, the way a
// power cut or a kill would: nothing after it runs.
class StopAt final : public core::StatusSink
{
public:
    explicit StopAt(int percent) : m_percent(percent) {}
    void showStatus(const QString &) override {}
    void showProgress(int percent) override
    {
        // _exit ends the process at once, without destructors or stream flushing, so none of the
        // upgrade's own cleanup runs.
        if (percent > m_percent) ::_exit(3);
    }

private:
    int m_percent;
};

TEST_F(UpgradeTest, StopInTheMiddleIsReportedAtTheNextStartWithTheSafetyCopy)
{
    writeSet(OldSet::Version1);
    putCurrentRecords();
    // The upgrade runs in a child process, so the stop ends only the child. The parent then plays
    // the next start.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::ScriptedPrompts answers;
        answers.answer(true);
        // The child has its own store and prompts that answer OK. An engine exit gives status 4, a
        // finished upgrade 0, and a stop by StopAt 3.
        data::DataStore other(QString::fromStdString(dir.path()), answers, [] { ::_exit(4); });
        other.startEngine();
        // Version 1's invoices run from 50 to 75, so 60 stops in the middle of that conversion.
        StopAt stop(60);
        data::UpgradeData(other, stop, old());
        ::_exit(0);
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus));
    ASSERT_EQ(WEXITSTATUS(wstatus), 3) << "the child was to stop in the invoice conversion";

    ASSERT_TRUE(markerExists());
    const QString folder = safetyFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Reports once and removes the marker, so a second call finds nothing to report.
    EXPECT_TRUE(data::ReportUnfinishedUpgrade(*store));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0],
              QStringLiteral("information: An upgrade of data was stopped before it finished: "
                             "the tables may be partly converted.\r\nYour data as they were "
                             "before the upgrade are in ") +
                  folder +
                  QStringLiteral("\r\nTo get them back, choose File Maintenance, Restore, and "
                                 "that folder."));
    EXPECT_FALSE(markerExists());
    EXPECT_FALSE(data::ReportUnfinishedUpgrade(*store));
    // The table being converted was left without index files, so the start-up rebuild makes
    // them from what it holds instead of keeping tags of the records of before.
    data::RebuildIndexes(*store, status, true);
    expectTagsVerify();
    // The safety copy gives back the records from before the upgrade.
    EXPECT_TRUE(data::Restore(*store, status, folder));
    EXPECT_TRUE(holdsCurrentRecords());
}

} // namespace
