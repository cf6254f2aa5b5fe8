/*
 * Saves copies of chosen tables' data and memo files into a new time-stamped folder inside the
 * working directory. TakeSafetyCopy names the folder, copies each file with CopyFileSafely, then
 * runs the caller's afterCopy on the folder. Any failure removes the folder, tells the user, and
 * returns with taken left false.
 */
#include "SafetyCopy.h"

#include "DataStore.h"
#include "FileMaintenance.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "xbase/File.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace data {

namespace {

QString inDirectory(const QString &directory, const QString &name)
{
    QString d = directory;
    if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
    return d + name;
}

// The .dbf and .dbt files of the tables as they are spelled in the working directory.
QStringList tableFiles(const DataStore &store, const std::vector<TableId> &tables)
{
    QStringList files;
    for (TableId id : tables) {
        for (const char *ext : {".dbf", ".dbt"}) {
            const QString wanted =
                inDirectory(store.directory(), QLatin1String(tableDef(id).name) + ext);
            // A table that has no memo file, or is missing altogether, adds nothing here rather
            // than failing the copy.
            const std::string found = xbase::fs::findNoCase(QFile::encodeName(wanted).toStdString());
            if (!found.empty()) files.append(QFile::decodeName(found.c_str()));
        }
    }
    return files;
}

} // namespace

std::vector<TableId> AllTables()
{
    std::vector<TableId> all;
    for (const TableDef &def : catalogue()) all.push_back(def.id);
    return all;
}

SafetyCopy TakeSafetyCopy(DataStore &store, core::StatusSink &status, const QString &prefix,
                          const std::vector<TableId> &tables,
                          const std::function<bool(const QString &folder)> &afterCopy)
{
    core::ShowStatus(status, QStringLiteral("Saving a copy of the data"));
    // The stamp has one-second resolution: a second copy made within the same second gets "-2",
    // then "-3", appended to the same stamp.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    SafetyCopy copy;
    copy.folder = inDirectory(store.directory(), prefix) + stamp;
    for (int n = 2; QFileInfo::exists(copy.folder); ++n)
        copy.folder = inDirectory(store.directory(), prefix) + stamp + QStringLiteral("-%1").arg(n);
    // If the folder cannot be made, the loop below stops at once and no file is copied.
    bool ok = QDir().mkdir(copy.folder);
    for (const QString &file : tableFiles(store, tables)) {
        if (!ok) break;
        ok = CopyFileSafely(file, copy.folder + QLatin1Char('/') + QFileInfo(file).fileName())
                 .error == 0;
    }
    // Runs only when every file was copied. A false result counts as a failure, so the folder is
    // removed in that case too.
    if (ok && afterCopy) ok = afterCopy(copy.folder);
    core::ShowStatus(status, QString());
    if (!ok) {
        QDir(copy.folder).removeRecursively();
        store.prompts().information(
            QStringLiteral("Unable to make a copy of your data in ") + copy.folder +
            QStringLiteral("\r\nNothing has been changed. Check that the disk is not full."));
        // taken stays false, so the caller can tell that no copy was saved.
        return copy;
    }
    copy.taken = true;
    return copy;
}

} // namespace data
