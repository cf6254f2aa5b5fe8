// Opening a table whose last change a stop interrupted, where the repair cannot be made now:
// a full disk or a read-only folder (real ones: a small tmpfs and a read-only bind mount).
// A tag left marked is rebuilt when it can be; when it cannot, the table still opens,
// read-only and without that tag, and the notice says what to do. A change journal is
// finished when it can be; in a read-only folder the old files are read when the change had
// not committed, and a committed one keeps the table shut rather than open half old, half new.

#include "support/Mounts.h"
#include "support/TempDir.h"
#include "xbase/EngineApi.h"
#include "xbase/Verify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using testsupport::Mounts;
using testsupport::TempDir;
namespace stdfs = std::filesystem;

constexpr long kRecords = 300;

class OpenRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const int e = mounts.tmpfs(2 << 20))
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(e);
        base = point.file("T");
        build(point.path());
    }

    // T: CUNO, NAME and a memo, kRecords records, tags CCNO and CNAME.
    static void build(const std::string &dir)
    {
        const std::string b = dir + "/T";
        std::string err;
        ASSERT_TRUE(xbase::DbfFile::create(b + ".dbf", {{"CUNO", 'N', 6, 0}, {"NAME", 'C', 20, 0},
                                                        {"NOTES", 'M', 10, 0}},
                                           &err))
            << err;
        ASSERT_TRUE(xbase::MemoFile::create(b + ".dbt", &err)) << err;
        CODE4 *c = code4initP();
        c->syncOnFlush = false;
        DATA4 *d = d4open(c, b.c_str());
        ASSERT_NE(d, nullptr);
        for (long i = 1; i <= kRecords; ++i) {
            ASSERT_EQ(d4appendBlank(d), 0);
            f4assignLong(d4field(d, "CUNO"), i);
            f4assign(d4field(d, "NAME"), ("Name " + std::to_string(kRecords - i)).c_str());
            f4memoAssign(d4field(d, "NOTES"), ("memo " + std::to_string(i)).c_str());
        }
        TAG4INFO tags[] = {{"CCNO", "STR(CUNO,6)", nullptr, 0, 0},
                           {"CNAME", "UPPER(NAME)", nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
        ASSERT_EQ(i4create(d, nullptr, tags), 0) << code4errorText(c);
        code4initUndoP(c);
    }

    // CNAME as a stop among its page writes leaves it: marked, its root page zeroed.
    void tearCname()
    {
        std::fstream f(point.file("CNAME.ntx"), std::ios::in | std::ios::out | std::ios::binary);
        unsigned char header[8];
        f.read(reinterpret_cast<char *>(header), 8);
        const long root = long(header[4]) | long(header[5]) << 8 | long(header[6]) << 16 |
                          long(header[7]) << 24;
        const std::string zeros(1024, '\0');
        f.seekp(root);
        f.write(zeros.data(), std::streamsize(zeros.size()));
        f.seekp(1020);
        f.write("BUSY", 4);
    }

    std::string mark()
    {
        std::ifstream f(point.file("CNAME.ntx"), std::ios::binary);
        f.seekg(1020);
        std::string m(4, '\0');
        f.read(m.data(), 4);
        return m;
    }

    void fillTheDisk()
    {
        std::ofstream out(point.file("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {
        }
    }

    // Opens T and checks it is read-only without CNAME, everything else readable.
    void expectOpenWithoutCname(const char *remedy)
    {
        CODE4 *c = code4initP();
        std::string notice;
        c->noticeHook = [&notice](const std::string &text) { notice += text; };
        DATA4 *d = d4open(c, base.c_str());
        ASSERT_NE(d, nullptr) << code4errorText(c);
        EXPECT_NE(notice.find("Index CNAME.ntx of table T was being changed when a program "
                              "stopped, and it cannot be rebuilt now"),
                  std::string::npos)
            << notice;
        EXPECT_NE(notice.find(remedy), std::string::npos) << notice;
        EXPECT_TRUE(d->readOnly());
        EXPECT_EQ(d4tag(d, "CNAME"), nullptr);
        code4errorCode(c, 0);
        d4tagSelectP(d, d4tag(d, "CCNO"));
        long n = 0;
        for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
        EXPECT_EQ(n, kRecords);
        ASSERT_EQ(d4seek(d, "   123"), 0);
        EXPECT_STREQ(f4memoStr(d4field(d, "NOTES")), "memo 123");
        EXPECT_LT(d4appendBlank(d), 0);
        EXPECT_NE(std::string(code4errorText(c)).find("its index CNAME.ntx must be rebuilt first"),
                  std::string::npos)
            << code4errorText(c);
        EXPECT_LT(d4pack(d), 0);
        code4initUndoP(c);
        EXPECT_EQ(mark(), "BUSY");
    }

    // Opens T and expects it whole and writable with `records` records.
    void expectWhole(long records)
    {
        CODE4 *c = code4initP();
        std::string notice;
        c->noticeHook = [&notice](const std::string &text) { notice += text; };
        DATA4 *d = d4open(c, base.c_str());
        ASSERT_NE(d, nullptr) << code4errorText(c);
        EXPECT_EQ(notice, "");
        EXPECT_FALSE(d->readOnly());
        EXPECT_EQ(d4recCountDo(d), records);
        const xbase::VerifyResult v = xbase::verifyTable(*d);
        EXPECT_TRUE(v.clean()) << (v.faults.empty() ? "" : v.faults[0].text);
        EXPECT_EQ(v.tags, 2u);
        EXPECT_EQ(d4appendBlank(d), 0) << code4errorText(c);
        code4initUndoP(c);
    }

    TempDir point;
    Mounts mounts{point.path()};
    std::string base;
};

TEST_F(OpenRecoveryTest, MarkedTagOnAFullDiskIsLeftOffUntilThereIsRoom)
{
    tearCname();
    fillTheDisk();
    ASSERT_NO_FATAL_FAILURE(expectOpenWithoutCname("Free some space on the disk"));
    EXPECT_FALSE(stdfs::exists(point.file("CNAME.ntx.new")));
    stdfs::remove(point.file("filler"));
    ASSERT_NO_FATAL_FAILURE(expectWhole(kRecords));
    EXPECT_EQ(mark(), std::string(4, '\0'));
}

TEST_F(OpenRecoveryTest, MarkedTagInAReadOnlyFolderIsLeftOffUntilItCanBeWritten)
{
    tearCname();
    if (const int e = mounts.bindReadOnly())
        GTEST_SKIP() << "cannot mount read-only here: " << std::strerror(e);
    ASSERT_NO_FATAL_FAILURE(expectOpenWithoutCname("Allow writing to the table's folder"));
    ASSERT_EQ(mounts.remount(false), 0);
    ASSERT_NO_FATAL_FAILURE(expectWhole(kRecords));
}

// A pack of T that removed its first ten records, stopped after its commit point: the new
// table is in place, the new tags still wait under their ".tmp" names.
TEST_F(OpenRecoveryTest, CommittedChangeInAReadOnlyFolderKeepsTheTableShut)
{
    TempDir other;
    build(other.path());
    {
        CODE4 *c = code4initP();
        DATA4 *d = d4open(c, (other.path() + "/T").c_str());
        ASSERT_NE(d, nullptr);
        for (long r = 1; r <= 10; ++r) {
            d4go(d, r);
            d4delete(d);
        }
        ASSERT_EQ(d4pack(d), 0) << code4errorText(c);
        code4initUndoP(c);
    }
    for (const char *f : {"CCNO.ntx", "CNAME.ntx"})
        stdfs::copy_file(other.file(f), point.file(std::string(f) + ".tmp"));
    stdfs::copy_file(other.file("T.dbf"), point.file("T.dbf"),
                     stdfs::copy_options::overwrite_existing);
    std::ofstream(point.file("T.chg"), std::ios::binary)
        << "QUILLORY CHANGE 1\r\nCOMMITTED\r\nT.dbf\r\nCCNO.ntx\r\nCNAME.ntx\r\n";

    if (const int e = mounts.bindReadOnly())
        GTEST_SKIP() << "cannot mount read-only here: " << std::strerror(e);
    CODE4 *c = code4initP();
    EXPECT_EQ(d4open(c, base.c_str()), nullptr);
    EXPECT_EQ(c->errorCode(), xbase::e4open);
    EXPECT_NE(std::string(code4errorText(c)).find("can be finished only where its folder can "
                                                  "be written"),
              std::string::npos)
        << code4errorText(c);
    code4initUndoP(c);
    ASSERT_EQ(mounts.remount(false), 0);
    ASSERT_NO_FATAL_FAILURE(expectWhole(kRecords - 10));
    EXPECT_FALSE(stdfs::exists(point.file("T.chg")));
}

// The same pack stopped before its commit point: in a read-only folder the old files are
// read as they are; once the folder can be written the leftovers go.
TEST_F(OpenRecoveryTest, UncommittedChangeInAReadOnlyFolderReadsTheOldFiles)
{
    std::ofstream(point.file("T.dbf.tmp"), std::ios::binary) << "half a table";
    std::ofstream(point.file("CCNO.ntx.tmp"), std::ios::binary) << "half an index";
    std::ofstream(point.file("T.chg"), std::ios::binary)
        << "QUILLORY CHANGE 1\r\nPENDING\r\nT.dbf\r\nCCNO.ntx\r\nCNAME.ntx\r\n";
    if (const int e = mounts.bindReadOnly())
        GTEST_SKIP() << "cannot mount read-only here: " << std::strerror(e);
    {
        CODE4 *c = code4initP();
        DATA4 *d = d4open(c, base.c_str());
        ASSERT_NE(d, nullptr) << code4errorText(c);
        EXPECT_TRUE(d->readOnly());
        EXPECT_EQ(d4recCountDo(d), kRecords);
        EXPECT_TRUE(xbase::verifyTable(*d).clean());
        code4initUndoP(c);
    }
    ASSERT_EQ(mounts.remount(false), 0);
    ASSERT_NO_FATAL_FAILURE(expectWhole(kRecords));
    for (const char *f : {"T.chg", "T.dbf.tmp", "CCNO.ntx.tmp"})
        EXPECT_FALSE(stdfs::exists(point.file(f))) << f;
}

} // namespace
