#include "ImportUndo.h"

#include "core/Status.h"
#include "data/Catalogue.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace import {
namespace {

const QString kFolder = QStringLiteral("ImportUndo");

data::TableId tableOf(ImportKind kind)
{
    return kind == ImportKind::Customers ? data::TableId::CUST6 : data::TableId::Prod5;
}

QString folderOf(data::DataStore &store) { return store.directory() + u'/' + kFolder; }

// The table's own files: the .dbf and, for tables with memos, the .dbt.
QStringList tableFiles(ImportKind kind)
{
    const data::TableDef &def = data::tableDef(tableOf(kind));
    const QString name = QString::fromLatin1(def.name);
    QStringList files{name + QStringLiteral(".dbf")};
    if (def.hasMemo())
        files.append(name + QStringLiteral(".dbt"));
    return files;
}

QString stampName(ImportKind kind)
{
    return QString::fromLatin1(data::tableDef(tableOf(kind)).name) + QStringLiteral(".after");
}

QString markerName(ImportKind kind)
{
    return QString::fromLatin1(data::tableDef(tableOf(kind)).name) + QStringLiteral(".restoring");
}

// "name size mtime-in-ms" per file, one a line.
QByteArray stampOf(const QString &directory, const QStringList &files)
{
    QByteArray out;
    for (const QString &f : files) {
        const QFileInfo info(directory + u'/' + f);
        out += f.toUtf8() + ' ' + QByteArray::number(info.size()) + ' '
               + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return out;
}

bool syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies `from` to `to` through a temporary file renamed into place once it is on the disk.
bool copyWhole(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

bool TakeSafetyCopy(data::DataStore &store, ImportKind kind, QString *error)
{
    const QString folder = folderOf(store);
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Unable to create the folder ") + folder;
        return false;
    }
    // A copy that is not complete is no copy: the old stamp goes first, so a stop part way
    // leaves no undo offered rather than a wrong one.
    QFile::remove(folder + u'/' + stampName(kind));
    QFile::remove(folder + u'/' + markerName(kind));
    for (const QString &f : tableFiles(kind)) {
        if (!copyWhole(store.directory() + u'/' + f, folder + u'/' + f)) {
            *error = QStringLiteral("Unable to copy ") + f + QStringLiteral(" to ") + folder;
            return false;
        }
    }
    return true;
}

void NoteImportDone(data::DataStore &store, ImportKind kind)
{
    const QString folder = folderOf(store);
    writeWhole(folder + u'/' + stampName(kind), stampOf(store.directory(), tableFiles(kind)));
}

UndoState UndoStateOf(data::DataStore &store, ImportKind kind)
{
    const QString folder = folderOf(store);
    if (QFile::exists(folder + u'/' + markerName(kind)))
        return UndoState::Available;
    QFile stamp(folder + u'/' + stampName(kind));
    if (!stamp.open(QIODevice::ReadOnly))
        return UndoState::None;
    for (const QString &f : tableFiles(kind))
        if (!QFile::exists(folder + u'/' + f))
            return UndoState::None;
    return stamp.readAll() == stampOf(store.directory(), tableFiles(kind)) ? UndoState::Available
                                                                             : UndoState::TableChanged;
}

bool UndoImport(data::DataStore &store, ImportKind kind, core::StatusSink &status,
                QString *error)
{
    if (UndoStateOf(store, kind) != UndoState::Available) {
        *error = QStringLiteral("There is no import to undo.");
        return false;
    }
    const QString folder = folderOf(store);
    const QString dir = store.directory();
    const QStringList files = tableFiles(kind);
    core::ShowStatus(status, QStringLiteral("Undoing the last import"));
    // 1. The copies go beside the table files under temporary names, whole and synced; a stop
    //    here leaves the table as the import left it.
    const QString marker = folder + u'/' + markerName(kind);
    if (!QFile::exists(marker)) {
        for (const QString &f : files) {
            if (!copyWhole(folder + u'/' + f, dir + u'/' + f + QStringLiteral(".undo"))) {
                *error = QStringLiteral("Unable to write ") + f + QStringLiteral(".undo");
                core::ShowStatus(status, QString());
                return false;
            }
        }
        // 2. From the marker on, the undo is under way: it is offered again, without the
        //    check for changes, until it has completed.
        if (!writeWhole(marker, "restoring\n")) {
            *error = QStringLiteral("Unable to write ") + marker;
            core::ShowStatus(status, QString());
            return false;
        }
    }
    // 3. The index files describe the imported records. Removed before the table files are
    //    replaced, they are rebuilt whatever happens next: here, or by the start-up check for
    //    missing index files.
    for (const data::RebuildStep &step : data::rebuildSteps()) {
        if (step.table != tableOf(kind))
            continue;
        for (const char *name : step.testedFiles)
            QFile::remove(dir + u'/' + QString::fromLatin1(name));
    }
    // 4. Each table file is replaced by a rename. A temporary file already renamed on an
    //    earlier, interrupted run is gone; its table file is then already the copy.
    for (const QString &f : files) {
        const QString from = dir + u'/' + f + QStringLiteral(".undo");
        if (QFile::exists(from)
            && std::rename(QFile::encodeName(from).constData(),
                           QFile::encodeName(dir + u'/' + f).constData())
                   != 0) {
            *error = QStringLiteral("Unable to replace ") + f;
            core::ShowStatus(status, QString());
            return false;
        }
    }
    syncPath(dir);
    data::RebuildIndexes(store, status, true);
    // 5. The copy has served; removing the marker last ends the undo.
    for (const QString &f : files)
        QFile::remove(folder + u'/' + f);
    QFile::remove(folder + u'/' + stampName(kind));
    QFile::remove(marker);
    core::ShowStatus(status, QString());
    return true;
}

} // namespace import
