/*
 * Writes a directory of old-format xbase tables (a .dbf per table plus a .dbt when a memo field
 * exists) filled with deterministic generated records, in one of three layouts chosen by OldSet.
 * writeOldSet picks the file names for the set and refuses to write if any of them already exists,
 * ignoring case. It then drives one Writer through a table call per file, passing either a layout
 * from the current catalogue or a fixed older layout, and a fill function. The fill functions
 * build awkward data on purpose: blank dates, last names too long for CUST6, missing or lowercased
 * product ids, blank or padded memos, negative amounts, and every seventh record marked deleted.
 */
#include "OldData.h"

#include "data/Catalogue.h"
#include "xbase/DbfFile.h"
#include "xbase/EngineApi.h"
#include "xbase/File.h"
#include "xbase/MemoFile.h"

#include <filesystem>

#include <cstdio>
#include <functional>
#include <vector>

namespace olddata {

namespace {

using data::TableId;

struct OldTable
{
    std::string file; // name with extension, as written
    std::vector<xbase::FieldInfo> fields;
};

// Copies each catalogue field's name, type, length and decimals, so a table written with this
// layout matches the current definition field for field.
std::vector<xbase::FieldInfo> currentLayout(TableId id)
{
    std::vector<xbase::FieldInfo> out;
    for (const data::FieldDef &f : data::tableDef(id).fields)
        out.push_back({f.name, f.type, f.length, f.decimals});
    return out;
}

// The old customers of versions 1 and 2. The fields stand in another order than in CUST6 and
// some are wider: the upgrade finds them by name and stores them through CUST6's widths.
const std::vector<xbase::FieldInfo> kCust5 = {
    {"CUNO", 'N', 6, 0},   {"LAST", 'C', 40, 0},  {"FIRST", 'C', 15, 0},    {"TITLE", 'C', 4, 0},
    {"ADDR1", 'C', 34, 0}, {"ADDR2", 'C', 34, 0}, {"ADDR3", 'C', 34, 0},    {"ADDR4", 'C', 19, 0},
    {"ZIP", 'C', 10, 0},   {"NGROUP", 'N', 2, 0}, {"COMMENTS", 'M', 10, 0}, {"NOTE", 'C', 34, 0},
    {"PHONE", 'C', 20, 0}, {"FAX", 'C', 20, 0},   {"EMAIL", 'C', 60, 0}};

// Corvale customers: TITLE and FIRST are narrower than in kCust5, and PHONE, FAX and EMAIL are
// absent, so fillCustomer must be called with version false for this layout.
const std::vector<xbase::FieldInfo> kCust2 = {
    {"CUNO", 'N', 6, 0},   {"NGROUP", 'N', 2, 0}, {"TITLE", 'C', 3, 0},     {"FIRST", 'C', 13, 0},
    {"LAST", 'C', 34, 0},  {"ADDR1", 'C', 34, 0}, {"ADDR2", 'C', 34, 0},    {"ADDR3", 'C', 34, 0},
    {"ADDR4", 'C', 19, 0}, {"ZIP", 'C', 10, 0},   {"COMMENTS", 'M', 10, 0}, {"NOTE", 'C', 34, 0}};

// DEPT goes right after IMEMO and DISCOUNT goes last; for example (true, false) gives nine fields:
// IVNO, CUNO, IDATE, IMEMO, DEPT, REM, SHIP, TAX, DUE.
std::vector<xbase::FieldInfo> invoiceLayout(bool dept, bool discount)
{
    std::vector<xbase::FieldInfo> f = {
        {"IVNO", 'N', 6, 0}, {"CUNO", 'N', 6, 0}, {"IDATE", 'D', 8, 0}, {"IMEMO", 'C', 30, 0}};
    if (dept) f.push_back({"DEPT", 'C', 20, 0});
    f.push_back({"REM", 'M', 10, 0});
    f.push_back({"SHIP", 'N', 12, 2});
    f.push_back({"TAX", 'N', 12, 2});
    f.push_back({"DUE", 'N', 12, 2});
    if (discount) f.push_back({"DISCOUNT", 'N', 6, 2});
    return f;
}

// Has no PDESC, which is why fillItem only writes that field when current is true.
const std::vector<xbase::FieldInfo> kItm4 = {
    {"IVNO", 'N', 6, 0}, {"PRID", 'C', 10, 0}, {"ICOMM", 'C', 27, 0}, {"QTY", 'N', 10, 2},
    {"UPR", 'N', 9, 2},  {"LTAX1", 'L', 1, 0}, {"LTAX2", 'L', 1, 0}};

const std::vector<xbase::FieldInfo> kProd4 = {
    {"PRID", 'C', 10, 0}, {"RCODE", 'C', 10, 0}, {"PDESC", 'C', 27, 0}, {"UPRICE", 'N', 9, 2},
    {"LTAX1", 'L', 1, 0}, {"LTAX2", 'L', 1, 0},  {"ICOMM", 'C', 27, 0}, {"PMEMO", 'M', 10, 0}};

// Both numbers are always passed, so a format with one conversion simply leaves b unused; results
// longer than 127 characters are cut off by snprintf.
std::string format(const char *fmt, long a, long b = 0)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// A date key i days after 2019-12-31, blank every ninth record.
std::string dateKey(int i)
{
    // Eight blanks fill the whole width of a D field; because i of 0 also lands here, the loop
    // below only ever starts with a positive day count.
    if (i % 9 == 0) return "        ";
    // Whole months are subtracted from d until it fits; for example 32 leaves 1 after January,
    // giving "20200201".
    int y = 2020, m = 1, d = i;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (;;) {
        // February loses a day in years not divisible by 4, so 2020 keeps 29 days and 2021 gets
        // 28.
        const int inMonth = days[m - 1] - ((m == 2 && y % 4 != 0) ? 1 : 0);
        if (d <= inMonth) break;
        d -= inMonth;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return format("%04ld", y) + format("%02ld", m) + format("%02ld", d);
}

std::string productId(int p)
{
    return format("P%03ld", p);
}

// The product the k-th item of invoice `inv` names.
std::string itemProduct(int inv, int k, int products)
{
    // Ids with n divisible by 11 match no product, for example invoice 11, item 0 gives "GONE33";
    // ids with n divisible by 5 are lowercased, so with 10 products n of 15 gives "p006". products
    // must be nonzero.
    const int n = inv * 3 + k;
    if (n % 11 == 0) return "GONE" + format("%ld", n % 100);
    std::string id = productId(1 + n % products);
    if (n % 5 == 0)
        for (char &c : id)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

std::string remark(int i)
{
    // A quarter of the invoices get no remark, so their memo stays unset; odd-numbered cases
    // exercise surrounding blanks and a trailing CRLF.
    if (i % 4 == 0) return {};
    if (i % 4 == 1)
        return "  Remark for invoice " + format("%ld", i) + ", with blanks around  \r\n ";
    return "Remark " + format("%ld", i) + "\r\nsecond line";
}

class Writer
{
public:
    // The error hook keeps only the first engine message, so later errors never overwrite the one
    // reported to the caller; the exit hook is replaced by one that does nothing.
    Writer(const std::string &directory, std::string *error) : m_dir(directory), m_error(error)
    {
        m_c = code4initP();
        code4autoOpen(m_c, 0);
        code4safety(m_c, 0);
        m_c->syncOnFlush = false;
        m_c->errorHook = [this](int, const std::string &text) {
            if (m_error->empty()) *m_error = text;
        };
        m_c->exitHook = [] {};
    }
    // Undoing the engine context here means every table must already be closed, which table
    // ensures on success.
    ~Writer() { code4initUndoP(m_c); }

    // Creates the table and fills it with `count` records from `fill` (given the 1-based
    // record number and the table's field handles, by name).
    bool table(const std::string &file, const std::vector<xbase::FieldInfo> &fields, int count,
               const std::function<void(int, const std::function<FIELD4 *(const char *)> &)> &fill)
    {
        // The base name drops the last four characters, taken to be ".dbf"; for example "Pur5.dbf"
        // gives "Pur5" and the memo file "Pur5.dbt".
        const std::string path = m_dir + "/" + file;
        const std::string base = path.substr(0, path.size() - 4);
        bool memo = false;
        for (const auto &f : fields)
            memo = memo || f.type == 'M';
        // The header and the memo file are created first, and only then is the table opened
        // through the engine, by its base name without extension.
        if (!xbase::DbfFile::create(path, fields, m_error)) return false;
        if (memo && !xbase::MemoFile::create(base + ".dbt", m_error)) return false;
        DATA4 *d = d4open(m_c, base.c_str());
        if (!d) return false;
        auto field = [d](const char *name) { return d4field(d, name); };
        for (int i = 1; i <= count; ++i) {
            // Each record is appended blank and then filled in place; fields the fill function
            // skips stay blank.
            if (d4appendBlank(d) != 0) return false;
            fill(i, field);
            // Records 7, 14, 21 and so on are marked deleted after they are filled, so deleted
            // records still hold full data.
            if (i % 7 == 0) d4delete(d);
        }
        // Success needs both a clean close and a non-negative engine error code, so an error
        // raised while filling still fails the table.
        const bool ok = d4close(d) == 0 && code4errorCode(m_c, 0) >= 0;
        return ok;
    }

private:
    std::string m_dir;
    std::string *m_error;
    CODE4 *m_c;
};

using FieldOf = std::function<FIELD4 *(const char *)>;

// When version is true, PHONE, FAX and EMAIL are also filled, and those fields exist only in
// kCust5.
void fillCustomer(int i, const FieldOf &f, bool version)
{
    f4assignLong(f("CUNO"), i);
    f4assignLong(f("NGROUP"), i % 4);
    f4assign(f("TITLE"), i % 2 ? "Ms" : "Mr");
    f4assign(f("FIRST"), format("First%ld", i).c_str());
    // Every third last name is longer than CUST6's last-name field.
    f4assign(f("LAST"), (i % 3 == 0 ? format("Longname-Longname-Longname-Long%03ld-end", i)
                                    : format("Last%03ld", i))
                            .c_str());
    f4assign(f("ADDR1"), format("%ld Oak Road", i).c_str());
    f4assign(f("ADDR2"), i % 2 ? "Suite 4" : "");
    f4assign(f("ADDR3"), "Springfield");
    f4assign(f("ADDR4"), "State");
    f4assign(f("ZIP"), format("%05ld", 10000 + i).c_str());
    // Customers 1, 4, 7 and so on get no comment memo.
    if (i % 3 != 1)
        f4memoAssign(f("COMMENTS"), format("Comment on customer %ld\r\nline two   ", i).c_str());
    f4assign(f("NOTE"), format("Note %ld", i).c_str());
    if (version) {
        f4assign(f("PHONE"), format("555-%04ld", i).c_str());
        // Even-numbered customers get an empty fax.
        f4assign(f("FAX"), i % 2 ? format("555-9%03ld", i).c_str() : "");
        f4assign(f("EMAIL"), format("c%ld@example.com", i).c_str());
    }
}

void fillInvoice(int i, const FieldOf &f, int customers, bool dept, bool discount)
{
    f4assignLong(f("IVNO"), 1000 + i);
    // The customer number stays within 1..customers, so each invoice names an existing customer;
    // customers must be nonzero.
    f4assignLong(f("CUNO"), 1 + i % customers);
    f4assign(f("IDATE"), dateKey(i).c_str());
    f4assign(f("IMEMO"), format("PO %ld", 500 + i).c_str());
    if (dept) f4assign(f("DEPT"), i % 2 ? "Sales" : "Service");
    const std::string rem = remark(i);
    if (!rem.empty()) f4memoAssign(f("REM"), rem.c_str());
    f4assignDouble(f("SHIP"), (i % 5) * 2.5);
    f4assignDouble(f("TAX"), i * 0.37);
    // Every third invoice comes out negative, for example i of 3 gives 30.75 - 1000 = -969.25.
    f4assignDouble(f("DUE"), i * 10.25 - (i % 3 == 0 ? 1000 : 0));
    if (discount) f4assignDouble(f("DISCOUNT"), (i % 4) * 2.5);
}

// When current is true it also fills LINVEN, REORDER and ONHAND, which kProd4 lacks.
void fillProduct(int i, const FieldOf &f, bool current)
{
    f4assign(f("PRID"), productId(i).c_str());
    f4assign(f("RCODE"), format("R%ld", i).c_str());
    f4assign(f("PDESC"), format("Product number %ld", i).c_str());
    f4assignDouble(f("UPRICE"), i * 1.5 + 0.99);
    f4assign(f("LTAX1"), i % 2 ? "T" : "F");
    f4assign(f("LTAX2"), i % 3 ? "F" : "T");
    f4assign(f("ICOMM"), format("Comment %ld", i).c_str());
    if (i % 2) f4memoAssign(f("PMEMO"), format(" Memo of product %ld ", i).c_str());
    if (current) {
        f4assign(f("LINVEN"), i % 2 ? "T" : "F");
        f4assignDouble(f("REORDER"), i);
        f4assignDouble(f("ONHAND"), i * 4);
    }
}

void fillItem(int r, const FieldOf &f, const OldDataSize &size, bool current)
{
    // r is 1-based and k is 0-based; with 3 items per invoice, r of 4 gives invoice 2, item 0,
    // stored as IVNO 1002 to match fillInvoice's numbering.
    const int inv = 1 + (r - 1) / size.itemsPerInvoice;
    const int k = (r - 1) % size.itemsPerInvoice;
    f4assignLong(f("IVNO"), 1000 + inv);
    f4assign(f("PRID"), itemProduct(inv, k, size.products).c_str());
    f4assign(f("ICOMM"), format("Item %ld of %ld", k + 1, inv).c_str());
    f4assignDouble(f("QTY"), 1 + (r % 6) * 0.5);
    f4assignDouble(f("UPR"), 3.25 + r % 17);
    f4assign(f("LTAX1"), r % 2 ? "T" : "F");
    f4assign(f("LTAX2"), r % 3 ? "F" : "T");
    if (current) f4assign(f("PDESC"), format("Desc of item %ld", r).c_str());
}

void fillGroup(int i, const FieldOf &f)
{
    f4assignLong(f("NGROUP"), i);
    f4assign(f("CGROUP"), format("Group %ld", i).c_str());
}

void fillLabel(int i, const FieldOf &f)
{
    f4assign(f("NAME"), format("Label stock %ld", i).c_str());
    f4assignDouble(f("WIDTH"), 2.625);
    f4assignDouble(f("HEIGHT"), 1.0 + i);
    f4assignLong(f("NACROSS"), 3);
}

void fillPayment(int i, const FieldOf &f)
{
    f4assignLong(f("IVNO"), 1000 + i);
    // The +3 offset moves the blank dates to payments 6, 15, 24 and so on.
    f4assign(f("PDATE"), dateKey(i + 3).c_str());
    f4assignDouble(f("PAMT"), i * 5.5);
}

void fillPurchase(int i, const FieldOf &f, int products)
{
    // With products * 2 purchases, purchases i and i + products name the same product, so each
    // product appears twice.
    f4assign(f("PURPROD"), productId(1 + i % products).c_str());
    f4assign(f("PURDATE"), dateKey(i).c_str());
    f4assignDouble(f("PURQTY"), i);
    f4assignDouble(f("PURCOST"), i * 2.25);
    f4assignLong(f("PURNO"), i);
}

} // namespace

bool writeOldSet(OldSet set, const std::string &directory, const OldDataSize &size,
                 std::string *error)
{
    // Clearing first lets the Writer's hook detect the first error by an empty string.
    error->clear();
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    const bool corvale = set == OldSet::Corvale;
    // Positions 1, 4 and 5 are the shared groups, labels and payment tables in both lists; the
    // later calls index them by position.
    const std::vector<std::string> names =
        corvale ? std::vector<std::string>{"cust2.dbf",  "Groups.dbf", "inv.dbf",  "itm4.dbf",
                                           "labels.dbf", "pmt.dbf",    "Prod4.dbf"}
                : std::vector<std::string>{
                      "Cust5.dbf", "Groups.dbf", set == OldSet::Version2 ? "Inv6.dbf" : "Inv5.dbf",
                      "Itm5.dbf",  "labels.dbf", "Pmt.dbf",
                      "Pur5.dbf",  "Prod5.dbf"};
    // The lookup ignores case, so an existing "CUST5.DBF" also blocks "Cust5.dbf", and nothing at
    // all is written when any name is taken.
    for (const std::string &n : names) {
        if (!xbase::fs::findNoCase(directory + "/" + n).empty()) {
            *error = directory + "/" + n + " exists already; nothing written";
            return false;
        }
    }
    Writer w(directory, error);
    // items covers every invoice, so fillItem's invoice numbers run from 1001 to 1000 + invoices.
    const int items = size.invoices * size.itemsPerInvoice;
    const int groups = 4, labels = 3;
    // The shared tables use current catalogue layouts and are written first; a failure returns at
    // once, leaving any tables already written in place.
    bool ok = w.table(names[1], currentLayout(TableId::GROUPS), groups, fillGroup) &&
              w.table(names[4], currentLayout(TableId::LABELS), labels, fillLabel) &&
              w.table(names[5], currentLayout(TableId::PMT), size.invoices / 2, fillPayment);
    if (!ok) return false;
    // Corvale uses the narrow customer layout, invoices without DEPT or DISCOUNT, kItm4 and
    // kProd4, and writes no purchase table.
    if (corvale) {
        return w.table("cust2.dbf", kCust2, size.customers,
                       [](int i, const FieldOf &f) { fillCustomer(i, f, false); }) &&
               w.table("inv.dbf", invoiceLayout(false, false), size.invoices,
                       [&](int i, const FieldOf &f) {
                           fillInvoice(i, f, size.customers, false, false);
                       }) &&
               w.table("itm4.dbf", kItm4, items,
                       [&](int r, const FieldOf &f) { fillItem(r, f, size, false); }) &&
               w.table("Prod4.dbf", kProd4, size.products,
                       [](int i, const FieldOf &f) { fillProduct(i, f, false); });
    }
    // Only Version2 writes its invoices to "Inv6.dbf" with a DISCOUNT field; any other set uses
    // "Inv5.dbf" without it.
    const bool v2 = set == OldSet::Version2;
    return w.table("Cust5.dbf", kCust5, size.customers,
                   [](int i, const FieldOf &f) { fillCustomer(i, f, true); }) &&
           w.table(names[2], invoiceLayout(true, v2), size.invoices,
                   [&](int i, const FieldOf &f) { fillInvoice(i, f, size.customers, true, v2); }) &&
           w.table("Itm5.dbf", currentLayout(TableId::ITM5), items,
                   [&](int r, const FieldOf &f) { fillItem(r, f, size, true); }) &&
           w.table("Prod5.dbf", currentLayout(TableId::Prod5), size.products,
                   [](int i, const FieldOf &f) { fillProduct(i, f, true); }) &&
           w.table("Pur5.dbf", currentLayout(TableId::Pur5), size.products * 2,
                   [&](int i, const FieldOf &f) { fillPurchase(i, f, size.products); });
}

} // namespace olddata
