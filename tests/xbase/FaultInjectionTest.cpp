// Every operation that changes a table is run once to count the calls that change files,
// then again from the same starting files, stopped before call N for every N: once as a
// kill stops a process, once as a power cut does (writes since their file's last sync
// undone). After each stop the table must open, verify clean (tags, memos, group file) and
// hold exactly the records it held before the operation or exactly those after it.
// The operations are also run on a disk that fills up at their N-th write (that write and
// every later one fail), for every N, and stopped before every call after the first that
// failed, by a kill and by a power cut, or cut off by a power cut once they have ended. They
// must report the failure, and the table must again be whole: as it was, or for a flush that
// had written its record before the disk filled, as it would have become.

#include "FileFaults.h"
#include "support/TempDir.h"
#include "xbase/EngineApi.h"
#include "xbase/Verify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::FileFaults;
using testsupport::TempDir;
namespace stdfs = std::filesystem;

constexpr const char *kFields[] = {"ID", "NAME", "CITY", "ZIP"};

struct Outcome
{
    bool opened = false;
    std::string problem;  // why it did not open, or the verify faults
    std::string records;  // every record, its fields and memos, and the tags, as text
};

// Opens the table as the program would and describes it; `problem` is empty when it opened
// and verified clean.
Outcome inspect(const std::string &base)
{
    Outcome o;
    CODE4 *c = code4initP();
    DATA4 *d = d4open(c, base.c_str());
    if (!d) {
        o.problem = std::string("does not open: ") + code4errorText(c);
        code4initUndoP(c);
        return o;
    }
    o.opened = true;
    const xbase::VerifyResult v = xbase::verifyTable(*d);
    for (const auto &f : v.faults) o.problem += f.tag + ": " + f.text + "\n";
    for (const auto &t : d->tags()) o.records += "tag " + t->name() + "\n";
    for (long r = 1; r <= d4recCountDo(d); ++r) {
        if (d4go(d, r) != 0) {
            o.problem += std::string("record unreadable: ") + code4errorText(c) + "\n";
            break;
        }
        o.records += d4deleted(d) ? "*" : " ";
        for (const char *name : kFields) o.records += std::string(f4str(d4field(d, name))) + "|";
        o.records += f4memoStr(d4field(d, "NOTES"));
        o.records += "\n";
    }
    if (code4errorCode(c, 0) < 0) o.problem += std::string(code4errorText(c)) + "\n";
    code4initUndoP(c);
    return o;
}

using Operation = std::function<int(const std::string &base)>;

// Opens the table, runs `step` on it and closes it; the engine's code or the close's.
int onTable(const std::string &base, const std::function<int(CODE4 *, DATA4 *)> &step)
{
    CODE4 *c = code4initP();
    DATA4 *d = d4open(c, base.c_str());
    if (!d) return -1;
    int rc = step(c, d);
    const int closed = d4close(d);
    code4initUndoP(c);
    return rc < 0 ? rc : closed;
}

void setRecord(DATA4 *d, long id, const std::string &name, const std::string &city,
               const std::string &zip, const std::string &memo)
{
    f4assignLong(d4field(d, "ID"), id);
    f4assign(d4field(d, "NAME"), name.c_str());
    f4assign(d4field(d, "CITY"), city.c_str());
    f4assign(d4field(d, "ZIP"), zip.c_str());
    if (!memo.empty()) f4memoAssign(d4field(d, "NOTES"), memo.c_str());
}

class FaultInjectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pristine = start.file("T");
        std::string err;
        std::vector<xbase::FieldInfo> fields{{"ID", 'N', 6, 0},   {"NAME", 'C', 20, 0},
                                             {"CITY", 'C', 12, 0}, {"ZIP", 'C', 6, 0},
                                             {"NOTES", 'M', 10, 0}};
        ASSERT_TRUE(xbase::DbfFile::create(pristine + ".dbf", fields, &err)) << err;
        ASSERT_TRUE(xbase::MemoFile::create(pristine + ".dbt", &err)) << err;
        ASSERT_EQ(onTable(pristine,
                          [](CODE4 *c, DATA4 *d) {
                              TAG4INFO tags[] = {{"TID", "STR(ID,6)", nullptr, 0, 0},
                                                 {"TNAME", "UPPER(NAME)", nullptr, 0, 0},
                                                 {"TCITY", "CITY+ZIP", nullptr, 0, 0},
                                                 {"TZIP", "ZIP+NAME", nullptr, 0, 0},
                                                 {nullptr, nullptr, nullptr, 0, 0}};
                              if (i4create(d, nullptr, tags) != 0) return code4errorCode(c, 0);
                              for (long i = 1; i <= 30; ++i) {
                                  if (d4appendBlank(d) != 0) return -1;
                                  setRecord(d, i, "Name " + std::to_string(i * 7 % 30),
                                            "City " + std::to_string(i % 4),
                                            std::to_string(1000 + i * 13 % 50),
                                            i % 3 ? "" : "note of " + std::to_string(i));
                                  if (i % 5 == 0) d4delete(d);
                              }
                              // Replaced memos leave garbage blocks for compaction to drop.
                              for (long i = 3; i <= 12; i += 3) {
                                  d4go(d, i);
                                  f4memoAssign(d4field(d, "NOTES"),
                                               ("second note of " + std::to_string(i)).c_str());
                              }
                              return d4flush(d);
                          }),
                  0);
        work = runDir.file("T");
    }

    void reset()
    {
        for (const auto &e : stdfs::directory_iterator(runDir.path())) stdfs::remove(e.path());
        for (const auto &e : stdfs::directory_iterator(start.path()))
            stdfs::copy_file(e.path(), runDir.path() + "/" + e.path().filename().string());
    }

    // Runs `op` in a child process under `faults`; returns the child's exit status. With
    // `powerLossAfter` an operation that ends is cut off by a power cut at once.
    int runChild(const Operation &op, const std::function<void(FileFaults &)> &arm,
                 bool powerLossAfter = false)
    {
        pid_t pid = fork();
        if (pid == 0) {
            FileFaults faults;
            arm(faults);
            const int rc = op(work);
            if (powerLossAfter) {
                if (faults.failed() && rc == 0) _exit(5);  // a failure reported as success
                faults.powerLossNow();
            }
            _exit(rc == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The table before and after a clean run of `op`, and the number of calls it makes.
    void prepare(const Operation &op, bool changesRecords = true)
    {
        reset();
        before = inspect(work);
        ASSERT_TRUE(before.problem.empty()) << before.problem;
        long calls = 0, writes = 0;
        {
            FileFaults count;
            ASSERT_EQ(op(work), 0);
            calls = count.calls();
            writes = count.writes();
        }
        after = inspect(work);
        ASSERT_TRUE(after.problem.empty()) << after.problem;
        if (changesRecords) ASSERT_NE(before.records, after.records);
        ASSERT_GT(calls, 0);
        callCount = calls;
        writeCount = writes;
    }

    // What the table may hold after a stop: as it was, or (Whole) as the operation leaves
    // it, or (Prefix, for appends) as it was with the first of the new records, any number.
    enum class Allowed { Before, Whole, Prefix };

    void expectBeforeOrAfter(const std::string &what, Allowed allowed = Allowed::Whole)
    {
        const Outcome now = inspect(work);
        EXPECT_TRUE(now.opened && now.problem.empty()) << what << ": " << now.problem;
        bool ok = now.records == before.records;
        if (allowed == Allowed::Whole) ok = ok || now.records == after.records;
        if (allowed == Allowed::Prefix)
            ok = now.records.compare(0, before.records.size(), before.records) == 0 &&
                 after.records.compare(0, now.records.size(), now.records) == 0;
        EXPECT_TRUE(ok) << what << ": the table holds\n"
                        << now.records << "before it held\n"
                        << before.records;
    }

    void stopAtEveryCall(const Operation &op, bool changesRecords = true,
                         Allowed allowed = Allowed::Whole)
    {
        prepare(op, changesRecords);
        for (FileFaults::Stop how : {FileFaults::Stop::Kill, FileFaults::Stop::PowerLoss}) {
            const char *kind = how == FileFaults::Stop::Kill ? "kill" : "power cut";
            for (long n = 1; n <= callCount + 1; ++n) {
                reset();
                const int status = runChild(op, [&](FileFaults &f) { f.stopBefore(n, how); });
                ASSERT_TRUE(status == FileFaults::kStoppedStatus || (n > callCount && status == 0))
                    << kind << " before call " << n << ": child ended with " << status;
                expectBeforeOrAfter(std::string(kind) + " before call " + std::to_string(n) +
                                    " of " + std::to_string(callCount),
                                    allowed);
                if (HasFailure()) return;
            }
        }
    }

    void fillTheDiskAtEveryWrite(const Operation &op, bool changesRecords = true,
                                 Allowed allowed = Allowed::Before)
    {
        prepare(op, changesRecords);
        for (long n = 1; n <= writeCount; ++n) {
            const std::string full = "the disk full from write " + std::to_string(n) + " of " +
                                     std::to_string(writeCount);
            // The calls the failing run makes, the first failed one among them.
            reset();
            long calls = 0, failedAt = 0;
            {
                FileFaults f;
                f.failWrite(n, ENOSPC, true);
                EXPECT_NE(op(work), 0) << full << ": the operation reported success";
                calls = f.calls();
                failedAt = f.firstFailedCall();
            }
            ASSERT_GT(failedAt, 0) << full;
            for (FileFaults::Stop how : {FileFaults::Stop::Kill, FileFaults::Stop::PowerLoss}) {
                const char *kind = how == FileFaults::Stop::Kill ? "a kill" : "a power cut";
                for (long m = failedAt + 1; m <= calls + 1; ++m) {
                    reset();
                    const int status = runChild(
                        op,
                        [&](FileFaults &f) {
                            f.failWrite(n, ENOSPC, true);
                            f.stopBefore(m, how);
                        },
                        true);
                    ASSERT_EQ(status, FileFaults::kStoppedStatus)
                        << full << ", " << kind << " before call " << m << ": child ended with "
                        << status << (status == 5 ? " (the operation reported success)" : "");
                    expectBeforeOrAfter(full + ", then " + kind + " before call " +
                                            std::to_string(m) + " of " + std::to_string(calls),
                                        allowed);
                    if (HasFailure()) return;
                }
            }
        }
    }

    // Syncs cost nothing in memory, and the stops the test makes stand in for real ones.
    static std::string scratch() { return stdfs::is_directory("/dev/shm") ? "/dev/shm" : stdfs::temp_directory_path().string(); }
    TempDir start{scratch()}, runDir{scratch()};
    std::string pristine, work;
    Outcome before, after;
    long callCount = 0, writeCount = 0;
};

// The memo runs over several blocks, past the 4 KB the memo file holds already, so that on a
// full disk it cannot be written while the record (whose table has room in its last block)
// can.
int appendWithMemo(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) {
        if (d4appendBlank(d) != 0) return -1;
        std::string memo = "a memo of the new record:";
        while (memo.size() < 5000) memo += " and more";
        setRecord(d, 31, "Appended", "Town", "9999", memo);
        return d4flush(d);
    });
}

// Enough records that the table needs a new 4 KB block while the tags' new pages still fit in
// the blocks their files hold: on a full disk the tags can be written and the table cannot.
int appendSeveral(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) {
        for (long id = 31; id <= 75; ++id) {
            if (d4appendBlank(d) != 0) return -1;
            setRecord(d, id, "Bulk " + std::to_string(id), "Town", std::to_string(id), "");
        }
        return d4flush(d);
    });
}

int storeChangingKeys(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) {
        if (d4go(d, 6) != 0) return -1;
        setRecord(d, 106, "Renamed", "Elsewhere", "0001", "");
        return d4flush(d);
    });
}

int deleteOne(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) {
        if (d4go(d, 7) != 0) return -1;
        d4delete(d);
        return d4flush(d);
    });
}

int pack(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) { return d4pack(d); });
}

int compact(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) { return d4memoCompress(d); });
}

int packAndCompact(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) { return d4packAndCompress(d); });
}

int zap(const std::string &base)
{
    return onTable(base, [](CODE4 *, DATA4 *d) { return d4zap(d, 10, 5); });
}

int createIndex(const std::string &base)
{
    return onTable(base, [](CODE4 *c, DATA4 *d) {
        code4safety(c, 0);
        TAG4INFO tags[] = {{"TID", "STR(ID,6)", nullptr, 0, 0},
                           {"TNAME", "UPPER(NAME)", nullptr, 0, 0},
                           {"TCITY", "CITY+ZIP", nullptr, 0, 0},
                           {"TZIP", "ZIP+NAME", nullptr, 0, 0},
                           {"TNEW", "NAME+CITY", nullptr, 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
        return i4create(d, nullptr, tags);
    });
}

// Set in a child process: the power is cut at the moment a flush group's changes are said to
// be durable (after the group's end, or after the close inside the group).
FileFaults *cutWhenDurable = nullptr;

void cutIfAsked()
{
    if (cutWhenDurable) cutWhenDurable->powerLossNow();
}

// Records appended and flushed one by one inside a flush group, as a document's store writes
// its header and items: the disk is waited for once, at the group's end. One record carries a
// memo.
int appendInAGroup(const std::string &base)
{
    CODE4 *c = code4initP();
    DATA4 *d = d4open(c, base.c_str());
    if (!d) return -1;
    code4flushGroupBegin(c);
    int rc = 0;
    for (long id = 31; id <= 38 && rc == 0; ++id) {
        rc = d4appendBlank(d);
        if (rc != 0) break;
        std::string memo;
        if (id == 34)
            while (memo.size() < 5000) memo += " grouped memo text";
        setRecord(d, id, "Grouped " + std::to_string(id), "Town" + std::to_string(id % 3),
                  std::to_string(9000 + id), memo);
        rc = d4flush(d);
    }
    const int ended = code4flushGroupEnd(c);
    if (rc == 0 && ended == 0) cutIfAsked();
    const int closed = d4close(d);
    code4initUndoP(c);
    return rc < 0 ? rc : ended < 0 ? ended : closed;
}

// Memos changed (no key changes) inside a flush group, and the table closed before the group
// ends: the close makes the changes durable, since the group's end no longer sees the table.
int editMemosAndCloseInAGroup(const std::string &base)
{
    CODE4 *c = code4initP();
    DATA4 *d = d4open(c, base.c_str());
    if (!d) return -1;
    code4flushGroupBegin(c);
    int rc = 0;
    for (long r : {2L, 4L}) {
        if (rc == 0) rc = d4go(d, r);
        if (rc == 0) f4memoAssign(d4field(d, "NOTES"), ("edited in a group " + std::to_string(r)).c_str());
        if (rc == 0) rc = d4flush(d);
    }
    const int closed = d4close(d);
    if (rc == 0 && closed == 0) cutIfAsked();
    const int ended = code4flushGroupEnd(c);
    code4initUndoP(c);
    return rc < 0 ? rc : closed < 0 ? closed : ended;
}

TEST_F(FaultInjectionTest, AppendsInAFlushGroup)
{
    stopAtEveryCall(appendInAGroup, true, Allowed::Prefix);
}
TEST_F(FaultInjectionTest, AppendsInAFlushGroupOnAFullDisk)
{
    fillTheDiskAtEveryWrite(appendInAGroup, true, Allowed::Prefix);
}

// Once the group has ended, or the table was closed inside it, its changes are on the disk:
// a power cut at that moment takes none of them back. The appends' group waits for each file
// once: the table, the memo file, and each of the four tags for its change mark and its pages.
TEST_F(FaultInjectionTest, AFlushGroupIsDurableAtItsEndAndSyncsEachFileOnce)
{
    prepare(appendInAGroup);
    reset();
    {
        FileFaults count;
        ASSERT_EQ(appendInAGroup(work), 0);
        EXPECT_LE(count.syncs(), 2 + 2 * 4);
    }
    for (const Operation &op :
         {Operation(appendInAGroup), Operation(editMemosAndCloseInAGroup)}) {
        prepare(op);
        reset();
        const int status = runChild(op, [](FileFaults &f) { cutWhenDurable = &f; });
        ASSERT_EQ(status, FileFaults::kStoppedStatus);
        const Outcome now = inspect(work);
        EXPECT_TRUE(now.opened && now.problem.empty()) << now.problem;
        EXPECT_EQ(now.records, after.records);
    }
}

TEST_F(FaultInjectionTest, AppendWithMemo) { stopAtEveryCall(appendWithMemo); }
TEST_F(FaultInjectionTest, AppendSeveral)
{
    stopAtEveryCall(appendSeveral, true, Allowed::Prefix);
}
TEST_F(FaultInjectionTest, StoreChangingFourKeys) { stopAtEveryCall(storeChangingKeys); }
TEST_F(FaultInjectionTest, Delete) { stopAtEveryCall(deleteOne); }
TEST_F(FaultInjectionTest, Pack) { stopAtEveryCall(pack); }
// Compaction changes where memos lie, not what the records hold.
TEST_F(FaultInjectionTest, MemoCompaction) { stopAtEveryCall(compact, false); }
TEST_F(FaultInjectionTest, PackAndMemoCompaction) { stopAtEveryCall(packAndCompact); }
TEST_F(FaultInjectionTest, Zap) { stopAtEveryCall(zap); }
TEST_F(FaultInjectionTest, IndexCreation) { stopAtEveryCall(createIndex); }
TEST_F(FaultInjectionTest, AppendWithMemoOnAFullDisk)
{
    fillTheDiskAtEveryWrite(appendWithMemo, true, Allowed::Whole);
}
TEST_F(FaultInjectionTest, AppendSeveralOnAFullDisk)
{
    fillTheDiskAtEveryWrite(appendSeveral, true, Allowed::Prefix);
}
TEST_F(FaultInjectionTest, StoreChangingFourKeysOnAFullDisk)
{
    fillTheDiskAtEveryWrite(storeChangingKeys, true, Allowed::Whole);
}
TEST_F(FaultInjectionTest, PackOnAFullDisk) { fillTheDiskAtEveryWrite(pack); }
TEST_F(FaultInjectionTest, MemoCompactionOnAFullDisk) { fillTheDiskAtEveryWrite(compact, false); }
TEST_F(FaultInjectionTest, PackAndMemoCompactionOnAFullDisk)
{
    fillTheDiskAtEveryWrite(packAndCompact);
}
TEST_F(FaultInjectionTest, IndexCreationOnAFullDisk) { fillTheDiskAtEveryWrite(createIndex); }

} // namespace
