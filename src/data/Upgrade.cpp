#include "Upgrade.h"

#include "DataStore.h"
#include "FieldValues.h"
#include "FileMaintenance.h"
#include "Maintenance.h"
#include "UpgradeSets.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "xbase/File.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <strings.h>

namespace data {

namespace {

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}
QString fromLocal(const std::string &path)
{
    return QFile::decodeName(path.c_str());
}

QString inDirectory(const QString &directory, const char *name)
{
    QString d = directory;
    if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
    return d + QLatin1String(name);
}

// The file as it is spelled on the disk, found without regard to case; empty when absent.
QString findFile(const QString &directory, const char *name)
{
    return fromLocal(xbase::fs::findNoCase(local(inDirectory(directory, name))));
}

// The working directory chosen as the old one, however it was spelled: copying the tables onto
// themselves is skipped.
bool sameDirectory(const QString &a, const QString &b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b)) return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Shows a percentage only when it differs from the one shown last: a conversion of a large
// table would otherwise redraw the bar once per record.
class Progress
{
public:
    explicit Progress(core::StatusSink &status) : m_status(status) {}
    void show(int percent)
    {
        if (percent == m_last) return;
        m_last = percent;
        core::ShowProgress(m_status, percent);
    }
    // The next show() draws whatever it is given (after a status text cleared the bar).
    void forget() { m_last = -1; }

private:
    core::StatusSink &m_status;
    int m_last = -1;
};

QString markerPath(const DataStore &store)
{
    return inDirectory(store.directory(), kUnfinishedUpgradeMarker);
}

QString howToRestore(const QString &folder)
{
    return QStringLiteral("Your data as they were before the upgrade are in ") + folder +
           QStringLiteral("\r\nTo get them back, choose File Maintenance, Restore, and that "
                          "folder.");
}

// The .dbf and .dbt files of the twelve tables as they are spelled in the working directory.
QStringList currentTableFiles(const DataStore &store)
{
    QStringList files;
    for (const TableDef &def : catalogue()) {
        for (const char *ext : {".dbf", ".dbt"}) {
            const QString found =
                findFile(store.directory(), (std::string(def.name) + ext).c_str());
            if (!found.isEmpty()) files.append(found);
        }
    }
    return files;
}

// Copies every current table file into a new folder in the working directory and writes the
// marker naming it. False (after the message, with the folder and marker removed) when either
// could not be written; nothing has been changed then.
bool takeSafetyCopy(UpgradeRun &run)
{
    DataStore &store = run.store;
    core::ShowStatus(run.status, QStringLiteral("Saving a copy of the data"));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString folder = inDirectory(store.directory(), kSafetyCopyPrefix) + stamp;
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = inDirectory(store.directory(), kSafetyCopyPrefix) + stamp +
                 QStringLiteral("-%1").arg(n);
    bool ok = QDir().mkdir(folder);
    for (const QString &file : currentTableFiles(store)) {
        if (!ok) break;
        ok =
            CopyFileSafely(file, folder + QLatin1Char('/') + QFileInfo(file).fileName()).error == 0;
    }
    if (ok) {
        QSaveFile marker(markerPath(store));
        ok = marker.open(QIODevice::WriteOnly) &&
             marker.write(QFile::encodeName(folder) + '\n') > 0 && marker.commit();
    }
    core::ShowStatus(run.status, QString());
    if (!ok) {
        QDir(folder).removeRecursively();
        store.prompts().information(
            QStringLiteral("Unable to make a copy of your data in ") + folder +
            QStringLiteral("\r\nNothing has been changed. Check that the disk is not full."));
        return false;
    }
    run.safetyCopy = folder;
    store.prompts().information(
        QStringLiteral("Your data as they were before the upgrade have been copied to ") + folder);
    return true;
}

void removeMarker(const DataStore &store)
{
    QFile::remove(markerPath(store));
}

// The set's files: the required ones, and the copied ones (a table copied without its memo
// file could not be opened afterwards, so a missing copy counts as an incomplete set too).
bool setComplete(const FileSet &set, const QString &directory)
{
    for (const char *name : set.required)
        if (findFile(directory, name).isEmpty()) return false;
    for (const CopyStep &copy : set.copies)
        if (findFile(directory, copy.name).isEmpty()) return false;
    return true;
}

bool removeIndexFiles(const DataStore &store, TableId id);

bool copyOldFile(const DataStore &store, const QString &directory, const char *name)
{
    const QString from = findFile(directory, name);
    if (from.isEmpty()) return false;
    // A table replaced by its old copy loses its index files first, for the reason the
    // conversions do (see convertTable).
    for (const TableDef &def : catalogue())
        if (QString::fromLatin1(def.name)
                    .append(QStringLiteral(".dbf"))
                    .compare(QLatin1String(name), Qt::CaseInsensitive) == 0 &&
            !removeIndexFiles(store, def.id))
            return false;
    // A current table of the same name under another spelling is the one replaced.
    QString to = findFile(store.directory(), name);
    if (to.isEmpty()) to = inDirectory(store.directory(), name);
    return CopyFileSafely(from, to).error == 0;
}

// The tag and group files of a table, found without regard to case; false when one that is
// there cannot be removed.
bool removeIndexFiles(const DataStore &store, TableId id)
{
    for (const RebuildStep &step : rebuildSteps()) {
        if (step.table != id) continue;
        for (const char *name : step.testedFiles) {
            const QString found = findFile(store.directory(), name);
            if (!found.isEmpty() && !QFile::remove(found)) return false;
        }
    }
    return true;
}

void storeBuffer(DataStore &store, TableId id)
{
    switch (id) {
    case TableId::CUST6:
        store.StoreCUST6();
        break;
    case TableId::INV7:
        store.StoreINV7();
        break;
    case TableId::ITM5:
        store.StoreITM5();
        break;
    case TableId::Prod5:
        store.StoreProd5();
        break;
    default:
        break;
    }
}

// One old table into its current table. False when the old table cannot be opened or lacks a
// field, the current table cannot be opened or emptied, or a record cannot be written.
bool convertTable(UpgradeRun &run, const QString &directory, const Conversion &conv)
{
    Progress progress(run.status);
    DataStore &store = run.store;
    CODE4 *c = store.engine();
    const bool failed = [&] {
        code4autoOpen(c, 0);
        DATA4 *old = d4open(c, local(inDirectory(directory, conv.oldTable)).c_str());
        code4autoOpen(c, 1);
        if (!old || code4errorCode(c, 0) < 0) return true;
        std::vector<FIELD4 *> fields;
        for (const char *name : conv.oldFields) {
            FIELD4 *f = d4field(old, name);
            if (!f || code4errorCode(c, 0) < 0) return true;
            fields.push_back(f);
        }
        // The table is filled without its indexes, which are rebuilt at the end. Their files
        // go first: a program stopped before the rebuild finds them missing at its next start
        // and rebuilds them, instead of using tags that describe the records of before.
        if (!removeIndexFiles(store, conv.table)) return true;
        if (!store.open(conv.table, false)) return true;
        DATA4 *d = store.data(conv.table);
        if (d4zap(d, 1, d4recCountDo(d)) < 0) return true;
        if (tableDef(conv.table).hasMemo() && conv.compactMemo && d4memoCompress(d) < 0)
            return true;
        if (code4errorCode(c, 0) < 0) return true;

        // Every record is written without waiting for the disk; the table is synced once at
        // its end. A stop in between is covered by the safety copy and the marker.
        c->syncOnFlush = false;
        conv.setUnread(store);
        const long n = d4recCountDo(old);
        for (long i = 1; i <= n; ++i) {
            // Record order, deletion marks disregarded: a deleted old record is converted too.
            if (d4go(old, i) != 0) return true;
            conv.read(store, fields);
            if (d4appendBlank(d) != 0) return true;
            storeBuffer(store, conv.table);
            if (code4errorCode(c, 0) < 0) return true;
            if (conv.customerCount) {
                core::ShowStatus(run.status, QStringLiteral("Writing Customer Record %1").arg(i));
                progress.forget();
            }
            progress.show(int(conv.progressBase + (long long)conv.progressSpan * i / n));
        }
        c->syncOnFlush = true;
        return d4flush(d) < 0 || code4errorCode(c, 0) < 0;
    }();
    c->syncOnFlush = true;
    const int closed = code4close(c);
    store.closeAll();
    code4errorCode(c, 0);
    return !failed && closed >= 0;
}

// The common start: set complete, warning, safety copy. False when the upgrade is not to go on.
bool startUpgrade(UpgradeRun &run, const FileSet &set, const QString &directory)
{
    core::Prompts &prompts = run.store.prompts();
    if (!setComplete(set, directory)) {
        prompts.information(QStringLiteral("Data files not found in ") + directory);
        return false;
    }
    if (!prompts.warningOkCancel(QLatin1String(set.warning))) return false;
    return takeSafetyCopy(run);
}

// Copies and conversions of a set; false at the first step that fails.
bool convertSet(UpgradeRun &run, const FileSet &set, const QString &directory)
{
    DataStore &store = run.store;
    core::ShowStatus(run.status, QStringLiteral("Converting Data Files"));
    core::ShowProgress(run.status, 5);
    const bool skipCopies = set.skipCopiesInPlace && sameDirectory(directory, store.directory());
    if (run.busy) run.busy(true);
    if (!skipCopies) {
        for (const CopyStep &copy : set.copies) {
            if (!copyOldFile(store, directory, copy.name)) return false;
            core::ShowProgress(run.status, copy.progressAfter);
        }
        code4accessMode(store.engine(), 1);
    }
    for (const Conversion &conv : set.conversions)
        if (!convertTable(run, directory, conv)) return false;
    return true;
}

// Fills every item's description from its product, in item order. False when a table cannot
// be opened or an item cannot be written.
bool transferItemDescriptions(UpgradeRun &run)
{
    DataStore &store = run.store;
    CODE4 *c = store.engine();
    if (!store.OpenProd5() || !store.OpenITM5()) {
        store.closeAll();
        return false;
    }
    core::ShowStatus(run.status, QStringLiteral("Transferring Item Descriptions"));
    DATA4 *items = store.data(TableId::ITM5);
    DATA4 *products = store.data(TableId::Prod5);
    d4tagSelectP(products, d4tag(products, "Prod"));
    const long n = d4recCountDo(items);
    Progress progress(run.status);
    c->syncOnFlush = false;
    bool ok = true;
    long i = 0;
    for (int rc = d4top(items); rc == 0 && ok; rc = d4skip(items, 1)) {
        ++i;
        store.LoadITM5();
        const QByteArray key = store.item.PrID.toUpper().toLatin1();
        if (d4seek(products, key.constData()) == 0) {
            store.LoadProd5();
            store.item.PDesc = store.product.PDesc;
            store.StoreITM5();
        }
        ok = code4errorCode(c, 0) >= 0;
        if (n > 0) progress.show(int(100LL * i / n));
    }
    c->syncOnFlush = true;
    if (ok) ok = d4flush(items) >= 0;
    ok = code4close(c) >= 0 && ok;
    store.closeAll();
    code4errorCode(c, 0);
    return ok;
}

bool runSet(UpgradeRun &run, const FileSet &set, const QString &directory)
{
    if (!startUpgrade(run, set, directory)) return true;
    if (!convertSet(run, set, directory)) return false;
    if (set.progressAtEnd) core::ShowProgress(run.status, set.progressAtEnd);
    RebuildIndexes(run.store, run.status, false);
    if (set.transferDescriptions && !transferItemDescriptions(run)) return false;
    removeMarker(run.store);
    return true;
}

} // namespace

bool UpgradeVersion2(UpgradeRun &run, const QString &directory)
{
    return runSet(run, version2Set(), directory);
}

bool UpgradeVersion1(UpgradeRun &run, const QString &directory)
{
    return runSet(run, version1Set(), directory);
}

bool UpgradeCorvale(UpgradeRun &run, const QString &directory)
{
    return runSet(run, corvaleSet(), directory);
}

void UpgradeData(DataStore &store, core::StatusSink &status, const QString &directory,
                 const std::function<void(bool)> &busy)
{
    if (directory.isEmpty()) return;
    UpgradeRun run{store, status, {}, busy};
    bool ok;
    if (!findFile(directory, "Inv6.dbf").isEmpty())
        ok = UpgradeVersion2(run, directory);
    else if (!findFile(directory, "Inv5.dbf").isEmpty())
        ok = UpgradeVersion1(run, directory);
    else
        ok = UpgradeCorvale(run, directory);
    if (busy) busy(false);
    CODE4 *c = store.engine();
    if (!ok) {
        // Told before the rebuild: on a full disk the rebuild cannot write the indexes and
        // ends the program, and the user must learn where the data of before are all the same.
        store.closeAll();
        store.prompts().information(QStringLiteral("Unable to convert all data files\r\n") +
                                    howToRestore(run.safetyCopy));
        RebuildIndexes(store, status, false);
        removeMarker(store);
    }
    code4autoOpen(c, 1);
    code4accessMode(c, 0);
    PackAll(store, status);
}

QString UpgradeStartDirectory(const QString &root, const QString &working)
{
    struct Default
    {
        const char *tested;
        const char *opens;
    };
    static const Default kDefaults[] = {
        {"vardel_ql/QLR2/Inv5.dbf", "vardel_ql/QLR2"},
        {"vardel_ql/Inv5.dbf", "vardel_ql"},
        {"vardel_cv/Prod4.dbf", "vardel_cv"},
        {"vardel/Prod4.dbf", "vardel"},
    };
    for (const Default &d : kDefaults)
        if (!findFile(root, d.tested).isEmpty()) return QDir::cleanPath(inDirectory(root, d.opens));
    return working;
}

bool ReportUnfinishedUpgrade(DataStore &store)
{
    QFile marker(markerPath(store));
    if (!marker.exists()) return false;
    QString folder;
    if (marker.open(QIODevice::ReadOnly)) folder = QFile::decodeName(marker.readLine().trimmed());
    marker.close();
    store.prompts().information(
        QStringLiteral("An upgrade of data was stopped before it finished: the tables may be "
                       "partly converted.\r\n") +
        howToRestore(folder));
    marker.remove();
    return true;
}

} // namespace data
