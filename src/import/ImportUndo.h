#pragma once

#include "ImportFormat.h"

#include <QString>

namespace core {
class StatusSink;
}
namespace data {
class DataStore;
}

// Undoing a whole import. Before an import stores anything, the table it writes (CUST6 or
// Prod5, with its memo file) is copied into the folder ImportUndo of the data directory; when
// the import ends, the sizes and times of the table's files are noted beside the copy. Undo
// puts the copy back and rebuilds the table's indexes, but only while the table is exactly as
// the import left it: a change made since (an edit, another command) would otherwise be lost.
// The next import of the same kind replaces the copy; undo removes it. docs/formats.md
// describes the folder.
namespace import {

// Takes the safety copy for an import of `kind`. No table may be open but ImportF. False
// (with the reason in *error) when the copy cannot be written; the import must not start.
bool TakeSafetyCopy(data::DataStore &store, ImportKind kind, QString *error);
// Notes the state the import left the table in. The table must be closed.
void NoteImportDone(data::DataStore &store, ImportKind kind);

enum class UndoState { None, Available, TableChanged };
UndoState UndoStateOf(data::DataStore &store, ImportKind kind);

// Puts the safety copy back, rebuilds the table's indexes and removes the copy. The table must
// be closed. False with the reason in *error when it cannot; the table is then as before, or,
// after a stop in the middle, the undo can be run again and completes.
bool UndoImport(data::DataStore &store, ImportKind kind, core::StatusSink &status,
                QString *error);

} // namespace import
