// The two writers of a whole index file: build(), from sorted entries at hand (a new index),
// and the Builder, fed one entry at a time (the tags a pack makes from the old ones). Both
// must write the same bytes, for counts around a page's and a level's fill, and the file
// must hand back every entry in order.

#include "support/TempDir.h"
#include "xbase/NtxFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

std::vector<char> contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IndexBuild, BuildAndBuilderWriteTheSameFile)
{
    TempDir dir;
    for (const int keyLength : {6, 35}) {
        const uint64_t m = uint64_t(xbase::NtxFile::maxKeysFor(keyLength));
        for (const uint64_t count :
             {uint64_t(0), uint64_t(1), m - 1, m, m + 1, 2 * m + 1, 2 * m + 2,
              m * (m + 1), (m + 1) * (m + 1) + 3, uint64_t(20000)}) {
            SCOPED_TRACE("key length " + std::to_string(keyLength) + ", " +
                         std::to_string(count) + " entries");
            const size_t kl = size_t(keyLength), stride = kl + 4;
            // Keys in order, every third one the same as the one before (record numbers
            // in order under it).
            std::vector<unsigned char> entries(count * stride);
            for (uint64_t i = 0; i < count; ++i) {
                char key[64];
                std::snprintf(key, sizeof key, "%0*llu", keyLength,
                              (unsigned long long)(i - i % 3 / 2));
                unsigned char *e = entries.data() + i * stride;
                std::copy(key, key + kl, e);
                const uint32_t recno = uint32_t(i + 1);
                e[kl] = uint8_t(recno >> 24);
                e[kl + 1] = uint8_t(recno >> 16);
                e[kl + 2] = uint8_t(recno >> 8);
                e[kl + 3] = uint8_t(recno);
            }
            std::string err;
            const std::string built = dir.file("B.ntx"), fed = dir.file("F.ntx");
            ASSERT_TRUE(xbase::NtxFile::build(built, "T", "KEY", keyLength,
                                              {entries.data(), count}, &err))
                << err;
            xbase::NtxFile::Builder builder(fed, "T", "KEY", keyLength, count);
            ASSERT_TRUE(builder.begin(&err)) << err;
            for (uint64_t i = 0; i < count; ++i) {
                const unsigned char *e = entries.data() + i * stride;
                const uint32_t recno = uint32_t(e[kl]) << 24 | uint32_t(e[kl + 1]) << 16 |
                                       uint32_t(e[kl + 2]) << 8 | e[kl + 3];
                ASSERT_TRUE(builder.add(e, recno, &err)) << err;
            }
            ASSERT_TRUE(builder.finish(&err)) << err;
            ASSERT_EQ(contents(built), contents(fed));

            xbase::NtxFile file;
            ASSERT_TRUE(file.open(built, true, &err)) << err;
            uint64_t seen = 0;
            bool inOrder = true;
            ASSERT_TRUE(file.forEach(
                [&](const char *key, uint32_t recno) {
                    const unsigned char *e = entries.data() + seen * stride;
                    inOrder = inOrder && std::equal(key, key + kl, e) &&
                              recno == uint32_t(seen + 1);
                    ++seen;
                    return true;
                },
                &err))
                << err;
            EXPECT_TRUE(inOrder);
            EXPECT_EQ(seen, count);
        }
    }
}

} // namespace
