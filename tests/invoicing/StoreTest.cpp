// Invoices and estimates through the model on real tables: what each store and delete leaves
// in INV7, ITM5, PMT, Est and EstItm, that Prod5 is never touched, what a refused append
// leaves (a table file made read-only by a bind mount), and a long random run against an
// in-memory model with every tag verified by xbtool afterwards.

#include "data/DataFixture.h"
#include "masters/MasterRecords.h"

#include "core/Dates.h"
#include "core/Keys.h"
#include "invoicing/Arithmetic.h"
#include "invoicing/DocumentSave.h"
#include "invoicing/EstimateStore.h"
#include "invoicing/InvoiceStore.h"
#include "xbase/File.h"

#include <QDate>
#include <QFile>

#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <map>
#include <random>

namespace {

using data::TableId;
using namespace invoicing;

struct StoredItem
{
    int owner;
    QString id;
    double qty;
    bool operator==(const StoredItem &o) const
    {
        return owner == o.owner && id == o.id && qty == o.qty;
    }
};

class StoreTest : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        store->locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
        openAll();
        d4appendBlank(store->data(TableId::CUST6));
        // The customer record is cleared before its fields are set, so nothing left from an
        // earlier load reaches StoreCUST6; only number, name, one address line, e-mail and note
        // are filled.
        store->customer = {};
        store->customer.cuno = 7;
        store->customer.last = QStringLiteral("Marsh");
        store->customer.addr2 = QStringLiteral("4 Quay Street");
        store->customer.email = QStringLiteral("ann@example.org");
        store->customer.note = QStringLiteral("old note");
        store->StoreCUST6();
        // These fields are set after addProduct and stored with StoreProd5, so BOLT carries the
        // licence code and memo that loaded items later show as kLicenceCode "LIC-9" and
        // kPrintedText "Keep dry".
        testsupport::addProduct(*store, QStringLiteral("BOLT"), 1.25);
        store->product.RCode = QStringLiteral("LIC-9");
        store->product.PMemo = QStringLiteral("Keep dry");
        store->StoreProd5();
        // A second product whose id begins with BOLT, so lookups by product id always face two ids
        // sharing that prefix.
        testsupport::addProduct(*store, QStringLiteral("BOLTS"), 2);
        // Flushed so the CUST6 and Prod5 files on disk are complete before any test takes
        // prodBytes() as the reference that later stores must leave unchanged.
        for (TableId t : {TableId::CUST6, TableId::Prod5}) d4flush(store->data(t));
    }
    // ASSERT_TRUE in a void helper returns only from this helper, not from the calling test, which
    // then carries on with whatever tables did open.
    void openAll()
    {
        ASSERT_TRUE(store->OpenCUST6() && store->OpenINV7() && store->OpenITM5() &&
                    store->OpenPMT() && store->OpenProd5() && store->OpenEst() &&
                    store->OpenEstItm());
    }
    // Raw bytes of Prod5.dbf; comparing them before and after a store shows that no write of any
    // kind reached the products table.
    QByteArray prodBytes() const
    {
        QFile f(QString::fromStdString(file("Prod5.dbf")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    static ItemRow item(const QString &id, double qty, double price = 1.25)
    {
        const core::Locale l = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
        ItemRow r;
        r[kProductId] = id;
        r[kQuantity] = l.formatNumber(qty, 9, 2);
        r[kUnitPrice] = l.formatNumber(price, 8, 2);
        r[kLine1Flag] = QStringLiteral("t");
        r[kLine2Flag] = QStringLiteral("f");
        r[kDescription] = QStringLiteral("Item %1").arg(qty);
        return r;
    }
    // Customer 7 bills and ships to itself. Item i has quantity i+1; payment i has amount 10+i
    // formatted 10 wide, so payment 0 reads "     10.00".
    CurrentInvoice invoiceWith(int number, int items, int payments = 0)
    {
        CurrentInvoice inv;
        inv.header.IvNo = number;
        inv.header.CuNo = 7;
        inv.header.ShipTo = 7;
        inv.header.IDate = core::dayFromDate(QDate(2024, 3, 15));
        for (int i = 0; i < items; ++i) inv.items.push_back(item(QStringLiteral("BOLT"), i + 1));
        for (int i = 0; i < payments; ++i)
            inv.payments.push_back({QStringLiteral("3/%1/24").arg(i + 1),
                                    store->locale.formatNumber(10 + i, 10, 2)});
        return inv;
    }
    // Store and finish together, returning the outcome's ok flag; FinishInvoiceStore runs even
    // after a failed store. Tests that must see the tables between the two steps, before any pack,
    // call them separately.
    bool storeInvoice(CurrentInvoice &inv)
    {
        const StoreOutcome o = StoreInvoice(*store, inv);
        FinishInvoiceStore(*store, o);
        return o.ok;
    }
    // Every record of a child table in record order, owner number and the row's identity;
    // records marked deleted are counted apart.
    std::vector<StoredItem> items(TableId table, int *deleted = nullptr)
    {
        std::vector<StoredItem> out;
        DATA4 *d = store->data(table);
        if (deleted) *deleted = 0;
        // Records are walked by record number, not through a tag, so the result is physical order;
        // the loop runs up to d4recCountDo, which therefore includes records marked deleted, and
        // those are skipped and counted apart.
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            if (d4deleted(d)) {
                if (deleted) ++*deleted;
                continue;
            }
            // Each table has its own loader into store->payment or store->item. Any table other
            // than PMT and ITM5 is read as EstItm, and the owner then comes from itemOwners.EstNo.
            if (table == TableId::PMT) {
                store->LoadPMT();
                out.push_back({store->payment.IvNo, {}, store->payment.PAmt});
            } else if (table == TableId::ITM5) {
                store->LoadITM5();
                out.push_back({store->itemOwners.IvNo, store->item.PrID.trimmed(), store->item.Qty});
            } else {
                store->LoadEstItm();
                out.push_back({store->itemOwners.EstNo, store->item.PrID.trimmed(), store->item.Qty});
            }
        }
        return out;
    }
    // std::system hands back the tool's exit status, so 0 means xbtool's verify found nothing; its
    // output is thrown away.
    int verify(const char *table)
    {
        const std::string cmd = std::string(XBTOOL) + " verify " + file(table) + " > /dev/null";
        return std::system(cmd.c_str());
    }
};

TEST_F(StoreTest, NumbersFollowTheLastInvoice)
{
    // With INV7 and Est empty, both numbers start at 1.
    EXPECT_EQ(NextInvoiceNumber(*store), 1);
    EXPECT_EQ(NextEstimateNumber(*store), 1);
    CurrentInvoice inv = invoiceWith(57, 0);
    ASSERT_TRUE(storeInvoice(inv));
    CurrentInvoice low = invoiceWith(9, 0);
    // Invoice 9 comes after 57 in record order, yet the next number is 58: it follows the highest
    // number, not the last record.
    ASSERT_TRUE(storeInvoice(low));
    // Number order, not record order.
    EXPECT_EQ(NextInvoiceNumber(*store), 58);
    EXPECT_EQ(NextEstimateNumber(*store), 1);  // estimates are numbered apart
}

TEST_F(StoreTest, LoadFillsTheWholeInvoice)
{
    CurrentInvoice inv = invoiceWith(42, 2, 1);
    // Not in Prod5, though BOLT starts with it.
    inv.items[1][kProductId] = QStringLiteral("BOL");
    inv.items[0][kSecondLine] = QStringLiteral("second line");
    // Invoice remarks come back trimmed; estimate remarks keep their trailing spaces.
    inv.header.REM = QStringLiteral("remarks   ");
    ASSERT_TRUE(storeInvoice(inv));

    CurrentInvoice loaded;
    ASSERT_TRUE(LoadInvoice(*store, loaded, inv.record));
    EXPECT_EQ(loaded.header.IvNo, 42);
    EXPECT_EQ(loaded.header.REM, QStringLiteral("remarks"));
    ASSERT_EQ(loaded.items.size(), 2u);
    EXPECT_EQ(loaded.items[0][kProductId].trimmed(), QStringLiteral("BOLT"));
    EXPECT_EQ(loaded.items[0][kQuantity], QStringLiteral("     1.00"));
    EXPECT_EQ(loaded.items[0][kUnitPrice], QStringLiteral("    1.25"));
    EXPECT_EQ(loaded.items[0][kSecondLine], QStringLiteral("second line"));
    EXPECT_EQ(loaded.items[0][kLicenceCode], QStringLiteral("LIC-9"));
    EXPECT_EQ(loaded.items[0][kPrintedText], QStringLiteral("Keep dry"));
    EXPECT_EQ(loaded.items[1][kLicenceCode], QString());
    ASSERT_EQ(loaded.payments.size(), 1u);
    EXPECT_EQ(loaded.payments[0].date, QStringLiteral("3/1/24"));
    EXPECT_EQ(loaded.payments[0].amount, QStringLiteral("     10.00"));
    EXPECT_EQ(loaded.billToEmail, QStringLiteral("ann@example.org"));
    // Bill-to and ship-to match because ShipTo equals CuNo, both 7.
    EXPECT_EQ(loaded.billTo, loaded.shipTo);
    EXPECT_TRUE(loaded.billTo.join(QLatin1Char('|')).contains(QStringLiteral("4 Quay Street")));

    // A ship-to customer missing from CUST6 leaves one empty line.
    loaded.header.ShipTo = 99;
    // The loaded invoice keeps inv.record, so this store overwrites the same header rather than
    // adding one.
    ASSERT_TRUE(storeInvoice(loaded));
    ASSERT_TRUE(LoadInvoice(*store, loaded, inv.record));
    EXPECT_EQ(loaded.shipTo, EmptyAddress());
}

TEST_F(StoreTest, DefaultShipToFollowsOnlyTheFirstBillTo)
{
    CurrentInvoice inv;
    // With no customer and no bill-to lines, ShipTo stays 0.
    ApplyDefaultShipTo(inv);
    EXPECT_EQ(inv.header.ShipTo, 0);
    inv.header.CuNo = 7;
    inv.billTo = {QStringLiteral("Ann Marsh")};
    ApplyDefaultShipTo(inv);
    EXPECT_EQ(inv.header.ShipTo, 7);
    EXPECT_EQ(inv.shipTo, inv.billTo);
    inv.header.CuNo = 8;
    inv.billTo = {QStringLiteral("Bob Dale")};
    // Ship-to is already 7, so a new bill-to customer leaves both its number and its lines as they
    // were.
    ApplyDefaultShipTo(inv);
    EXPECT_EQ(inv.header.ShipTo, 7);
    EXPECT_EQ(inv.shipTo, QStringList{QStringLiteral("Ann Marsh")});
}

// Rows of invoice 2 between neighbours 1 and 3, whose records must come through untouched.
TEST_F(StoreTest, RecordSynchronisationOverwritesAppendsAndDeletes)
{
    // `before` and `after` count invoice 2's items and also its payments. deletedBeforePack is
    // before minus after when shrinking and 0 when growing: the ITM5 records that sit marked
    // deleted between store and finish.
    struct Case
    {
        const char *name;
        int before, after;
        int deletedBeforePack;  // none must be left behind after the store
    };
    const Case cases[] = {
        {"five to three", 5, 3, 2},
        {"three to five", 3, 5, 0},
        {"five to none", 5, 0, 5},
        {"none to two", 0, 2, 0},
    };
    for (const Case &c : cases) {
        // Emptying the three tables gives each case records numbered from 1; CUST6 and Prod5 keep
        // their contents.
        for (TableId t : {TableId::INV7, TableId::ITM5, TableId::PMT})
            d4zap(store->data(t), 1, 1000000);
        CurrentInvoice first = invoiceWith(1, 2, 1), inv = invoiceWith(2, c.before, c.before),
                       last = invoiceWith(3, 2, 1);
        ASSERT_TRUE(storeInvoice(first) && storeInvoice(inv) && storeInvoice(last));
        const QByteArray products = prodBytes();
        // Record count with 2 + before + 2 items, used below for the growing cases.
        const long itemsBefore = d4recCountDo(store->data(TableId::ITM5));

        // resize cuts to `after` rows or pads with NUT rows of quantity 9. NUT is not in Prod5, so
        // the padded rows never touch it.
        inv.items.resize(size_t(c.after), item(QStringLiteral("NUT"), 9));
        inv.payments.resize(size_t(c.after), PaymentRow{QStringLiteral("4/1/24"),
                                                        QStringLiteral("9.00")});
        // The outcome is read before FinishInvoiceStore: surplus rows are already marked deleted,
        // and packItems and packPayments ask for a pack exactly when some were.
        const StoreOutcome o = StoreInvoice(*store, inv);
        ASSERT_TRUE(o.ok) << c.name;
        int marked = 0;
        items(TableId::ITM5, &marked);
        EXPECT_EQ(marked, c.deletedBeforePack) << c.name;
        EXPECT_EQ(o.packItems, c.deletedBeforePack > 0) << c.name;
        EXPECT_EQ(o.packPayments, c.deletedBeforePack > 0) << c.name;
        FinishInvoiceStore(*store, o);

        // Expected physical order: invoice 1's two rows, invoice 2's first min(before, after) rows
        // in their old records, invoice 3's two rows, then invoice 2's extra rows appended. For
        // "three to five" the owners read 1,1,2,2,2,3,3,2,2.
        std::vector<StoredItem> expected;
        for (const CurrentInvoice *i : {&first, &last})
            for (const ItemRow &r : i->items)
                expected.push_back({i->header.IvNo, r[kProductId], r[kQuantity].toDouble()});
        // Overwritten rows keep their records; appended ones come at the end.
        std::vector<StoredItem> mine;
        for (const ItemRow &r : inv.items)
            mine.push_back({2, r[kProductId], r[kQuantity].toDouble()});
        const size_t kept = size_t(std::min(c.before, c.after));
        expected.insert(expected.begin() + 2, mine.begin(), mine.begin() + long(kept));
        expected.insert(expected.end(), mine.begin() + long(kept), mine.end());
        EXPECT_EQ(items(TableId::ITM5, &marked), expected) << c.name;
        EXPECT_EQ(marked, 0) << c.name;
        // Growing needs no pack, so the count rises by after minus before; shrinking packs, so
        // only the expected rows remain. Five to three gives 2+3+2 = 7 records.
        EXPECT_EQ(d4recCountDo(store->data(TableId::ITM5)),
                  c.after > c.before ? itemsBefore + c.after - c.before : long(expected.size()))
            << c.name;
        // One payment each for invoices 1 and 3, plus invoice 2's `after` payments.
        EXPECT_EQ(items(TableId::PMT, &marked).size(), size_t(2 + c.after)) << c.name;
        EXPECT_EQ(marked, 0) << c.name;
        EXPECT_EQ(prodBytes(), products) << c.name;

        CurrentInvoice loaded;
        ASSERT_TRUE(LoadInvoice(*store, loaded, inv.record));
        ASSERT_EQ(loaded.items.size(), size_t(c.after)) << c.name;
        for (int i = 0; i < c.after; ++i)
            EXPECT_EQ(loaded.items[size_t(i)][kQuantity], inv.items[size_t(i)][kQuantity]);
    }
}

TEST_F(StoreTest, DeleteRemovesTheInvoiceWithItsRowsAndPacks)
{
    CurrentInvoice a = invoiceWith(1, 2, 1), b = invoiceWith(2, 3, 2);
    ASSERT_TRUE(storeInvoice(a) && storeInvoice(b));
    const QByteArray products = prodBytes();
    CurrentInvoice never = invoiceWith(3, 1);
    // An invoice never stored removes nothing, yet the call still names b.record; deleting b then
    // names a.record, and deleting the last invoice returns 0.
    EXPECT_EQ(DeleteInvoice(*store, never), b.record);  // never stored: nothing removed
    EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), 2);

    EXPECT_EQ(DeleteInvoice(*store, b), a.record);
    EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), 1);
    // Counts fall at once because d4recCountDo includes deleted-marked records; the removed rows
    // are therefore packed away, not just marked.
    EXPECT_EQ(d4recCountDo(store->data(TableId::ITM5)), 2);
    EXPECT_EQ(d4recCountDo(store->data(TableId::PMT)), 1);
    EXPECT_EQ(items(TableId::ITM5)[0].owner, 1);
    EXPECT_EQ(DeleteInvoice(*store, a), 0);
    EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), 0);
    EXPECT_EQ(d4recCountDo(store->data(TableId::ITM5)), 0);
    EXPECT_EQ(prodBytes(), products);
}

TEST_F(StoreTest, CustomerNoteTouchesOnlyTheNote)
{
    // The note is trimmed and it is the only field written; customer 99 does not exist and no
    // record is added for it.
    StoreCustomerNote(*store, 7, QStringLiteral("  call first  "));
    StoreCustomerNote(*store, 99, QStringLiteral("nobody"));
    ASSERT_TRUE(FindCustomer(*store, 7));
    EXPECT_EQ(store->customer.note.trimmed(), QStringLiteral("call first"));
    EXPECT_EQ(store->customer.email.trimmed(), QStringLiteral("ann@example.org"));
    EXPECT_EQ(d4recCountDo(store->data(TableId::CUST6)), 1);
}

TEST_F(StoreTest, EstimatesStoreAndDeleteLikeInvoices)
{
    CurrentEstimate e;
    StartNewEstimate(*store, e, core::dayFromDate(QDate(2024, 5, 1)));
    e.header.CuNo = 7;
    e.header.REM = QStringLiteral("quoted  ");
    for (int i = 0; i < 5; ++i) e.items.push_back(item(QStringLiteral("BOLT"), i + 1));
    ASSERT_TRUE(StoreEstimate(*store, e));
    // An invoice with the same number as the estimate, so deleting the estimate must tell its
    // EstItm rows apart from ITM5 rows with a matching number.
    CurrentInvoice sameNumber = invoiceWith(e.header.EstNo, 1);
    ASSERT_TRUE(storeInvoice(sameNumber));

    e.items.resize(3);
    // Shrinking from 5 to 3 leaves no deleted marks in EstItm, although no separate finish step
    // runs for estimates.
    ASSERT_TRUE(StoreEstimate(*store, e));
    int marked = 0;
    EXPECT_EQ(items(TableId::EstItm, &marked).size(), 3u);
    EXPECT_EQ(marked, 0);
    CurrentEstimate loaded;
    ASSERT_TRUE(LoadEstimate(*store, loaded, e.record));
    EXPECT_EQ(loaded.items.size(), 3u);
    EXPECT_EQ(loaded.header.REM, QStringLiteral("quoted  "));
    EXPECT_EQ(loaded.items[0][kLicenceCode], QStringLiteral("LIC-9"));
    EXPECT_EQ(loaded.billToEmail, QStringLiteral("ann@example.org"));

    // The only estimate goes; the invoice with the same number stays.
    EXPECT_EQ(DeleteEstimate(*store, loaded), 0);
    EXPECT_EQ(d4recCountDo(store->data(TableId::Est)), 0);
    EXPECT_EQ(d4recCountDo(store->data(TableId::EstItm)), 0);
    EXPECT_EQ(d4recCountDo(store->data(TableId::ITM5)), 1);
}

// Save numbers a new invoice: the next number, or the start number asked for when INV7 is
// empty; only a whole number from 1 to 999999 counts as an answer.
TEST_F(StoreTest, SaveNumbersNewInvoicesAndAsksForTheFirst)
{
    // Answers to the first-number question. Text that is not a whole number, a cancelled prompt,
    // 0, a negative number or one above 999999 all fall back to 1; " 42 " counts, so the answer is
    // trimmed first.
    struct Case
    {
        const char *answer;  // nullptr: the prompt is cancelled
        int number;
    };
    const Case cases[] = {{"1000", 1000}, {" 42 ", 42}, {"abc", 1},     {nullptr, 1},
                          {"0", 1},       {"-5", 1},   {"1000000", 1}, {"999999", 999999}};
    for (const Case &c : cases) {
        // INV7 is emptied for every case, so each save asks the first-number question again.
        for (TableId t : {TableId::INV7, TableId::ITM5, TableId::PMT})
            d4zap(store->data(t), 1, 1000000);
        prompts.clear();
        if (c.answer) prompts.answerText(QString::fromLatin1(c.answer));
        CurrentInvoice inv = invoiceWith(0, 1);
        ASSERT_TRUE(SaveInvoice(*store, inv)) << c.answer;
        EXPECT_EQ(inv.header.IvNo, c.number) << c.answer;
        EXPECT_EQ(prompts.shown(), QStringList{QStringLiteral("text: ") + kFirstInvoiceQuestion});
        EXPECT_EQ(prompts.textPrompts(), QStringList{QStringLiteral("FIRST INVOICE: 1")});
    }
    // The next one is numbered on, without a question, unless the numbers have run out.
    prompts.clear();
    CurrentInvoice last = invoiceWith(0, 0);
    // After the loop INV7 holds 999999, so no next number exists: SaveInvoice refuses, shows the
    // message, stores nothing and leaves last.record at 0.
    EXPECT_FALSE(SaveInvoice(*store, last));
    EXPECT_EQ(prompts.shown(),
              QStringList{QStringLiteral("information: Invoice numbers end at 999999: no number "
                                         "is left for this invoice, and nothing was stored.")});
    EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), 1);
    EXPECT_EQ(last.record, 0);
    d4zap(store->data(TableId::INV7), 1, 1000000);
    prompts.clear();
    prompts.answerText(QStringLiteral("1000"));
    CurrentInvoice first = invoiceWith(0, 0), second = invoiceWith(0, 0);
    // Only the first of the two saves asks; the second is numbered from the first, 1000 then 1001.
    ASSERT_TRUE(SaveInvoice(*store, first) && SaveInvoice(*store, second));
    EXPECT_EQ(second.header.IvNo, 1001);
    EXPECT_EQ(prompts.shown().size(), 1);
    // An existing invoice keeps its number.
    second.header.CuNo = 7;
    // A save of an invoice that is already stored does not number it again.
    ASSERT_TRUE(SaveInvoice(*store, second));
    EXPECT_EQ(second.header.IvNo, 1001);

    // Estimates ask their own question, under the same title.
    prompts.clear();
    prompts.answerText(QStringLiteral("500"));
    CurrentEstimate e;
    e.header.CuNo = 7;
    // Est is empty and numbered apart from INV7, so the estimate asks its own question although
    // INV7 holds invoices.
    ASSERT_TRUE(SaveEstimate(*store, e));
    EXPECT_EQ(e.header.EstNo, 500);
    EXPECT_EQ(prompts.shown(), QStringList{QStringLiteral("text: ") + kFirstEstimateQuestion});
    EXPECT_EQ(prompts.textPrompts(), QStringList{QStringLiteral("FIRST INVOICE: 1")});
}

// The note goes to the bill-to customer alone, as a field: the customer's memo file does not
// grow.
TEST_F(StoreTest, SaveWritesTheNoteToTheBillToCustomerOnly)
{
    // Customer 8, the ship-to, gets a note of its own, which the invoice's note must leave alone.
    d4appendBlank(store->data(TableId::CUST6));
    store->customer = {};
    store->customer.cuno = 8;
    store->customer.note = QStringLiteral("ship-to note");
    store->StoreCUST6();
    d4flush(store->data(TableId::CUST6));
    // The memo file size is taken after the flush; an unchanged size afterwards shows that the
    // note went into a field, not into the memo.
    const auto memoSize = std::filesystem::file_size(file("CUST6.dbt"));
    CurrentInvoice inv = invoiceWith(3, 1);
    inv.header.ShipTo = 8;
    inv.customerNote = QStringLiteral("  call first ");
    ASSERT_TRUE(SaveInvoice(*store, inv));
    ASSERT_TRUE(FindCustomer(*store, 7));
    EXPECT_EQ(store->customer.note.trimmed(), QStringLiteral("call first"));
    EXPECT_EQ(store->customer.email.trimmed(), QStringLiteral("ann@example.org"));
    ASSERT_TRUE(FindCustomer(*store, 8));
    EXPECT_EQ(store->customer.note.trimmed(), QStringLiteral("ship-to note"));
    EXPECT_EQ(std::filesystem::file_size(file("CUST6.dbt")), memoSize);
    // Loading the invoice takes the note of its bill-to customer.
    CurrentInvoice loaded;
    ASSERT_TRUE(LoadInvoice(*store, loaded, inv.record));
    EXPECT_EQ(loaded.customerNote, QStringLiteral("call first"));
}

// A table file made read-only by a bind mount over it: the engine opens the table read-only
// and refuses every append.
class ReadOnlyFile
{
public:
    // Needs mount privileges; take() returns an errno instead of failing, so the test can skip
    // where the mount is not allowed.
    explicit ReadOnlyFile(std::string path) : m_path(std::move(path)) {}
    // The destructor undoes the mount, so a test body that stops early on a failed ASSERT does not
    // leave the file read-only.
    ~ReadOnlyFile() { release(); }
    int take()
    {
        // The file is first bind-mounted onto itself; remounting that bind read-only then makes
        // writes through this path fail while its contents stay readable.
        if (::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return errno;
        // Set before the remount, so release() detaches the bind even when the read-only step
        // fails.
        m_mounted = true;
        return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                       nullptr) == 0 ? 0 : errno;
    }
    void release()
    {
        // MNT_DETACH unmounts lazily, so files still held open do not stop the release.
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
        m_mounted = false;
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

TEST_F(StoreTest, RefusedAppendsStopTheStoreWhereTheyHappen)
{
    struct Case
    {
        const char *file;
        QString message;
        // Records left by the failed save beyond invoice 5. Store order is header, items, then
        // payments, and it stops at the first refusal: with PMT read-only the header and both
        // items are in, but no payment.
        long headers, items, payments;  // stored after the refusal
    };
    const Case cases[] = {
        {"INV7.dbf", kInvoiceAddFailed, 0, 0, 0},
        {"ITM5.dbf", kItemsAddFailed, 1, 0, 0},
        {"PMT.dbf", kPaymentsAddFailed, 1, 2, 0},
    };
    for (const Case &c : cases) {
        // Closing and reopening after the previous case's release gives writable handles on every
        // table again.
        store->closeAll();
        openAll();
        for (TableId t : {TableId::INV7, TableId::ITM5, TableId::PMT})
            d4zap(store->data(t), 1, 1000000);
        // Invoice 5 is there already, so a new invoice is numbered 6.
        CurrentInvoice before = invoiceWith(5, 0);
        ASSERT_TRUE(storeInvoice(before));
        // The previous case's retry stored "new note", so it is reset here.
        StoreCustomerNote(*store, 7, QStringLiteral("old note"));
        // Tables are closed before the mount and reopened after it, so the engine meets the file
        // already read-only.
        store->closeAll();
        ReadOnlyFile readOnly(file(c.file));
        if (const int e = readOnly.take())
            GTEST_SKIP() << "cannot make a file read-only here: " << std::strerror(e);
        openAll();
        prompts.clear();
        // Number 0 marks a new invoice; INV7 holds invoice 5, so it is numbered 6 without any
        // question.
        CurrentInvoice inv = invoiceWith(0, 2, 1);
        inv.customerNote = QStringLiteral("new note");
        EXPECT_FALSE(SaveInvoice(*store, inv)) << c.file;
        EXPECT_TRUE(prompts.shown().contains(QStringLiteral("information: ") + c.message))
            << c.file << ": " << prompts.shown().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), 1 + c.headers) << c.file;
        EXPECT_EQ(d4recCountDo(store->data(TableId::ITM5)), c.items) << c.file;
        EXPECT_EQ(d4recCountDo(store->data(TableId::PMT)), c.payments) << c.file;
        // The note is written only once everything else was.
        ASSERT_TRUE(FindCustomer(*store, 7));
        EXPECT_EQ(store->customer.note.trimmed(), QStringLiteral("old note")) << c.file;

        // Once the disk takes writes again, a second Save completes the same invoice: its
        // number is stored once, with all its rows.
        store->closeAll();
        readOnly.release();
        openAll();
        // If the failed save already stored the header, the retry reuses it and the count stays at
        // 2; otherwise the header is appended now. Either way INV7 ends with exactly two records.
        const long headers = d4recCountDo(store->data(TableId::INV7));
        ASSERT_TRUE(SaveInvoice(*store, inv)) << c.file;
        EXPECT_EQ(inv.header.IvNo, 6) << c.file;
        EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), 2) << c.file;
        EXPECT_EQ(headers + (c.headers ? 0 : 1), 2) << c.file;
        EXPECT_EQ(items(TableId::ITM5).size(), 2u) << c.file;
        EXPECT_EQ(items(TableId::PMT).size(), 1u) << c.file;
        CurrentInvoice loaded;
        ASSERT_TRUE(LoadInvoice(*store, loaded, inv.record));
        EXPECT_EQ(loaded.header.IvNo, 6);
        EXPECT_EQ(loaded.customerNote, QStringLiteral("new note"));
    }
}

// A stored invoice whose table can no longer be written: overwriting a record fails as an
// append would, and the store says so instead of reporting success.
TEST_F(StoreTest, FailedOverwritesAreReportedNotTakenForSuccess)
{
    struct Case
    {
        const char *file;
        QString message;
    };
    const Case cases[] = {
        {"INV7.dbf", kInvoiceAddFailed},
        {"ITM5.dbf", kItemsAddFailed},
        {"PMT.dbf", kPaymentsAddFailed},
    };
    for (const Case &c : cases) {
        store->closeAll();
        ASSERT_TRUE(store->OpenINV7() && store->OpenITM5() && store->OpenPMT());
        for (TableId t : {TableId::INV7, TableId::ITM5, TableId::PMT})
            d4zap(store->data(t), 1, 1000000);
        CurrentInvoice inv = invoiceWith(5, 2, 2);
        ASSERT_TRUE(storeInvoice(inv));
        store->closeAll();
        ReadOnlyFile readOnly(file(c.file));
        if (const int e = readOnly.take())
            GTEST_SKIP() << "cannot make a file read-only here: " << std::strerror(e);
        openAll();
        prompts.clear();
        // A change in each of the three tables, so whichever file is read-only gets an overwrite.
        inv.items[0][kQuantity] = QStringLiteral("7.00");
        inv.payments[0].amount = QStringLiteral("7.00");
        inv.header.Dept = QStringLiteral("changed");
        EXPECT_FALSE(SaveInvoice(*store, inv)) << c.file;
        // The refusal shows as the last message, the same one a refused append shows.
        EXPECT_EQ(prompts.shown().last(), QStringLiteral("information: ") + c.message) << c.file;
        store->closeAll();
        readOnly.release();
        openAll();
        CurrentInvoice loaded;
        ASSERT_TRUE(LoadInvoice(*store, loaded, inv.record));
        // After the release, the stored invoice still has both items and both payments: the failed
        // overwrite lost no rows.
        EXPECT_EQ(loaded.items.size(), 2u);
        EXPECT_EQ(loaded.payments.size(), 2u);
    }
}

// A store's records reach the disk together at its end. When a table cannot be synced then
// (the disk reports an error), the save says it failed, with the message for the whole
// document, instead of taking written-but-not-durable records for stored ones; saving again
// once the disk is sound completes it.
TEST_F(StoreTest, RecordsThatCannotReachTheDiskFailTheSave)
{
    struct FailSyncs
    {
        std::string suffix;
        // Called for every file operation: a sync of any path ending in the suffix gets false with
        // errno set to EIO, and every other call gets true.
        static bool watch(const xbase::fileops::Call &call, void *self)
        {
            const std::string &end = static_cast<FailSyncs *>(self)->suffix;
            if (call.op == xbase::fileops::Op::Sync && call.path.size() >= end.size() &&
                call.path.compare(call.path.size() - end.size(), end.size(), end) == 0) {
                errno = EIO;
                return false;
            }
            return true;
        }
    };
    // The leading slash makes each suffix match a whole file name, not some longer name that ends
    // the same way.
    for (const char *table : {"/INV7.dbf", "/ITM5.dbf", "/PMT.dbf", "/EstItm.dbf"}) {
        const bool estimate = std::string(table) == "/EstItm.dbf";
        store->closeAll();
        openAll();
        prompts.clear();
        CurrentInvoice inv = invoiceWith(0, 3, 1);
        inv.record = 0;
        CurrentEstimate est;
        est.header.CuNo = 7;
        // The estimate reuses the invoice's three rows, so both kinds of document store the same
        // rows.
        est.items = inv.items;
        FailSyncs fail{table};
        // The watcher is set only around the first save and cleared right after it, so the retry
        // and xbtool work on a sound disk.
        xbase::fileops::setWatcher(&FailSyncs::watch, &fail);
        const bool saved = estimate ? SaveEstimate(*store, est) : SaveInvoice(*store, inv);
        xbase::fileops::setWatcher(nullptr, nullptr);
        EXPECT_FALSE(saved) << table << prompts.shown().join("\n").toStdString();
        ASSERT_FALSE(prompts.shown().isEmpty()) << table;
        // The message names the whole document, whichever table failed to sync: kInvoiceAddFailed
        // for invoices, kItemsAddFailed for estimates.
        EXPECT_EQ(prompts.shown().last(),
                  QStringLiteral("information: ") +
                      (estimate ? kItemsAddFailed : kInvoiceAddFailed))
            << table;
        // The engine's error code is back at 0, so the failed sync does not block the second save.
        EXPECT_EQ(code4errorCode(store->engine(), 0), 0) << table;

        ASSERT_TRUE(estimate ? SaveEstimate(*store, est) : SaveInvoice(*store, inv)) << table;
        store->closeAll();
        openAll();
        if (estimate) {
            CurrentEstimate loaded;
            ASSERT_TRUE(LoadEstimate(*store, loaded, est.record));
            EXPECT_EQ(loaded.items.size(), 3u);
        } else {
            CurrentInvoice loaded;
            ASSERT_TRUE(LoadInvoice(*store, loaded, inv.record));
            EXPECT_EQ(loaded.items.size(), 3u);
            EXPECT_EQ(loaded.payments.size(), 1u);
        }
        // All four tables must verify after the retry, whichever one failed to sync.
        for (const char *t : {"INV7", "ITM5", "PMT", "EstItm"}) EXPECT_EQ(verify(t), 0) << t;
    }
}

// New, edit and delete at random through the model, against a plain model of what the tables
// must hold; then every tag must verify.
TEST_F(StoreTest, RandomSequenceMatchesAModelAndEveryTagVerifies)
{
    // A fixed seed, so every run makes the same sequence of operations.
    std::mt19937 rng(20240315);
    std::map<int, CurrentInvoice> invoices;   // by number
    std::map<int, CurrentEstimate> estimates;
    const QByteArray products = prodBytes();
    // The map is never empty here: an empty invoice or estimate map turns the operation into a new
    // document before any edit or delete, so the modulo never divides by zero.
    auto pick = [&](auto &m) {
        auto it = m.begin();
        std::advance(it, long(rng() % m.size()));
        return it;
    };
    // Each list gets 0 to 6 rows of BOLT or NUT, with quantity 1 to 50 and price 0.00 to 99.99.
    auto randomRows = [&](ItemList &rows) {
        rows.clear();
        const int n = int(rng() % 7);
        for (int i = 0; i < n; ++i)
            rows.push_back(item(rng() % 2 ? QStringLiteral("BOLT") : QStringLiteral("NUT"),
                                double(rng() % 50) + 1, double(rng() % 10000) / 100));
    };
    for (int step = 0; step < 400; ++step) {
        // 0 makes a new invoice, 1 edits one, 2 deletes one; 3 to 5 do the same for estimates.
        const unsigned op = rng() % 6;
        if (op == 0 || invoices.empty()) {
            CurrentInvoice inv;
            StartNewInvoice(*store, inv, core::dayFromDate(QDate(2024, 1, 1)));
            inv.header.CuNo = 7;
            randomRows(inv.items);
            ASSERT_TRUE(storeInvoice(inv));
            invoices[inv.header.IvNo] = inv;
        } else if (op == 1) {
            auto it = pick(invoices);
            CurrentInvoice loaded;
            ASSERT_TRUE(LoadInvoice(*store, loaded, it->second.record));
            ASSERT_EQ(loaded.items.size(), it->second.items.size());
            randomRows(loaded.items);
            // Payments are cut to 0 to 3; rows kept from the load stay as they are, and added ones
            // all read 1.00.
            loaded.payments.resize(rng() % 4, {QStringLiteral("2/29/24"), QStringLiteral("1.00")});
            ASSERT_TRUE(storeInvoice(loaded));
            it->second = loaded;
        } else if (op == 2) {
            auto it = pick(invoices);
            CurrentInvoice loaded;
            ASSERT_TRUE(LoadInvoice(*store, loaded, it->second.record));
            // Deleting packs INV7, so the remaining invoices' record numbers shift; each model
            // record is found again by seeking its six-digit number key on tag "Inv".
            DeleteInvoice(*store, loaded);
            invoices.erase(it);
            // Record numbers move in a pack.
            for (auto &[no, inv] : invoices) {
                DATA4 *d = store->data(TableId::INV7);
                d4tagSelectP(d, d4tag(d, "Inv"));
                ASSERT_EQ(d4seek(d, core::numberKey(no, 6).toLatin1().constData()), 0);
                inv.record = d4recNo(d);
            }
        } else if (op == 3 || estimates.empty()) {
            CurrentEstimate e;
            StartNewEstimate(*store, e, core::dayFromDate(QDate(2024, 1, 1)));
            e.header.CuNo = 7;
            randomRows(e.items);
            ASSERT_TRUE(StoreEstimate(*store, e));
            estimates[e.header.EstNo] = e;
        } else if (op == 4) {
            auto it = pick(estimates);
            // Edited straight from the model without a reload; this works because each estimate's
            // record is refreshed after every delete.
            randomRows(it->second.items);
            ASSERT_TRUE(StoreEstimate(*store, it->second));
        } else {
            auto it = pick(estimates);
            DeleteEstimate(*store, it->second);
            estimates.erase(it);
            for (auto &[no, e] : estimates) {
                DATA4 *d = store->data(TableId::Est);
                d4tagSelectP(d, d4tag(d, "Est"));
                ASSERT_EQ(d4seek(d, core::numberKey(no, 6).toLatin1().constData()), 0);
                e.record = d4recNo(d);
            }
        }
    }
    // The tables hold exactly the model, each document's rows in order.
    auto check = [&](TableId table, auto &docs, auto rowsOf) {
        // Stored rows are grouped by owner in physical order and compared with each document's
        // rows in order. The total must equal the record count, so rows left behind by deleted
        // documents would fail the check.
        std::map<int, std::vector<StoredItem>> stored;
        int marked = 0;
        for (const StoredItem &s : items(table, &marked)) stored[s.owner].push_back(s);
        EXPECT_EQ(marked, 0);
        size_t count = 0;
        for (auto &[no, doc] : docs) {
            std::vector<StoredItem> expected;
            for (const auto &r : rowsOf(doc)) expected.push_back(r);
            count += expected.size();
            EXPECT_EQ(stored[no], expected) << "document " << no;
        }
        EXPECT_EQ(long(count), d4recCountDo(store->data(table)));
    };
    // Builds the row list for one document from a function giving its owner number, so invoices
    // and estimates share the same code.
    auto itemRows = [](auto owner) {
        return [owner](const auto &doc) {
            std::vector<StoredItem> v;
            for (const ItemRow &r : doc.items)
                v.push_back({owner(doc), r[kProductId], r[kQuantity].toDouble()});
            return v;
        };
    };
    check(TableId::ITM5, invoices, itemRows([](const CurrentInvoice &i) { return i.header.IvNo; }));
    check(TableId::EstItm, estimates,
          itemRows([](const CurrentEstimate &e) { return e.header.EstNo; }));
    check(TableId::PMT, invoices, [](const CurrentInvoice &i) {
        std::vector<StoredItem> v;
        // Payments are compared by amount alone, with an empty product id.
        for (const PaymentRow &p : i.payments) v.push_back({i.header.IvNo, {}, p.amount.toDouble()});
        return v;
    });
    EXPECT_EQ(d4recCountDo(store->data(TableId::INV7)), long(invoices.size()));
    EXPECT_EQ(d4recCountDo(store->data(TableId::Est)), long(estimates.size()));
    EXPECT_EQ(prodBytes(), products);
    // The tables are closed before xbtool reads their files.
    store->closeAll();
    for (const char *t : {"INV7", "ITM5", "PMT", "Est", "EstItm"})
        EXPECT_EQ(verify(t), 0) << t;
}

} // namespace
