/*
 * Implements the data store over the xbase engine's C-style calls. It starts the engine with hooks
 * that send engine errors and notices to the user's prompts, locks the data directory, checks
 * table files and headers at start-up, and opens tables with their main tag selected. open caches
 * each table's field handles in catalogue order. Load routines walk those handles through Fields,
 * and Store routines write them in the same order through RecordWriter. The error hook shares
 * m_reportErrors, m_errorShown, m_writing and m_writeFailed with open, writeOnce and closeAll,
 * which set and clear them. startEngine must run before any open.
 */
#include "DataStore.h"

#include "FieldValues.h"
#include "RecordWriter.h"
#include "core/Prompts.h"
#include "xbase/File.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace data {

// Only stores its arguments; the engine is not started and the directory is not locked until
// startEngine and lockDirectory are called.
DataStore::DataStore(const QString &directory, core::Prompts &prompts,
                     std::function<void()> exitProgram)
    : m_directory(directory), m_prompts(prompts), m_exitProgram(std::move(exitProgram))
{
}

// Releases the engine if one was started, and closes the directory descriptor, which drops the
// flock taken by lockDirectory.
DataStore::~DataStore()
{
    if (m_engine) code4initUndoP(m_engine);
    if (m_directoryLock >= 0) ::close(m_directoryLock);
}

bool DataStore::lockDirectory()
{
    // A second call keeps the lock already held.
    if (m_directoryLock >= 0) return true;
    const QByteArray path = QFile::encodeName(m_directory);
    // O_CLOEXEC keeps programs started from this one from inheriting the descriptor, and with it
    // the lock.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // nothing to hold; the table files' own locks still apply
    // LOCK_NB makes the call fail at once instead of waiting. Only EWOULDBLOCK, meaning another
    // process holds the lock, gives false; any other failure gives true without holding anything.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        // A file system without such locks keeps the table files' own locks only.
        return !held;
    }
    // The descriptor stays open, because closing it would release the lock.
    m_directoryLock = fd;
    return true;
}

bool DataStore::CheckTableHeaders()
{
    for (const TableDef &def : catalogue()) {
        // The file is looked up without regard to case. The message names it as the catalogue
        // spells it with .DBF appended, whatever its spelling on disk.
        const std::string dbf =
            xbase::fs::findNoCase(m_directory.toStdString() + "/" + def.name + ".dbf");
        const QString name = QLatin1String(def.name) + QStringLiteral(".DBF");
        xbase::DbfFile file;
        std::string error;
        // An empty path means no file matched; otherwise the file is opened with a shared lock,
        // and either failure ends the check.
        if (dbf.empty() || !file.open(dbf, true, &error, xbase::File::Lock::Shared)) {
            failOpen(name, QString::fromStdString(dbf.empty() ? "the table file is missing" : error));
            return false;
        }
        // Every catalogue field must exist in the header, found by name through the file's
        // fieldIndex; extra fields in the file are accepted. The first missing field ends the
        // check.
        for (const FieldDef &f : def.fields) {
            if (file.fieldIndex(f.name) < 0) {
                failOpen(name, QStringLiteral("The table has no field %1.")
                                   .arg(QString::fromLatin1(f.name).toUpper()));
                return false;
            }
        }
        file.close(&error);
    }
    return true;
}

void DataStore::startEngine()
{
    // Calling again once the engine exists does nothing, so the hooks are set only once.
    if (m_engine) return;
    m_engine = code4initP();
    m_engine->exitHook = m_exitProgram;
    // Inside writeOnce, the first error marks the write failed and is shown, and any later error
    // in the same write is recorded but not shown. Outside writeOnce, every error is shown while
    // reporting is on. With reporting off nothing is shown, but a failing write is still marked.
    m_engine->errorHook = [this](int code, const std::string &text) {
        const bool repeated = m_writing && m_writeFailed;
        if (m_writing)
            m_writeFailed = true;
        if (!m_reportErrors || repeated)
            return;
        m_prompts.information(QStringLiteral("Data file error %1:\r\n%2")
                                  .arg(code)
                                  .arg(QString::fromStdString(text)));
        // Recorded so that closeAll can clear the engine's error code later.
        m_errorShown = true;
    };
    // A table that opened read-only, an index left off until it can be rebuilt: the user is
    // told what to do, and the command goes on with what can be read.
    m_engine->noticeHook = [this](const std::string &text) {
        m_prompts.information(QString::fromStdString(text));
    };
    error4exitTest(m_engine);
    code4optimize(m_engine, 1);
    code4optimizeWrite(m_engine, -1);
}

std::string DataStore::tablePath(TableId id) const
{
    // Joins the directory and the catalogue name with no extension: directory /srv/data and
    // TableId::INV7 give /srv/data/INV7.
    return (m_directory + QLatin1Char('/') + QLatin1String(tableDef(id).name)).toStdString();
}

void DataStore::closeAll()
{
    // code4close closes every table the engine has open. The cached handles are then dropped, so
    // data() returns null and no stale field handle stays in reach.
    if (m_engine) code4close(m_engine);
    clearShownError();
    for (OpenTable &t : m_tables) {
        t.data = nullptr;
        t.fields.clear();
    }
}

void DataStore::clearShownError()
{
    // The engine's error code is reset only when an error was already shown, so an error never
    // reported stays pending.
    if (m_engine && m_errorShown) code4errorCode(m_engine, 0);
    m_errorShown = false;
}

bool DataStore::writeOnce(const std::function<void()> &write)
{
    if (!m_engine) return false;
    // Clearing first means only errors raised by this write count.
    code4errorCode(m_engine, 0);
    m_writing = true;
    m_writeFailed = false;
    write();
    m_writing = false;
    // A failure is seen either through the hook or through a negative code still set on the
    // engine. Reading the code while setting it to 0 also clears it, so no error outlives the
    // write.
    const bool failed = m_writeFailed || code4errorCode(m_engine, 0) < 0;
    m_writeFailed = false;
    if (failed) m_errorShown = false;  // shown, and cleared just now
    return !failed;
}

void DataStore::failOpen(const QString &name, const QString &detail)
{
    QString message = QStringLiteral("Unable to open file ") + name +
                      QStringLiteral("\r\nProgram will now terminate.");
    if (!detail.isEmpty()) message += QStringLiteral("\r\n") + detail;
    m_prompts.information(message);
    // code4exit runs the engine's exit hook, which is m_exitProgram. When that returns, as in
    // tests, control comes back here and the caller returns false.
    code4exit(m_engine);
}

bool DataStore::open(TableId id, bool withIndexes)
{
    const TableDef &def = tableDef(id);
    OpenTable &t = m_tables[size_t(id)];
    // A table without tags, or one opened for bulk work, is opened plain: no index is attached and
    // no tag is selected.
    const bool plain = def.tags.empty() || !withIndexes;
    const QString fileName = QLatin1String(def.name) + QStringLiteral(".DBF");
    // Failures here have a message of their own.
    const bool report = m_reportErrors;
    // Reporting is off for the open itself, so the error hook shows nothing and failOpen gives the
    // only message. The fail path and the success path both restore the caller's setting.
    m_reportErrors = false;
    // fail takes the engine's error text before clearing the code, so the message carries the
    // engine's reason.
    auto fail = [&](const QString &name) {
        m_reportErrors = report;
        const QString detail = QString::fromStdString(code4errorText(m_engine));
        code4errorCode(m_engine, 0);
        failOpen(name, detail);
        return false;
    };
    // Only this open's own result counts: an error met earlier was shown or judged already.
    code4errorCode(m_engine, 0);
    m_errorShown = false;
    // For a plain open, automatic opening of the table's index files is switched off. The previous
    // setting, which the call returns, is put back right after d4open.
    const int autoOpen = plain ? code4autoOpen(m_engine, 0) : 1;
    DATA4 *d = d4open(m_engine, tablePath(id).c_str());
    if (plain) code4autoOpen(m_engine, autoOpen);
    // A null handle and a negative error code both count as failure, and the message names the
    // table file with .DBF.
    if (!d || code4errorCode(m_engine, 0) < 0) return fail(fileName);
    t.data = d;
    if (!plain) {
        TAG4 *tag = d4tag(d, def.mainTag);
        // A missing tag that the engine reports as turned off is tolerated. Any other missing or
        // failing tag ends the program under tagFailName, for example Inv.Ntx for INV7.
        if (!tag && d->isTagOff(def.mainTag)) {
            // Left off until it can be rebuilt (the notice said so): the table is read in
            // record order meanwhile.
            code4errorCode(m_engine, 0);
        } else {
            if (!tag || code4errorCode(m_engine, 0) < 0)
                return fail(QLatin1String(def.tagFailName));
            d4tagSelectP(d, tag);
        }
    }
    // Handles are cached in catalogue order, and field(id, i) and the Load and Store routines rely
    // on position i being the catalogue's field i. A field the file lacks ends the program, naming
    // the table file.
    t.fields.clear();
    for (const FieldDef &f : def.fields) {
        FIELD4 *h = d4field(d, f.name);
        if (!h) return fail(fileName);
        t.fields.push_back(h);
    }
    // d4top leaves the table on its first record in the selected tag's order, or in record order
    // when no tag is selected.
    d4top(d);
    m_reportErrors = report;
    return true;
}

// Each wrapper opens its table with indexes.
bool DataStore::OpenQLR3A() { return open(TableId::QLR3A); }
bool DataStore::OpenCUST6() { return open(TableId::CUST6); }
bool DataStore::OpenGROUPS() { return open(TableId::GROUPS); }
bool DataStore::OpenImportF() { return open(TableId::ImportF); }
bool DataStore::OpenINV7() { return open(TableId::INV7); }
bool DataStore::OpenITM5() { return open(TableId::ITM5); }
bool DataStore::OpenPMT() { return open(TableId::PMT); }
bool DataStore::OpenProd5() { return open(TableId::Prod5); }
bool DataStore::OpenPur5() { return open(TableId::Pur5); }
bool DataStore::OpenLABELS() { return open(TableId::LABELS); }
bool DataStore::OpenEst() { return open(TableId::Est); }
bool DataStore::OpenEstItm() { return open(TableId::EstItm); }

// Fields are loaded and stored in the catalogue's order; `next` walks the handles.
namespace {
// A cursor over one table's cached handles: each next() returns the following field in catalogue
// order. A Load routine must call next() once per field it reads, in order. Stopping early is
// harmless, but calling past the last field indexes beyond the vector unchecked.
class Fields
{
public:
    explicit Fields(const DataStore &store, TableId id) : m_store(store), m_id(id) {}
    FIELD4 *next() { return m_store.field(m_id, m_i++); }

private:
    const DataStore &m_store;
    TableId m_id;
    int m_i = 0;
};
} // namespace

void DataStore::LoadQLR3A()
{
    Fields f(*this, TableId::QLR3A);
    Settings &s = settings;
    s.FontName = getText(f.next());
    s.FontSize = getInt(f.next());
    s.LabID = getText(f.next());
    s.Company = getText(f.next());
    s.Addr1 = getText(f.next());
    s.Addr2 = getText(f.next());
    s.Addr3 = getText(f.next());
    s.Addr4 = getText(f.next());
    s.CloLine = getText(f.next());
    s.SigLine = getText(f.next());
    s.LogoFile = getText(f.next());
    s.LogoHeight = getDouble(f.next());
    s.LogoWidth = getDouble(f.next());
    s.ShipLine = getText(f.next());
    s.TaxLine = getText(f.next());
    s.ShipTax = getInt(f.next());
    s.TaxRound = getInt(f.next());
    s.LHJustify = getInt(f.next());
    s.TaxRate1 = getDouble(f.next());
    s.TaxRate2 = getDouble(f.next());
    s.TopMargin = getDouble(f.next());
    s.ByCust = getBool(f.next());
    s.fifo = getBool(f.next());
    // The mail fields and ChargeDir are read through getTrimmedText; the other text fields go
    // through getText.
    s.MailHost = getTrimmedText(f.next());
    s.MailID = getTrimmedText(f.next());
    s.MailAddr = getTrimmedText(f.next());
    s.MailName = getTrimmedText(f.next());
    s.MailReply = getTrimmedText(f.next());
    s.MailPass = getTrimmedText(f.next());
    s.MailAuth = getBool(f.next());
    s.InvTitle = getText(f.next());
    s.EstTitle = getText(f.next());
    s.Charge = getBool(f.next());
    s.ChargeDir = getTrimmedText(f.next());
}

void DataStore::StoreQLR3A()
{
    RecordWriter w(*this, TableId::QLR3A);
    const Settings &s = settings;
    w.text(s.FontName);
    w.integer(s.FontSize);
    w.text(s.LabID);
    w.text(s.Company);
    w.text(s.Addr1);
    w.text(s.Addr2);
    w.text(s.Addr3);
    w.text(s.Addr4);
    w.text(s.CloLine);
    w.text(s.SigLine);
    w.text(s.LogoFile);
    w.number(s.LogoHeight);
    w.number(s.LogoWidth);
    w.text(s.ShipLine);
    w.text(s.TaxLine);
    w.integer(s.ShipTax);
    w.integer(s.TaxRound);
    w.integer(s.LHJustify);
    w.number(s.TaxRate1);
    w.number(s.TaxRate2);
    w.number(s.TopMargin);
    w.logical(s.ByCust);
    w.logical(s.fifo);
    // These lengths match the settingsCuts table in StoredTextLength.
    w.text(s.MailHost, 69);
    w.text(s.MailID, 128);
    w.text(s.MailAddr, 69);
    w.text(s.MailName, 69);
    w.text(s.MailReply, 69);
    w.text(s.MailPass, 69);
    w.logical(s.MailAuth);
    w.text(s.InvTitle);
    w.text(s.EstTitle);
    w.logical(s.Charge);
    w.text(s.ChargeDir, 220);
    w.write();
}

void DataStore::LoadCUST6()
{
    Fields f(*this, TableId::CUST6);
    CustomerBuffer &c = customer;
    c.cuno = getInt(f.next());
    c.title = getText(f.next());
    c.first = getText(f.next());
    c.last = getText(f.next());
    c.addr1 = getText(f.next());
    c.addr2 = getText(f.next());
    c.addr3 = getText(f.next());
    c.addr4 = getText(f.next());
    c.zip = getText(f.next());
    c.comments = getMemo(f.next());
    c.ngroup = getInt(f.next());
    c.note = getText(f.next());
    c.phone = getText(f.next());
    c.fax = getText(f.next());
    c.email = getText(f.next());
}

void DataStore::StoreCUST6()
{
    RecordWriter w(*this, TableId::CUST6);
    CustomerBuffer &c = customer;
    w.integer(c.cuno);
    w.text(c.title);
    w.text(c.first);
    w.text(c.last);
    w.text(c.addr1);
    w.text(c.addr2);
    w.text(c.addr3);
    w.text(c.addr4);
    w.text(c.zip);
    // The buffer itself is trimmed before storing, so afterwards it holds the same text that is
    // passed to memo.
    c.comments = withoutTrailingBlanks(c.comments);
    w.memo(c.comments);
    w.integer(c.ngroup);
    w.text(c.note);
    w.text(c.phone);
    w.text(c.fax);
    w.text(c.email);
    // The table is flushed only after a successful write.
    if (w.write()) d4flush(data(TableId::CUST6));
}

void DataStore::LoadGROUPS()
{
    Fields f(*this, TableId::GROUPS);
    group.nGroup = getInt(f.next());
    group.cGroup = getText(f.next());
}

void DataStore::StoreGROUPS()
{
    RecordWriter w(*this, TableId::GROUPS);
    w.integer(group.nGroup);
    w.text(group.cGroup);
    if (w.write()) d4flush(data(TableId::GROUPS));
}

void DataStore::LoadImportF()
{
    Fields f(*this, TableId::ImportF);
    importFormat.FmtName = getText(f.next());
    // values receives every field after FmtName in order (FmtType, Fld1 to Fld14, DELIM, nFields:
    // 17 fields), so its size must match that count.
    for (int &v : importFormat.values) v = getInt(f.next());
}

void DataStore::StoreImportF()
{
    RecordWriter w(*this, TableId::ImportF);
    w.text(importFormat.FmtName);
    for (int v : importFormat.values) w.integer(v);
    w.write();
}

void DataStore::LoadINV7()
{
    Fields f(*this, TableId::INV7);
    InvoiceBuffer &i = invoice;
    i.IvNo = getInt(f.next());
    i.CuNo = getInt(f.next());
    i.Dept = getText(f.next());
    i.IDate = getDate(f.next());
    i.IMemo = getText(f.next());
    i.Discount = getDouble(f.next());
    i.Ship = getDouble(f.next());
    i.Tax = getDouble(f.next());
    i.Due = getDouble(f.next());
    i.REM = getMemo(f.next());
    i.ShipTo = getInt(f.next());
}

void DataStore::StoreINV7()
{
    RecordWriter w(*this, TableId::INV7);
    InvoiceBuffer &i = invoice;
    w.integer(i.IvNo);
    w.integer(i.CuNo);
    w.text(i.Dept);
    w.date(i.IDate);
    w.text(i.IMemo);
    w.number(i.Discount);
    w.number(i.Ship);
    w.number(i.Tax);
    w.number(i.Due);
    i.REM = withoutTrailingBlanks(i.REM);
    w.memo(i.REM);
    w.integer(i.ShipTo);
    w.write();
}

void DataStore::LoadITM5()
{
    Fields f(*this, TableId::ITM5);
    // The invoice number goes to itemOwners rather than item, since item is also filled by
    // LoadEstItm. lBuild and BackOrder are not read.
    itemOwners.IvNo = getInt(f.next());
    item.PrID = getText(f.next());
    item.Qty = getDouble(f.next());
    item.UPR = getDouble(f.next());
    item.LTax1 = getBool(f.next());
    item.LTax2 = getBool(f.next());
    item.PDesc = getText(f.next());
    item.IComm = getText(f.next());
}

void DataStore::StoreITM5()
{
    RecordWriter w(*this, TableId::ITM5);
    w.integer(itemOwners.IvNo);
    w.text(item.PrID);
    w.number(item.Qty);
    w.number(item.UPR);
    w.logical(item.LTax1);
    w.logical(item.LTax2);
    w.text(item.PDesc);
    w.text(item.IComm);
    // Every store resets lBuild to false and BackOrder to 0, whatever the record held.
    w.logical(false);  // lBuild
    w.number(0);    // BackOrder
    if (w.write()) d4flush(data(TableId::ITM5));
}

void DataStore::LoadPMT()
{
    Fields f(*this, TableId::PMT);
    payment.IvNo = getInt(f.next());
    payment.PDate = getDate(f.next());
    payment.PAmt = getDouble(f.next());
}

void DataStore::StorePMT()
{
    RecordWriter w(*this, TableId::PMT);
    w.integer(payment.IvNo);
    w.date(payment.PDate);
    w.number(payment.PAmt);
    if (w.write()) d4flush(data(TableId::PMT));
}

void DataStore::LoadProd5()
{
    Fields f(*this, TableId::Prod5);
    ProductBuffer &p = product;
    p.PrID = getText(f.next());
    p.RCode = getText(f.next());
    p.PDesc = getText(f.next());
    p.UPrice = getDouble(f.next());
    p.LTax1 = getBool(f.next());
    p.LTax2 = getBool(f.next());
    p.lInven = getBool(f.next());
    p.IComm = getText(f.next());
    p.PMemo = getMemo(f.next());
    p.REORDER = getDouble(f.next());
    p.ONHAND = getDouble(f.next());
}

void DataStore::StoreProd5()
{
    RecordWriter w(*this, TableId::Prod5);
    ProductBuffer &p = product;
    w.text(p.PrID);
    w.text(p.RCode);
    w.text(p.PDesc);
    w.number(p.UPrice);
    w.logical(p.LTax1);
    w.logical(p.LTax2);
    w.logical(p.lInven);
    w.text(p.IComm);
    p.PMemo = withoutTrailingBlanks(p.PMemo);
    w.memo(p.PMemo);
    w.number(p.REORDER);
    w.number(p.ONHAND);
    w.logical(false);  // lBuild
    if (w.write()) d4flush(data(TableId::Prod5));
}

void DataStore::LoadPur5()
{
    Fields f(*this, TableId::Pur5);
    purchase.PURProd = getText(f.next());
    purchase.PURDate = getDate(f.next());
    purchase.PURQty = getDouble(f.next());
    purchase.PURCost = getDouble(f.next());
    purchase.PURNo = getInt(f.next());
}

void DataStore::StorePur5()
{
    RecordWriter w(*this, TableId::Pur5);
    w.text(purchase.PURProd);
    w.date(purchase.PURDate);
    w.number(purchase.PURQty);
    w.number(purchase.PURCost);
    w.integer(purchase.PURNo);
    if (w.write()) d4flush(data(TableId::Pur5));
}

void DataStore::LoadLABELS()
{
    Fields f(*this, TableId::LABELS);
    label.Name = getText(f.next());
    // measures takes the eight N 8,3 fields TopM through VGap in order, so it must have eight
    // entries.
    for (double &m : label.measures) m = getDouble(f.next());
    label.NAcross = getInt(f.next());
    label.Continuous = getBool(f.next());
}

void DataStore::StoreLABELS()
{
    RecordWriter w(*this, TableId::LABELS);
    w.text(label.Name);
    for (double m : label.measures) w.number(m);
    w.integer(label.NAcross);
    w.logical(label.Continuous);
    if (w.write()) d4flush(data(TableId::LABELS));
}

void DataStore::LoadEst()
{
    Fields f(*this, TableId::Est);
    EstimateBuffer &e = estimate;
    e.EstNo = getInt(f.next());
    e.CuNo = getInt(f.next());
    e.Dept = getText(f.next());
    e.EstDate = getDate(f.next());
    e.Discount = getDouble(f.next());
    e.Ship = getDouble(f.next());
    e.Tax = getDouble(f.next());
    e.REM = getMemo(f.next());
}

void DataStore::StoreEst()
{
    RecordWriter w(*this, TableId::Est);
    EstimateBuffer &e = estimate;
    w.integer(e.EstNo);
    w.integer(e.CuNo);
    w.text(e.Dept);
    w.date(e.EstDate);
    w.number(e.Discount);
    w.number(e.Ship);
    w.number(e.Tax);
    w.memo(e.REM);  // estimate remarks are stored as typed
    w.write();
}

void DataStore::LoadEstItm()
{
    Fields f(*this, TableId::EstItm);
    itemOwners.EstNo = getInt(f.next());
    item.PrID = getText(f.next());
    item.PDesc = getText(f.next());
    item.IComm = getText(f.next());
    item.Qty = getDouble(f.next());
    item.UPR = getDouble(f.next());
    item.LTax1 = getBool(f.next());
    item.LTax2 = getBool(f.next());
}

void DataStore::StoreEstItm()
{
    RecordWriter w(*this, TableId::EstItm);
    w.integer(itemOwners.EstNo);
    w.text(item.PrID);
    w.text(item.PDesc);
    w.text(item.IComm);
    w.number(item.Qty);
    w.number(item.UPR);
    w.logical(item.LTax1);
    w.logical(item.LTax2);
    w.write();
}

bool DataStore::SeekGroup(int nGroup)
{
    DATA4 *g = data(TableId::GROUPS);
    d4tagSelectP(g, d4tag(g, "nGroup"));
    // The key is built the way the tag's Str(nGroup, 2) expression renders the number, so 7
    // becomes " 7". A number such as 123 gives three characters and is rejected without seeking;
    // d4seek returning 0 means an exact match.
    const QString key = QString::number(nGroup).rightJustified(2, QLatin1Char(' '));
    // A number that does not fit the two-character key cannot name a group.
    return key.size() == 2 && d4seek(g, key.toLatin1().constData()) == 0;
}

void DataStore::LoadCustomerGroup()
{
    // When there is no match, the group buffer is set to number 0 and an empty name instead of
    // keeping a stale group.
    if (SeekGroup(customer.ngroup)) {
        LoadGROUPS();
    } else {
        group.nGroup = 0;
        group.cGroup.clear();
    }
}

bool DataStore::CheckTableFiles() const
{
    for (const char *name : tableFilesChecked()) {
        const QString path = m_directory + QLatin1Char('/') + QLatin1String(name);
        // The lookup ignores case, so a file named Prod5.DBF satisfies Prod5.dbf. The first
        // missing file gives false.
        if (xbase::fs::findNoCase(path.toStdString()).empty()) return false;
    }
    return true;
}

void DataStore::writeSettings()
{
    // If the open fails, nothing is stored. Only QLR3A is closed, so other open tables stay as
    // they were.
    if (!OpenQLR3A()) return;
    StoreQLR3A();
    close(TableId::QLR3A);
}

void DataStore::close(TableId id)
{
    OpenTable &t = m_tables[size_t(id)];
    // Resetting the slot means data() returns null afterwards and no handle of the closed table
    // remains cached.
    if (t.data) d4close(t.data);
    t = OpenTable{};
}

} // namespace data
