#pragma once

#include "data/Catalogue.h"

#include <QString>

#include <functional>
#include <vector>

namespace core {
class StatusSink;
}

namespace data {

class DataStore;

// A copy of tables taken before a command changes them in a way that cannot be undone
// otherwise (the upgrade of earlier data, the deletion of inactive customers). The layout is
// in docs/formats.md ("Safety copies").
//
// TakeSafetyCopy() copies the .dbf and .dbt files of `tables`, as they are spelled in the
// working directory, into a new folder of the working directory named `prefix` followed by
// yyyyMMdd-hhmmss (and -2, -3 ... when that exists), each file through a temporary name and a
// rename (CopyFileSafely), so the folder never holds a torn file. The status text reads
// "Saving a copy of the data" meanwhile and is cleared afterwards. No table may be open.
//
// `afterCopy`, when given, is a further step that belongs to the copy (the upgrade writes its
// marker there); its failure counts as the copy's. When anything fails, the half-made folder
// is removed and the user is told that nothing has been changed; `taken` is false then and
// the caller must not go on. On success nothing is shown: the caller says where the copy is.
struct SafetyCopy
{
    QString folder;
    bool taken = false;
};

SafetyCopy TakeSafetyCopy(DataStore &store, core::StatusSink &status, const QString &prefix,
                          const std::vector<TableId> &tables,
                          const std::function<bool(const QString &folder)> &afterCopy = {});

// Every table of the catalogue, for a copy of all the data.
std::vector<TableId> AllTables();

} // namespace data
