/*
 * Describes the three old file sets the upgrade can read, each built once as a function-local
 * static and returned by reference. A set gives the warning, the files that must be present, the
 * files copied unchanged with the percentage shown after each, and whether those copies are
 * skipped in place. It also lists its conversions in running order, the percentage shown at the
 * end (0 shows none) and whether item descriptions are filled from products afterwards. Each
 * conversion lists its old fields in the order its read function indexes them.
 */
#include "UpgradeSets.h"

#include "DataStore.h"
#include "FieldValues.h"

namespace data {

namespace {

using Fields = std::vector<FIELD4 *>;

// Only the corvale set uses this as its whole warning; the other two sets put a title line before
// the same text.
constexpr const char *kOverwritten = "Warning: All previously entered data will be overwritten";

// The customer fields of versions 1 and 2, the same table in both.
const std::vector<const char *> kCust5Fields = {"cuno",     "ngroup", "title", "first", "last",
                                                "addr1",    "addr2",  "addr3", "addr4", "zip",
                                                "comments", "note",   "phone", "fax",   "email"};

// Indexes follow kCust5Fields, where f[10] is the memo field comments, so adding or moving a name
// there means shifting every index after it.
void readCust5(DataStore &s, const Fields &f)
{
    CustomerBuffer &c = s.customer;
    c.cuno = getInt(f[0]);
    c.ngroup = getInt(f[1]);
    c.title = getText(f[2]);
    c.first = getText(f[3]);
    c.last = getText(f[4]);
    c.addr1 = getText(f[5]);
    c.addr2 = getText(f[6]);
    c.addr3 = getText(f[7]);
    c.addr4 = getText(f[8]);
    c.zip = getText(f[9]);
    c.comments = getMemo(f[10]);
    c.note = getText(f[11]);
    c.phone = getText(f[12]);
    c.fax = getText(f[13]);
    c.email = getText(f[14]);
}

// Indexes follow the Cust2 field list in corvaleSet, which lacks phone, fax and email; those keep
// what that conversion's first function cleared.
void readCust2(DataStore &s, const Fields &f)
{
    CustomerBuffer &c = s.customer;
    c.cuno = getInt(f[0]);
    c.ngroup = getInt(f[1]);
    c.title = getText(f[2]);
    c.first = getText(f[3]);
    c.last = getText(f[4]);
    c.addr1 = getText(f[5]);
    c.addr2 = getText(f[6]);
    c.addr3 = getText(f[7]);
    c.addr4 = getText(f[8]);
    c.zip = getText(f[9]);
    c.comments = getMemo(f[10]);
    c.note = getText(f[11]);
}

// The invoice fields every old invoice table has, in this order; the ship-to customer is the
// bill-to customer.
void readInvoiceCommon(DataStore &s, const Fields &f)
{
    InvoiceBuffer &i = s.invoice;
    i.IvNo = getInt(f[0]);
    i.CuNo = getInt(f[1]);
    i.IDate = getDate(f[2]);
    i.IMemo = getText(f[3]);
    i.ShipTo = i.CuNo;
}

// Cust5 to CUST6, the same in versions 1 and 2 but for its progress and status texts.
Conversion cust5ToCust6(int base, int span, bool counted)
{
    // The first flag lets convertTable compress CUST6's memo file after emptying it. `counted`
    // makes it show Writing Customer Record n for each record, which only version 2 asks for.
    return {"Cust5", TableId::CUST6, kCust5Fields, [](DataStore &) {}, readCust5, base,
            span,    true,           counted};
}

} // namespace

const FileSet &version2Set()
{
    // Copies show 20 to 50, then inv6 runs from 40 to 70 and customers from 70 to 100. For
    // example, record 100 of 200 invoices shows 40 + 30 * 100 / 200 = 55. progressAtEnd is 0, so
    // runSet shows nothing more.
    static const FileSet set{
        "Convert/Upgrade data from Quillory version 2.xx\r\n"
        "Warning: All previously entered data will be overwritten",
        {"cust5.dbf", "Groups.dbf", "inv6.dbf", "itm5.dbf", "labels.dbf", "pmt.dbf", "pur5.dbf",
         "Prod5.dbf"},
        {{"Groups.dbf", 20},
         {"Itm5.dbf", 25},
         {"labels.dbf", 30},
         {"Pmt.dbf", 35},
         {"Prod5.dbf", 40},
         {"Prod5.dbt", 45},
         {"Pur5.dbf", 50}},
        true,
        {{"inv6",
          TableId::INV7,
          {"IvNo", "CuNo", "IDate", "IMemo", "Dept", "REM", "Ship", "Tax", "Due", "Discount"},
          [](DataStore &) {},
          [](DataStore &s, const Fields &f) {
              // Discount is read only here; version 1 and corvale invoices lack it and set it to 0
              // before their first record.
              readInvoiceCommon(s, f);
              InvoiceBuffer &i = s.invoice;
              i.Dept = getText(f[4]);
              i.REM = getMemo(f[5]).trimmed();
              i.Ship = getDouble(f[6]);
              i.Tax = getDouble(f[7]);
              i.Due = getDouble(f[8]);
              i.Discount = getDouble(f[9]);
          },
          40,
          30,
          true,
          false},
         cust5ToCust6(70, 30, true)},
        0,
        false};
    return set;
}

const FileSet &version1Set()
{
    // Unlike version 2, the customer files are copied as well as converted, and 100 is shown once
    // the conversions end.
    static const FileSet set{
        "Convert/Upgrade data from Quillory version 1.xx\r\n"
        "Warning: All previously entered data will be overwritten",
        {"cust5.dbf", "Groups.dbf", "inv5.dbf", "itm5.dbf", "labels.dbf", "pmt.dbf", "pur5.dbf",
         "Prod5.dbf"},
        {{"Cust5.dbf", 10},
         {"Cust5.dbt", 15},
         {"Groups.dbf", 20},
         {"Itm5.dbf", 25},
         {"labels.dbf", 30},
         {"Pmt.dbf", 35},
         {"Prod5.dbf", 40},
         {"Prod5.dbt", 45},
         {"Pur5.dbf", 50}},
        true,
        {{"inv5",
          TableId::INV7,
          {"IvNo", "CuNo", "IDate", "IMemo", "Dept", "REM", "Ship", "Tax", "Due"},
          [](DataStore &s) { s.invoice.Discount = 0; },
          [](DataStore &s, const Fields &f) {
              // setUnread runs once before the loop and the buffer is reused for every record, so
              // the Discount of 0 it set holds for all invoices, since nothing here writes it.
              readInvoiceCommon(s, f);
              InvoiceBuffer &i = s.invoice;
              i.Dept = getText(f[4]);
              i.REM = getMemo(f[5]).trimmed();
              i.Ship = getDouble(f[6]);
              i.Tax = getDouble(f[7]);
              i.Due = getDouble(f[8]);
          },
          50,
          25,
          true,
          false},
         cust5ToCust6(75, 25, false)},
        100,
        false};
    return set;
}

const FileSet &corvaleSet()
{
    static const FileSet set{
        kOverwritten,
        {"cust2.dbf", "Groups.dbf", "inv.dbf", "itm4.dbf", "labels.dbf", "pmt.dbf", "Prod4.dbf"},
        {{"groups.dbf", 10}, {"labels.dbf", 15}, {"Pmt.dbf", 20}, {"Prod4.dbf", 25}},
        false,
        {{"prod4",
          TableId::Prod5,
          {"Prid", "RCode", "PDesc", "UPrice", "LTax1", "LTax2", "IComm", "PMemo"},
          [](DataStore &s) {
              // These products have no inventory fields; the values set here stay for every
              // record, as only the read function runs per record.
              s.product.lInven = false;
              s.product.REORDER = 0;
              s.product.ONHAND = 0;
          },
          [](DataStore &s, const Fields &f) {
              ProductBuffer &p = s.product;
              p.PrID = getText(f[0]);
              p.RCode = getText(f[1]);
              p.PDesc = getText(f[2]);
              p.UPrice = getDouble(f[3]);
              p.LTax1 = getBool(f[4]);
              p.LTax2 = getBool(f[5]);
              p.IComm = getText(f[6]);
              p.PMemo = getMemo(f[7]);
          },
          20,
          5,
          true,
          false},
         {"Cust2",
          TableId::CUST6,
          {"CuNo", "NGroup", "Title", "First", "Last", "Addr1", "Addr2", "Addr3", "Addr4", "Zip",
           "Comments", "Note"},
          [](DataStore &s) {
              s.customer.phone.clear();
              s.customer.fax.clear();
              s.customer.email.clear();
          },
          readCust2,
          25,
          25,
          true,
          false},
         {"inv",
          TableId::INV7,
          {"IvNo", "CuNo", "IDate", "IMemo", "REM", "Ship", "Tax", "Due"},
          [](DataStore &s) {
              // Dept and Discount are absent from inv, which is why REM sits at f[4] in the read
              // function below.
              s.invoice.Dept.clear();
              s.invoice.Discount = 0;
          },
          [](DataStore &s, const Fields &f) {
              readInvoiceCommon(s, f);
              InvoiceBuffer &i = s.invoice;
              i.REM = getMemo(f[4]).trimmed();
              i.Ship = getDouble(f[5]);
              i.Tax = getDouble(f[6]);
              i.Due = getDouble(f[7]);
          },
          50,
          25,
          true,
          false},
         {"itm4",
          TableId::ITM5,
          {"IvNo", "Prid", "IComm", "Qty", "UPR", "LTax1", "LTax2"},
          [](DataStore &s) { s.item.PDesc.clear(); },
          [](DataStore &s, const Fields &f) {
              // The invoice number goes to itemOwners, not to the item buffer. PDesc, cleared
              // beforehand, is filled after the rebuild from the product with the same PrID,
              // because this set transfers descriptions.
              s.itemOwners.IvNo = getInt(f[0]);
              ItemBuffer &i = s.item;
              i.PrID = getText(f[1]);
              i.IComm = getText(f[2]);
              i.Qty = getDouble(f[3]);
              i.UPR = getDouble(f[4]);
              i.LTax1 = getBool(f[5]);
              i.LTax2 = getBool(f[6]);
          },
          75,
          25,
          false,
          false}},
        0,
        true};
    return set;
}

} // namespace data
