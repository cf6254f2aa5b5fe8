// The key comparisons of the order checks against memcmp, for every key length they handle in
// their own way (the portable one: up to 8 bytes, up to 16, up to 48 in three overlapping
// blocks, and longer; the wide one: up to 32 and up to 64 bytes in one register each) and for
// keys that share prefixes of every length: they must find the first differing byte wherever
// it lies, compare it as unsigned, and count no byte outside the key.

#include "xbase/KeyOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Every key length up to 64 and every shared prefix, both ways round and against itself.
template <class After> void agreesWithMemcmp(After after)
{
    std::mt19937 random(20261213);
    // Bytes that sort differently as signed and unsigned, and the blank keys are padded with.
    const unsigned char interesting[] = {0x00, 0x01, 0x20, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    auto pick = [&] {
        return random() % 2 ? interesting[random() % sizeof interesting]
                            : static_cast<unsigned char>(random());
    };
    for (size_t length = 1; length <= 64; ++length) {
        for (size_t shared = 0; shared <= length; ++shared) {
            for (int round = 0; round < 40; ++round) {
                // Each key at offset 8 of its buffer, after bytes of its own (as a record
                // number lies before a key in its slot), and followed by bytes of its own
                // (the next slot), which the comparison must not count.
                std::vector<unsigned char> a(8 + length + 16), b(8 + length + 16);
                for (auto &c : a) c = pick();
                for (auto &c : b) c = pick();
                std::memcpy(b.data() + 8, a.data() + 8, shared);
                // A second difference after the first, often the other way, so that a
                // comparison that takes a later block's answer is caught.
                if (shared + 1 < length && round % 2) {
                    b[8 + shared + 1 + random() % (length - shared - 1)] ^= 0xFF;
                }
                const unsigned char *x = a.data() + 8, *y = b.data() + 8;
                const bool expected = std::memcmp(x, y, length) > 0;
                ASSERT_EQ(after(x, y, length), expected)
                    << "length " << length << ", first " << shared << " bytes shared";
                ASSERT_EQ(after(y, x, length), std::memcmp(y, x, length) > 0)
                    << "length " << length << ", first " << shared << " bytes shared, swapped";
                ASSERT_FALSE(after(x, x, length)) << "length " << length;
            }
        }
    }
}

TEST(KeyOrder, KeyAfterAgreesWithMemcmp)
{
    agreesWithMemcmp([](const unsigned char *a, const unsigned char *b, size_t length) {
        return xbase::keyorder::keyAfter(a, b, length);
    });
}

TEST(KeyOrder, WideKeyAfterAgreesWithMemcmp)
{
#if defined(XBASE_KEYORDER_WIDE)
    if (!xbase::keyorder::wideSupported())
        GTEST_SKIP() << "this processor has no 64-byte byte comparisons";
    agreesWithMemcmp([](const unsigned char *a, const unsigned char *b, size_t length) {
        return xbase::keyorder::keyAfterWide(a, b, length);
    });
#else
    GTEST_SKIP() << "built without the wide comparison";
#endif
}

} // namespace
