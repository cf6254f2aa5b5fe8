#pragma once

#include <string>

// Writes a directory holding one of the earlier file sets, with the old table names and field
// names and the field widths docs/formats.md lists ("Upgrade of earlier data"), filled with
// deterministic records: every seventh record of each table is marked deleted, memos carry
// blanks around their text and line breaks, some dates are blank, and a few items name a
// product in small letters or one that no longer exists. The tables are written through the
// engine interface only, not through the program's record buffers, so that what the upgrade
// reads does not depend on what it writes.
namespace olddata {

enum class OldSet { Version1, Version2, Corvale };

struct OldDataSize
{
    int customers = 24;
    int invoices = 40;
    int itemsPerInvoice = 2;
    int products = 12;
};

// Writes the set into `directory` (made when missing). Refuses, with *error, a directory that
// holds a table of the set already.
bool writeOldSet(OldSet set, const std::string &directory, const OldDataSize &size,
                 std::string *error);

} // namespace olddata
