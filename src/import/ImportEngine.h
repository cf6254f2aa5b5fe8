#pragma once

#include "ImportFormat.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace core {
class StatusSink;
}
namespace data {
class DataStore;
}

// The import of customers and products from a delimited text file through an import format.
// Each line is matched through an index (tag cname for customers, tag Prod for products): one
// seek per line, never a scan. A match is updated, anything else added.
namespace import {

// What became of one line.
enum class LineOutcome {
    Added,
    Updated,
    Skipped,  // fewer fields than the format asks for, or a product line without an ID
    Refused,  // a text to be stored holds a character the tables' character set cannot hold
    Failed,   // the record could not be written (a full disk); the import stops
};

// Imports lines one at a time into CUST6 or Prod5. The table must be open; the format is a copy
// taken when the importer is made. In a trial run nothing is written: the outcome of every line
// is what a real run would report, records the trial would have added included (their keys are
// remembered, so the same line twice counts one addition and one update).
class LineImporter
{
public:
    LineImporter(data::DataStore &store, const data::ImportFormatBuffer &format, int group,
                 core::StatusSink &status, bool trial = false);

    ImportKind kind() const { return m_kind; }
    LineOutcome importCustomerLine(const QString &line);
    LineOutcome importProductLine(const QString &line);
    LineOutcome importLine(const QString &line);

private:
    long findCustomer(const QByteArray &last, const QByteArray &first, const QByteArray &zip);
    long findProduct(const QByteArray &id);
    LineOutcome appendAndStore(const std::function<void()> &store);
    int takeCustomerNumber();
    bool numberTaken(int number);

    data::DataStore &m_store;
    data::ImportFormatBuffer m_format;
    ImportKind m_kind;
    int m_group;
    core::StatusSink &m_status;
    bool m_trial;
    QChar m_delimiter;
    // The next customer number: found by the first-gap walk once, then carried forward.
    int m_nextNumber = 0;
    QSet<QByteArray> m_trialKeys;
};

// The counts of one import, and where it stopped if it stopped early.
struct ImportResult
{
    long added = 0;
    long updated = 0;
    long refused = 0;
    long firstRefusedLine = 0;  // line number in the file of the first refused line
    long failedLine = 0;        // the line whose record could not be written; 0 when none
    bool closeFailed = false;   // the last writes, when the table was closed, failed
    bool fileUnreadable = false;
    bool readStopped = false;   // a read failed part way; the lines before it were imported
};

// Imports the file at `path` with the current format of kind `kind` (the buffer
// store.importFormat). Customers added go to group `group`. Opens CUST6 or Prod5 and closes it
// again; status shows each record as it is imported and is cleared at the end. Every record is
// written as it is imported, and the table is synced to the disk at the end.
ImportResult RunImport(data::DataStore &store, ImportKind kind, const QString &path, int group,
                       core::StatusSink &status);

// The closing message: "12 Customers Added  3 Customers Updated", with what was refused and
// where the import stopped on lines after it.
QString ClosingMessage(ImportKind kind, const ImportResult &result);

// What an import would do, without writing: the first `rows` lines that have enough fields,
// split into the mapped items, and the counts a run would report. The table is opened and
// closed; the format is store.importFormat.
struct ImportPreview
{
    QStringList headings;          // the captions of the mapped items, in slot order
    QList<QStringList> rows;       // their texts, as they would be stored
    ImportResult counts;
};
ImportPreview PreviewImport(data::DataStore &store, ImportKind kind, const QString &path,
                            int rows);

} // namespace import
