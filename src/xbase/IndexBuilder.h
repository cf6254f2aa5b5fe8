#pragma once

// Makes a whole index file from a table: every record's key is computed in one pass over the
// table, the keys are sorted in memory by (key, record number), and the file is written
// bottom-up. Deleted records are indexed like any other. The file is written at exactly
// `path` and not synced; callers build under a temporary name, make the file durable and
// then rename it into place.

#include "DbfFile.h"
#include "KeyExpression.h"
#include "NtxFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xbase {

// What index creation adds to a tag's file name while it builds the new file. Opening a table
// deletes such a file, left by a build that was cut short; a pack's ".tmp" files are handled
// apart (see the table's recovery on open).
constexpr const char *kIndexBuildSuffix = ".new";

bool buildIndex(DbfFile &dbf, const KeyExpression &expr, const std::string &path,
                const std::string &tagName, std::string *error);

// Which records of a table a rewrite keeps, and their new numbers: a bitmap over the old
// record numbers with the count of kept records before each 64 of them, so a lookup reads
// two small arrays (a few hundred KB for millions of records) rather than a table of numbers.
class RecordRenumbering
{
public:
    explicit RecordRenumbering(uint32_t oldCount = 0);
    // Marks a record kept; records are given in increasing order. Returns its new number.
    uint32_t keep(uint32_t oldRecno);
    // The new number of an old record, 0 when it is dropped or was never a record.
    uint32_t newRecno(uint32_t oldRecno) const
    {
        if (oldRecno == 0 || oldRecno > m_oldCount) return 0;
        const uint32_t i = oldRecno - 1;
        const uint64_t word = m_bits[i / 64];
        const uint64_t bit = uint64_t(1) << (i % 64);
        if (!(word & bit)) return 0;
        return m_before[i / 64] + ones(word & (bit - 1)) + 1;
    }
    uint32_t kept() const { return m_kept; }

private:
    // The bits set, counted without the call a portable build makes for __builtin_popcount.
    static uint32_t ones(uint64_t x)
    {
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return uint32_t((x * 0x0101010101010101ull) >> 56);
    }

    uint32_t m_oldCount;
    uint32_t m_kept = 0;
    std::vector<uint64_t> m_bits;
    std::vector<uint32_t> m_before;  // kept records before each word
};

// What an index's entries add up to, whatever their order: the sum of a mix of each entry's
// record number and key. buildIndexesInOrder sums it over the new table's records and over
// the old tag's entries: when the two agree (and so do the counts), the tag holds exactly one
// entry with the right key for every record kept.
uint64_t entryDigest(uint32_t recno, const char *key, size_t length);

// The tags of a table rewritten with its records kept in their order (pack, zap), made from
// the tags' old files instead of from the table: each old file is walked in order (through a
// handle and a small cache of its own), its entries of records dropped left out and the others
// renumbered, and written to the new file as they come, so nothing is sorted and no array of
// entries is held. Two tags are made at a time, on two threads. An old file must bear its new
// tag out exactly: its entries in key order (the file's own order checks on), equal keys in
// record-number order, and one entry for each kept record with that record's key (their
// count and entryDigest sum agree with the same sum over the new table's records, which each
// job reads on its own thread from `table`, settled). When it does not, the job's `made` is
// false with `why` set and nothing is left at its `path`: the caller builds that tag from the
// new table.
struct InOrderTag
{
    std::string oldPath;
    const KeyExpression *expr = nullptr;
    std::string path;
    std::string tagName;
    bool made = false;
    std::string why;
};
void buildIndexesInOrder(std::vector<InOrderTag> &tags, const DbfFile &table,
                         const RecordRenumbering &renumbering);

} // namespace xbase
