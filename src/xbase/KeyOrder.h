#pragma once
// The comparison of adjacent index keys for the order checks (NtxFile): whether one key sorts
// after another, as unsigned bytes, without branches on where they differ.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define XBASE_KEYORDER_WIDE 1
#endif

namespace xbase::keyorder {

inline uint64_t wordAt(const unsigned char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// True when key a sorts after key b (both `length` bytes at the end of an item slot, compared
// as unsigned bytes). Every page read is checked with it once for each key, so it avoids
// branches on where two keys differ, which a walk cannot predict (adjacent keys of a page
// share prefixes of varying length). A key of up to 16 bytes is compared as two overlapping
// 8-byte words (one shorter than 8 is read with the bytes before it in its slot, the record
// number, masked off). One of up to 48 bytes is compared as three 16-byte blocks (the last
// ones overlapping the ones before them when the key is shorter), and the first differing
// byte is found from the blocks' equality masks together: the bytes an overlap repeats were
// equal in the block before, or that block's difference comes first; the blocks' masks of
// where a's byte is the greater then give the answer at that byte. Longer keys go to memcmp.
[[gnu::always_inline]] inline bool keyAfter(const unsigned char *a, const unsigned char *b,
                                           size_t length)
{
    if (length <= 8) {
        const uint64_t mask = ~uint64_t(0) >> ((8 - length) * 8);
        return (wordAt(a + length - 8) & mask) > (wordAt(b + length - 8) & mask);
    }
    if (length <= 16) {
        const uint64_t x0 = wordAt(a), y0 = wordAt(b);
        const uint64_t x1 = wordAt(a + length - 8), y1 = wordAt(b + length - 8);
        const bool first = x0 > y0, second = x1 > y1;
        return x0 != y0 ? first : second;
    }
#if defined(__SSE2__)
    if (length <= 48) {
        // Per block, which bytes differ and at which a's byte is the greater (unsigned: the
        // greater of the two equals a's). The answer is the greater-bit at the first differing
        // byte; a sentinel above the 48 bits of the blocks stands for "all equal" (false).
        uint64_t differs = uint64_t(1) << 63, greater = 0;
        const auto block = [&](size_t at, int shift) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at));
            const unsigned eq = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
            const unsigned ge = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, y), x)));
            differs |= uint64_t(~eq & 0xFFFFu) << shift;
            greater |= uint64_t(ge & ~eq & 0xFFFFu) << shift;
        };
        const size_t at1 = std::min<size_t>(16, length - 16);
        const size_t at2 = length > 32 ? length - 16 : at1;
        block(0, 0);
        block(at1, 16);
        block(at2, 32);
        return (greater >> __builtin_ctzll(differs)) & 1;
    }
#endif
    return std::memcmp(a, b, length) > 0;
}

#if defined(XBASE_KEYORDER_WIDE)
// The same for processors with byte comparisons on 32- and 64-byte registers (AVX-512 BW and
// VL): a key of up to 64 bytes is read whole into one register, the bytes past it masked to
// zero (and not read), and one comparison gives the bits of the bytes that differ and another
// those where a's is the greater; the answer is the greater-bit at the lowest differing one.
// Keys of up to 32 bytes take the narrower registers, which do not slow the processor down.
// Callers check wideSupported() first; keys longer than 64 bytes go to keyAfter.
#define XBASE_KEYORDER_WIDE_TARGET gnu::target("avx512bw,avx512vl,bmi,bmi2")
[[XBASE_KEYORDER_WIDE_TARGET]] inline bool keyAfterWide(const unsigned char *a,
                                                        const unsigned char *b, size_t length)
{
    if (length <= 32) {
        const __mmask32 m = __mmask32(_bzhi_u32(~0u, unsigned(length)));
        const __m256i x = _mm256_maskz_loadu_epi8(m, a), y = _mm256_maskz_loadu_epi8(m, b);
        const uint32_t differs = _mm256_cmpneq_epu8_mask(x, y);
        const uint32_t greater = _mm256_cmpgt_epu8_mask(x, y);
        return (greater & differs & (0u - differs)) != 0;
    }
    const __mmask64 m = __mmask64(_bzhi_u64(~uint64_t(0), unsigned(length)));
    const __m512i x = _mm512_maskz_loadu_epi8(m, a), y = _mm512_maskz_loadu_epi8(m, b);
    const uint64_t differs = _mm512_cmpneq_epu8_mask(x, y);
    const uint64_t greater = _mm512_cmpgt_epu8_mask(x, y);
    return (greater & differs & (uint64_t(0) - differs)) != 0;
}

inline bool wideSupported()
{
    static const bool yes = __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("bmi2");
    return yes;
}
#else
inline bool wideSupported() { return false; }
#endif

} // namespace xbase::keyorder
