#include "ImportEngine.h"

#include "ImportFile.h"
#include "SplitLine.h"
#include "core/Cp1252.h"
#include "core/Keys.h"
#include "core/Numbers.h"
#include "core/Status.h"
#include "data/Catalogue.h"
#include "data/DataStore.h"
#include "masters/Numbering.h"

#include <QElapsedTimer>

#include <algorithm>

using data::TableId;

namespace import {
namespace {

// Widths of the fields matched on: an imported text longer than its field is stored cut, so it
// is compared cut the same way, or a long name would never find the record stored from it.
constexpr int kLastWidth = 34;
constexpr int kFirstWidth = 13;
constexpr int kZipWidth = 10;
constexpr int kIdWidth = 10;

// The index keys upper-case ASCII letters only (UPPER of the key expressions); matching
// upper-cases the same way so that records of one name stay together in tag order.
QByteArray upperAscii(QByteArray bytes)
{
    for (char &c : bytes)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return bytes;
}

QByteArray matchText(const QString &text, int width)
{
    return upperAscii(core::toCp1252(text, nullptr).left(width)).trimmed();
}

QByteArray fieldBytes(DATA4 *table, const char *name, int width)
{
    return upperAscii(QByteArray(f4str(d4field(table, name))).left(width)).trimmed();
}

// Empty lines are removed and the others move up in their order.
void closeUp(data::CustomerBuffer &c)
{
    QString *lines[] = {&c.addr1, &c.addr2, &c.addr3, &c.addr4};
    int to = 0;
    for (QString *line : lines) {
        if (!line->isEmpty())
            *lines[to++] = *line;
    }
    for (; to < 4; ++to)
        lines[to]->clear();
}

bool storable(std::initializer_list<const QString *> texts)
{
    for (const QString *t : texts)
        if (!core::firstCharacterNotInCp1252(*t).isNull())
            return false;
    return true;
}

// Passes status texts on, but after the first at most one every 50 ms: a line takes
// microseconds and a repaint of the status line far longer.
class ThrottledStatus final : public core::StatusSink
{
public:
    explicit ThrottledStatus(core::StatusSink &sink) : m_sink(sink) {}
    void showStatus(const QString &text) override
    {
        if (!text.isEmpty() && m_clock.isValid() && m_clock.elapsed() < 50)
            return;
        m_clock.start();
        m_sink.showStatus(text);
    }
    void showProgress(int percent) override { m_sink.showProgress(percent); }

private:
    core::StatusSink &m_sink;
    QElapsedTimer m_clock;
};

} // namespace

LineImporter::LineImporter(data::DataStore &store, const data::ImportFormatBuffer &format,
                           int group, core::StatusSink &status, bool trial)
    : m_store(store), m_format(format),
      m_kind(FormatKind(format) == int(ImportKind::Products) ? ImportKind::Products
                                                            : ImportKind::Customers),
      m_group(group), m_status(status), m_trial(trial),
      m_delimiter(QChar(char16_t(std::clamp(Delimiter(format), 0, 0xFFFF))))
{
}

LineOutcome LineImporter::importLine(const QString &line)
{
    return m_kind == ImportKind::Customers ? importCustomerLine(line) : importProductLine(line);
}

LineOutcome LineImporter::importCustomerLine(const QString &line)
{
    data::CustomerBuffer &c = m_store.customer;
    c = data::CustomerBuffer{};
    c.ngroup = m_group;
    const QStringList fields = SplitLine(line, m_delimiter);
    if (fields.size() < FieldCount(m_format))
        return LineOutcome::Skipped;
    auto item = [&](int slot) { return FieldOf(fields, Slot(m_format, slot)); };
    c.title = item(kTitle);
    c.first = item(kFirst);
    c.last = item(kLast);
    c.addr1 = item(kAddress1).trimmed();
    c.addr2 = item(kAddress2).trimmed();
    c.addr3 = item(kCity).trimmed();
    // An empty state adds nothing: "Springfield, " would be stored for a line without one.
    const QString state = item(kState).trimmed();
    if (!state.isEmpty())
        c.addr3 = c.addr3.isEmpty() ? state : c.addr3 + QStringLiteral(", ") + state;
    c.addr4 = item(kCountry).trimmed();
    c.zip = item(kZip);
    c.phone = item(kPhone);
    c.fax = item(kFax);
    c.email = item(kEmail);
    c.note = item(kNote);
    closeUp(c);
    if (!storable({&c.title, &c.first, &c.last, &c.addr1, &c.addr2, &c.addr3, &c.addr4, &c.zip,
                   &c.phone, &c.fax, &c.email, &c.note}))
        return LineOutcome::Refused;

    if (!m_trial)
        core::ShowStatus(m_status,
                         QStringLiteral("Importing: ") + c.first.trimmed() + u' ' + c.last.trimmed());
    const QByteArray last = matchText(c.last, kLastWidth);
    const QByteArray first = matchText(c.first, kFirstWidth);
    const QByteArray zip = matchText(c.zip, kZipWidth);
    const long found = findCustomer(core::toCp1252(c.last, nullptr).left(kLastWidth),
                                    upperAscii(core::toCp1252(c.first, nullptr).left(kFirstWidth)),
                                    zip);
    DATA4 *table = m_store.data(TableId::CUST6);
    if (m_trial) {
        const QByteArray key = last + '\0' + first + '\0' + zip;
        if (found > 0 || m_trialKeys.contains(key))
            return LineOutcome::Updated;
        m_trialKeys.insert(key);
        return LineOutcome::Added;
    }
    if (found > 0) {
        const data::CustomerBuffer imported = c;
        if (d4go(table, found) != 0)
            return LineOutcome::Failed;
        m_store.LoadCUST6();
        data::CustomerBuffer &r = m_store.customer;
        // The record keeps its number, group, title and name; its comments stay; the notes are
        // joined. An empty side adds no separator, so a format without a note leaves the note
        // as it was however often the file is imported.
        r.comments = r.comments.trimmed();
        const QString oldNote = r.note.trimmed();
        const QString newNote = imported.note.trimmed();
        r.note = oldNote.isEmpty() ? newNote
                 : newNote.isEmpty() ? oldNote
                                     : oldNote + QStringLiteral(": ") + newNote;
        r.addr1 = imported.addr1;
        r.addr2 = imported.addr2;
        r.addr3 = imported.addr3;
        r.addr4 = imported.addr4;
        r.zip = imported.zip;
        r.phone = imported.phone;
        r.fax = imported.fax;
        r.email = imported.email;
        return m_store.writeOnce([this] { m_store.StoreCUST6(); }) ? LineOutcome::Updated
                                                                   : LineOutcome::Failed;
    }
    const data::CustomerBuffer imported = c;
    const int number = takeCustomerNumber();
    return appendAndStore([&] {
        m_store.customer = imported;
        m_store.customer.cuno = number;
        m_store.StoreCUST6();
    });
}

LineOutcome LineImporter::appendAndStore(const std::function<void()> &store)
{
    // A write the disk refuses (a full disk, most often) ends the import at this line: the
    // engine's report of it is shown once, and the line is not counted as stored.
    DATA4 *table = m_store.data(m_kind == ImportKind::Customers ? TableId::CUST6 : TableId::Prod5);
    bool appended = false;
    const bool written = m_store.writeOnce([&] {
        appended = d4appendBlank(table) == 0;
        if (appended)
            store();
    });
    return written && appended ? LineOutcome::Added : LineOutcome::Failed;
}

long LineImporter::findCustomer(const QByteArray &lastAsRead, const QByteArray &firstAsRead,
                                const QByteArray &zip)
{
    DATA4 *table = m_store.data(TableId::CUST6);
    d4tagSelectP(table, d4tag(table, "cname"));
    const QByteArray last = upperAscii(lastAsRead).trimmed();
    const QByteArray first = firstAsRead.trimmed();
    // The tag orders by the last name padded to its width, then the first name. Seeking the
    // last and the first name goes straight to the records of that name, where a seek on the
    // last name alone would walk every customer sharing it (thousands of Smiths). The last name
    // is sought as read, which finds what an earlier import of the same file stored, and
    // trimmed, which finds what the editor stored. First names are compared trimmed: those
    // stored with blanks (or other characters below a blank) in front sort before every other
    // first name of their last name and are walked from the start of the name; all others
    // start with the trimmed first name and are sought by it. Records come in tag order, as a
    // walk over every record of the last name would meet them.
    QList<QByteArray> lasts{upperAscii(lastAsRead)};
    if (lasts.first() != last)
        lasts.append(last);
    auto recordFirst = [table] {
        return upperAscii(QByteArray(f4str(d4field(table, "first"))).left(kFirstWidth));
    };
    auto matches = [&](const QByteArray &stored) {
        return stored.trimmed() == first && fieldBytes(table, "zip", kZipWidth) == zip;
    };
    for (const QByteArray &l : lasts) {
        const QByteArray padded = l + QByteArray(kLastWidth - l.size(), ' ');
        for (int rc = d4seek(table, padded.constData()); rc == 0 || rc == 2;
             rc = d4skip(table, 1)) {
            const QByteArray stored = recordFirst();
            if (fieldBytes(table, "last", kLastWidth) != last || stored.isEmpty()
                || static_cast<unsigned char>(stored.at(0)) > ' ')
                break;
            if (matches(stored))
                return d4recNo(table);
        }
        if (first.isEmpty())
            continue; // an empty first name is stored as blanks: walked above
        const QByteArray key = padded + first;
        for (int rc = d4seek(table, key.constData()); rc == 0 || rc == 2;
             rc = d4skip(table, 1)) {
            const QByteArray stored = recordFirst();
            if (fieldBytes(table, "last", kLastWidth) != last || !stored.startsWith(first))
                break;
            if (matches(stored))
                return d4recNo(table);
        }
    }
    return 0;
}

int LineImporter::takeCustomerNumber()
{
    if (m_nextNumber == 0) {
        m_nextNumber = masters::NextCustomerNumber(m_store);
    } else {
        // Every number below m_nextNumber is taken now; the next free one above is the first
        // gap, found by seeking the numbers that follow rather than walking the table.
        while (numberTaken(m_nextNumber))
            ++m_nextNumber;
    }
    return m_nextNumber++;
}

bool LineImporter::numberTaken(int number)
{
    DATA4 *table = m_store.data(TableId::CUST6);
    TAG4 *previous = d4tagSelected(table);
    d4tagSelectP(table, d4tag(table, "CCNO"));
    const QByteArray key = core::numberKey(number, 6).toLatin1();
    const bool taken = d4seek(table, key.constData()) == 0;
    d4tagSelectP(table, previous);
    return taken;
}

LineOutcome LineImporter::importProductLine(const QString &line)
{
    data::ProductBuffer &p = m_store.product;
    p = data::ProductBuffer{};
    const QStringList fields = SplitLine(line, m_delimiter);
    if (fields.size() < FieldCount(m_format))
        return LineOutcome::Skipped;
    auto item = [&](int slot) { return FieldOf(fields, Slot(m_format, slot)); };
    p.PrID = item(kProductId).trimmed();
    p.PDesc = item(kDescription1);
    p.IComm = item(kDescription2);
    // A number as the program reads every number typed: in the locale's notation.
    p.UPrice = core::readNumber(item(kListPrice), m_store.locale.decimalSeparator()).value_or(0);
    if (p.PrID.isEmpty())
        return LineOutcome::Skipped;
    if (!storable({&p.PrID, &p.PDesc, &p.IComm}))
        return LineOutcome::Refused;

    if (!m_trial)
        core::ShowStatus(m_status, QStringLiteral("Importing Product ID: ") + p.PrID);
    const QByteArray id = matchText(p.PrID, kIdWidth);
    const long found = findProduct(id);
    if (m_trial) {
        if (found > 0 || m_trialKeys.contains(id))
            return LineOutcome::Updated;
        m_trialKeys.insert(id);
        return LineOutcome::Added;
    }
    const data::ProductBuffer imported = p;
    if (found > 0) {
        m_store.LoadProd5();
        data::ProductBuffer &r = m_store.product;
        // Licence code, product text, the flags, reorder level and stock on hand stay.
        r.PrID = imported.PrID;
        r.PDesc = imported.PDesc;
        r.IComm = imported.IComm;
        r.UPrice = imported.UPrice;
        return m_store.writeOnce([this] { m_store.StoreProd5(); }) ? LineOutcome::Updated
                                                                   : LineOutcome::Failed;
    }
    return appendAndStore([&] {
        m_store.product = imported;
        m_store.StoreProd5();
    });
}

long LineImporter::findProduct(const QByteArray &id)
{
    DATA4 *table = m_store.data(TableId::Prod5);
    d4tagSelectP(table, d4tag(table, "Prod"));
    const int rc = d4seek(table, id.constData());
    if ((rc == 0 || rc == 2) && fieldBytes(table, "PrID", kIdWidth) == id)
        return d4recNo(table);
    return 0;
}

ImportResult RunImport(data::DataStore &store, ImportKind kind, const QString &path, int group,
                       core::StatusSink &status)
{
    ImportResult result;
    ImportFile file(path);
    if (!file.open()) {
        result.fileUnreadable = true;
        return result;
    }
    const TableId id = kind == ImportKind::Customers ? TableId::CUST6 : TableId::Prod5;
    if (!store.open(id))
        return result;
    CODE4 *engine = store.engine();
    // Each record is flushed as it is stored, inside one flush group: the disk is waited for
    // once, at the end, instead of once per record, which is what makes a large file take
    // seconds rather than minutes. The tags it changes stay marked on the disk until then, so
    // a stop in between leaves them to be rebuilt from the table on the next open; the safety
    // copy taken before the import takes the whole import back.
    code4flushGroupBegin(engine);
    ThrottledStatus throttled(status);
    data::ImportFormatBuffer format = store.importFormat;
    format.values[kTypeIndex] = int(kind);
    LineImporter importer(store, format, group, throttled);
    QString line;
    long number = 0;
    int percent = -1;
    while (file.readLine(&line, &number)) {
        const LineOutcome outcome = importer.importLine(line);
        if (outcome == LineOutcome::Added)
            ++result.added;
        else if (outcome == LineOutcome::Updated)
            ++result.updated;
        else if (outcome == LineOutcome::Refused) {
            if (result.refused++ == 0)
                result.firstRefusedLine = number;
        } else if (outcome == LineOutcome::Failed) {
            result.failedLine = number;
            break;
        }
        if (file.percentRead() != percent) {
            percent = file.percentRead();
            core::ShowProgress(throttled, percent);
        }
    }
    result.readStopped = !file.readOk();
    // The last writes reach the disk here. After a line that could not be written the user has
    // been told, and what the close meets is the same fault.
    const bool report = store.reportEngineErrors();
    if (result.failedLine > 0)
        store.setReportEngineErrors(false);
    const bool closed = store.writeOnce([&] {
        d4flush(store.data(id));
        code4flushGroupEnd(engine);
        store.close(id);
    });
    store.setReportEngineErrors(report);
    result.closeFailed = !closed && result.failedLine == 0;
    core::ShowStatus(status, QString());
    return result;
}

QString ClosingMessage(ImportKind kind, const ImportResult &r)
{
    const QString noun = kind == ImportKind::Customers ? QStringLiteral("Customers")
                                                       : QStringLiteral("Products");
    QString text = QString::number(r.added) + u' ' + noun + QStringLiteral(" Added  ")
                   + QString::number(r.updated) + u' ' + noun + QStringLiteral(" Updated");
    if (r.refused > 0)
        text += QStringLiteral("\n%1 line(s) not imported: they hold characters that cannot be "
                               "stored (the first is line %2).")
                    .arg(r.refused)
                    .arg(r.firstRefusedLine);
    if (r.failedLine > 0)
        text += QStringLiteral("\nThe import stopped at line %1: its record could not be written "
                               "(is the disk full?). %2 record(s) were stored before it.")
                    .arg(r.failedLine)
                    .arg(r.added + r.updated);
    if (r.closeFailed)
        text += QStringLiteral("\nThe last records could not all be written to the disk (is it "
                               "full?). Import the file again once there is room.");
    if (r.readStopped)
        text += QStringLiteral("\nThe file could not be read to its end; the lines before the "
                               "fault were imported.");
    return text;
}

ImportPreview PreviewImport(data::DataStore &store, ImportKind kind, const QString &path,
                            int rows)
{
    ImportPreview preview;
    data::ImportFormatBuffer format = store.importFormat;
    format.values[kTypeIndex] = int(kind);
    QList<int> mapped;
    for (int slot = 1; slot <= SlotCount(kind); ++slot) {
        if (Slot(format, slot) > 0) {
            mapped.append(slot);
            preview.headings.append(SlotCaption(kind, slot));
        }
    }
    ImportFile file(path);
    if (!file.open()) {
        preview.counts.fileUnreadable = true;
        return preview;
    }
    const TableId id = kind == ImportKind::Customers ? TableId::CUST6 : TableId::Prod5;
    const bool wasOpen = store.data(id) != nullptr;
    if (!wasOpen && !store.open(id))
        return preview;
    core::RecordingStatus quiet;
    LineImporter trial(store, format, 0, quiet, true);
    const QChar delimiter(char16_t(std::clamp(Delimiter(format), 0, 0xFFFF)));
    QString line;
    long number = 0;
    ImportResult &r = preview.counts;
    while (file.readLine(&line, &number)) {
        const LineOutcome outcome = trial.importLine(line);
        if (outcome == LineOutcome::Added)
            ++r.added;
        else if (outcome == LineOutcome::Updated)
            ++r.updated;
        else if (outcome == LineOutcome::Refused && r.refused++ == 0)
            r.firstRefusedLine = number;
        if (preview.rows.size() < rows && outcome != LineOutcome::Skipped) {
            const QStringList fields = SplitLine(line, delimiter);
            QStringList row;
            for (int slot : mapped)
                row.append(FieldOf(fields, Slot(format, slot)));
            preview.rows.append(row);
        }
    }
    r.readStopped = !file.readOk();
    if (!wasOpen)
        store.close(id);
    return preview;
}

} // namespace import
