// verifyTable's checks beyond the tags: damage the memo file or the group file of a sound
// table and expect the fault named; the sound table itself verifies clean.

#include "support/TempDir.h"
#include "xbase/EngineApi.h"
#include "xbase/Verify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testsupport::TempDir;
using Kind = xbase::VerifyFault::Kind;

// One way to damage the sound table, with the fault verifyTable must then report; the name also
// becomes the test's name.
struct Damage
{
    const char *name;
    // Changes the files on disk, given the path without extension; it runs after SetUp has ended
    // its engine instance and before the test opens the table again.
    void (*apply)(const std::string &base);
    Kind kind;
    const char *messagePart;  // nullptr: the table must verify clean
};

void poke(const std::string &path, long offset, const std::string &bytes)
{
    // Opening for both reading and writing keeps the file's length and overwrites only the given
    // bytes; in this mode fstream does not create a missing file.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Records are 1 + 6 + 20 + 10 bytes after a header of 32 + 3 * 32 + 1.
long memoFieldOffset(long recno) { return 129 + (recno - 1) * 37 + 27; }

class VerifyFilesTest : public ::testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        base = dir.file("T");
        std::string err;
        std::vector<xbase::FieldInfo> fields{{"CUNO", 'N', 6, 0}, {"NAME", 'C', 20, 0},
                                             {"NOTES", 'M', 10, 0}};
        ASSERT_TRUE(xbase::DbfFile::create(base + ".dbf", fields, &err)) << err;
        ASSERT_TRUE(xbase::MemoFile::create(base + ".dbt", &err)) << err;
        CODE4 *c = code4initP();
        DATA4 *d = d4open(c, base.c_str());
        ASSERT_NE(d, nullptr);
        // Every case starts from five records, each with its own memo, indexed by two tags; the
        // engine instance is ended before any damage, so each test opens the files afresh.
        for (int i = 1; i <= 5; ++i) {
            d4appendBlank(d);
            f4assignInt(d4field(d, "CUNO"), i);
            f4assign(d4field(d, "NAME"), ("N" + std::to_string(i)).c_str());
            f4memoAssign(d4field(d, "NOTES"), ("memo " + std::to_string(i)).c_str());
        }
        TAG4INFO tags[] = {{"CCNO", "STR(CUNO,6)", nullptr, 0, 0},
                           {"CNAME", "NAME", nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
        ASSERT_EQ(i4create(d, nullptr, tags), 0) << code4errorText(c);
        code4initUndoP(c);
    }

    TempDir dir;
    std::string base;
};

TEST_P(VerifyFilesTest, NamesTheFault)
{
    const Damage &damage = GetParam();
    damage.apply(base);
    // A fresh engine instance reads the damaged files; the verify result is held by value, so it
    // stays usable after the instance is ended.
    CODE4 *c = code4initP();
    DATA4 *d = d4open(c, base.c_str());
    ASSERT_NE(d, nullptr) << code4errorText(c);
    const xbase::VerifyResult r = xbase::verifyTable(*d);
    code4initUndoP(c);
    if (!damage.messagePart) {
        EXPECT_TRUE(r.clean()) << (r.faults.empty() ? "" : r.faults[0].text);
        return;
    }
    // A case passes only when one single fault has both the expected kind and the text part; a
    // matching kind on one fault and the text on another does not count.
    bool found = false;
    for (const auto &f : r.faults)
        found = found || (f.kind == damage.kind && f.text.find(damage.messagePart) != std::string::npos);
    EXPECT_TRUE(found) << r.faultCount << " faults, first: "
                       << (r.faults.empty() ? "none" : r.faults[0].text);
}

// The Sound case gives no message part, so its kind is never compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyFilesTest,
    ::testing::Values(
        Damage{"Sound", [](const std::string &) {}, Kind::Memo, nullptr},
        Damage{"TruncatedMemoFile",
               [](const std::string &b) { std::filesystem::resize_file(b + ".dbt", 700); },
               Kind::Memo, "lies beyond the end of the file"},
        Damage{"MemoPointerPastTheEnd",
               [](const std::string &b) { poke(b + ".dbf", memoFieldOffset(2), "       900"); },
               Kind::Memo, "record 2, memo NOTES: block 900 lies past"},
        Damage{"MemoPointerNotANumber",
               [](const std::string &b) { poke(b + ".dbf", memoFieldOffset(3), "     12x45"); },
               Kind::Memo, "record 3, memo NOTES: the memo pointer is not a number"},
        // The last memo (block 5) loses its end marks: it runs to the end of the file.
        Damage{"MemoWithoutEndMark",
               [](const std::string &b) { poke(b + ".dbt", 5 * 512 + 6, "xx"); },
               Kind::Memo, "record 5, memo NOTES: the memo at block 5 has no end mark"},
        Damage{"GroupFileCutAtALineEnd",
               [](const std::string &b) {
                   // Leaves a group file that names only CCNO, so the CNAME tag file made in SetUp
                   // is named by no group file.
                   std::ofstream(b + ".cgp", std::ios::binary | std::ios::trunc) << "CCNO\r\n";
               },
               Kind::Group, "tag file CNAME.ntx indexes T (NAME) but no group file names it"}),
    [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

} // namespace
