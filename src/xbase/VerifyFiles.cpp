// The checks of verifyTable that look past the tags: the memo file against the records'
// memo pointers, and the group file against the tag files in the table's folder.

#include "VerifyFiles.h"

#include "Engine.h"
#include "GroupFile.h"
#include "KeyExpression.h"
#include "NtxFile.h"
#include "NumericText.h"
#include "Table.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <set>
#include <strings.h>

namespace xbase {

namespace {

using Kind = VerifyFault::Kind;

// Every fault is counted, but it is listed only while the whole list is shorter than maxListed,
// which is a total size and not a count for this call. verifyTable passes the current list size
// plus maxFaultsPerTag, so the memo check and the group check each get their own allowance: with
// 40 lines already listed and a limit of 100, lines are added until the list holds 140.
void add(VerifyResult &result, Kind kind, uint32_t recno, const std::string &text,
         size_t maxListed)
{
    ++result.faultCount;
    if (result.faults.size() < maxListed) result.faults.push_back({kind, {}, recno, text});
}

// Goes through unsigned char so that bytes above 0x7F are valid arguments to tolower; file names
// are compared in this lower-cased form.
std::string lower(std::string s)
{
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The memo starting at `block`: true when it ends (0x1A) before `limit` bytes into the file.
bool memoEnds(const File &file, uint64_t block, uint64_t limit, std::string *why)
{
    // The memo's first byte lies at block times the block size, so block 3 starts at 3 *
    // kBlockSize; the search runs from there up to limit.
    uint64_t at = block * MemoFile::kBlockSize;
    char buf[1 << 16];
    while (at < limit) {
        const size_t want = size_t(std::min<uint64_t>(sizeof buf, limit - at));
        // A read that returns fewer bytes than asked for is fine, because at advances by the
        // number of bytes actually read.
        const long long n = file.readSome(at, buf, want);
        if (n < 0) {
            *why = "cannot be read: " + fs::lastErrorText();
            return false;
        }
        // The file ended before limit; this falls through to the "no end mark" result.
        if (n == 0) break;
        // Any 0x1A in the bytes read counts as the end, including one in the memo's first block.
        if (std::memchr(buf, 0x1A, size_t(n))) return true;
        at += uint64_t(n);
    }
    *why = "has no end mark before the end of the memo file's used blocks";
    return false;
}

} // namespace

void verifyMemos(Table &table, VerifyResult &result, size_t maxListed)
{
    MemoFile *memo = table.memo();
    // A table without a memo file has nothing to check here.
    if (!memo) return;
    const DbfFile &dbf = table.dbf();
    std::vector<const FieldInfo *> memoFields;
    for (const FieldInfo &f : dbf.fields())
        if (f.type == 'M') memoFields.push_back(&f);
    const long long size = memo->file().size();
    const uint32_t nextFree = memo->nextFree();
    const std::string name = fs::baseName(memo->path());
    // Next free may point one past the last memo's blocks, which need not be padded out.
    if (size < 0 || uint64_t(nextFree - 1) * MemoFile::kBlockSize > uint64_t(size)) {
        // The fault is listed, but the records are still checked against the same nextFree.
        add(result, Kind::Memo, 0,
            name + ": the header's next free block " + std::to_string(nextFree) +
                " lies beyond the end of the file (" + std::to_string(size) + " bytes)",
            maxListed);
    }
    // Memos must end before both the end of the file and the next free block. A failed size query
    // gives a limit of 0, so every memo that is checked is reported as having no end mark.
    const uint64_t limit = std::min<uint64_t>(uint64_t(size < 0 ? 0 : size),
                                              uint64_t(nextFree) * MemoFile::kBlockSize);
    std::string error;
    // One sequential scan over every record covers all memo fields together.
    const bool read = table.dbf().scan(
        1, dbf.recordCount(),
        [&](uint32_t recno, const unsigned char *record) {
            for (const FieldInfo *f : memoFields) {
                const char *at = reinterpret_cast<const char *>(record + f->offset);
                // A pointer is the field's 10 bytes. It counts as blank only when all 10 are
                // spaces, and as digits when every byte is a space or a digit, so "       123"
                // passes.
                bool blank = true, digits = true;
                for (int i = 0; i < 10; ++i) {
                    if (at[i] != ' ') blank = false;
                    if (at[i] != ' ' && !std::isdigit(static_cast<unsigned char>(at[i])))
                        digits = false;
                }
                if (blank) continue;
                const std::string where = "record " + std::to_string(recno) + ", memo " + f->name;
                if (!digits) {
                    add(result, Kind::Memo, recno, where + ": the memo pointer is not a number",
                        maxListed);
                    continue;
                }
                const double block = parseNumeric(at, 10);
                // A pointer of zero, like a blank one, means the record has no memo.
                if (block == 0) continue;
                // A memo can't start at or past the next free block: with nextFree 8, block 8 is
                // reported and block 7 goes on to memoEnds.
                if (block >= double(nextFree)) {
                    add(result, Kind::Memo, recno,
                        where + ": block " + std::to_string(uint64_t(block)) +
                            " lies past the memo file's used blocks (next free " +
                            std::to_string(nextFree) + ")",
                        maxListed);
                    continue;
                }
                std::string why;
                if (!memoEnds(memo->file(), uint64_t(block), limit, &why))
                    add(result, Kind::Memo, recno,
                        where + ": the memo at block " + std::to_string(uint64_t(block)) + " " +
                            why,
                        maxListed);
            }
            // Returning true keeps the scan going after a fault, so every record is checked.
            return true;
        },
        &error);
    // Faults found before the scan failed stay listed and counted.
    if (!read)
        add(result, Kind::Unreadable, 0, "the records could not be read: " + error, maxListed);
}

void verifyGroupFile(Table &table, VerifyResult &result, size_t maxListed)
{
    // Tag files are matched to group files only when the engine opens tags automatically.
    if (!table.engine().autoOpen) return;
    const std::string dir = fs::dirName(table.basePath());
    std::set<std::string> named;  // lower-case file names of tags any group file names
    std::string ownGroup;
    DIR *d = ::opendir(dir.c_str());
    // A folder that can't be listed adds no fault.
    if (!d) return;
    std::vector<std::string> ntxFiles;
    std::vector<std::string> groups;
    while (dirent *e = ::readdir(d)) {
        const std::string n = e->d_name;
        // Suffixes are matched without regard to case, and the name must have something before the
        // suffix.
        if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".ntx") == 0) ntxFiles.push_back(n);
        if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".cgp") == 0) groups.push_back(n);
    }
    ::closedir(d);
    for (const std::string &g : groups) {
        std::vector<std::string> tags;
        std::string ignored;
        // A group file that can't be read is skipped, so the tags it names count as unnamed.
        if (!readGroupFile(dir + "/" + g, &tags, &ignored)) continue;
        for (const std::string &t : tags)
            named.insert(lower(t.rfind('.') == std::string::npos ? t + ".ntx" : t));
    }
    const std::string base = fs::baseName(table.basePath());
    for (const std::string &n : ntxFiles) {
        // A tag file named by any group file in the folder is skipped, even one that belongs to
        // another table.
        if (named.count(lower(n))) continue;
        NtxFile ntx;
        std::string err;
        if (!ntx.open(dir + "/" + n, true, &err)) continue;
        KeyExpression expr;
        // An expression that does not parse against this table's fields marks a tag file of some
        // other table, which is skipped.
        if (!expr.parse(ntx.expression(), table.dbf().fields(), &err)) continue;
        std::string ignored;
        ntx.close(&ignored);
        // The file was closed first, and any error from closing it is ignored.
        add(result, Kind::Group, 0,
            "tag file " + n + " indexes " + base + " (" + expr.text() +
                ") but no group file names it, so it is no longer kept up to date",
            maxListed);
    }
}

} // namespace xbase
