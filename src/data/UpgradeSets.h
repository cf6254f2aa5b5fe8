#pragma once

#include "data/Catalogue.h"
#include "xbase/EngineApi.h"

#include <functional>
#include <vector>

// The three earlier file sets the upgrade takes over: the files that must be there, the files
// copied as they are (with the progress shown after each), and the old tables converted into
// current ones with their field mappings. docs/formats.md ("Upgrade of earlier data") lists
// the old layouts.
namespace data {

class DataStore;

struct CopyStep
{
    const char *name; // the same name in the chosen and the working directory
    int progressAfter;
};

struct Conversion
{
    const char *oldTable; // name without extension, in the chosen directory
    TableId table;
    std::vector<const char *> oldFields; // read in this order
    // Sets the buffer fields that are not read, once before the first record.
    std::function<void(DataStore &)> setUnread;
    // The old record's fields (in oldFields order) into the current table's buffer.
    std::function<void(DataStore &, const std::vector<FIELD4 *> &)> read;
    // Progress after the i-th of n records: base + span * i / n, truncated.
    int progressBase;
    int progressSpan;
    bool compactMemo;   // compact the memo file after emptying the table
    bool customerCount; // "Writing Customer Record " and the count, after each record
};

struct FileSet
{
    const char *warning;
    std::vector<const char *> required;
    std::vector<CopyStep> copies;
    bool skipCopiesInPlace; // no copies when the chosen directory is the working one
    std::vector<Conversion> conversions;
    int progressAtEnd;         // shown after the conversions; 0 for none
    bool transferDescriptions; // fill the items' descriptions from the products at the end
};

const FileSet &version2Set();
const FileSet &version1Set();
const FileSet &corvaleSet();

} // namespace data
