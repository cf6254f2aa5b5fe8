/*
 * Converts text between UTF-8 and Windows-1252 bytes in both directions, and makes a short
 * printable start of UTF-8 text for messages. decode reads one strictly checked UTF-8 character
 * and moves the position past it. byteFor maps a code point to a byte, searching kHigh for
 * 0x80..0x9F and keeping the value as it is elsewhere, and appendUtf8 writes a code point back out
 * as UTF-8. toCp1252 chains decode and byteFor and stops at the first failure. fromCp1252 chains
 * the table lookup with appendUtf8, and shownStart pairs decode with appendUtf8, using U+FFFD for
 * anything it cannot show.
 */
#include "Cp1252Text.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace xbtool {

namespace {

// Unicode of the bytes 0x80..0x9F; the others are Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns -1 when no byte stands for u. A match at index i of kHigh gives 0x80 + i, which is the
// reverse of fromCp1252's lookup kHigh[b - 0x80].
int byteFor(char32_t u)
{
    // Below 0x80, and from 0xA0 to 0xFF, the byte equals the code point. Code points 0x80..0x9F
    // fall through to the table search like any other value.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return int(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[size_t(i)] == u) return 0x80 + i;
    return -1;
}

// Writes 1 to 4 bytes chosen by range. For example, U+00E9 is below 0x800, so it becomes the two
// bytes 0xC3 0xA9.
void appendUtf8(std::string *out, char32_t u)
{
    if (u < 0x80) {
        *out += char(u);
    } else if (u < 0x800) {
        *out += char(0xC0 | (u >> 6));
        *out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        *out += char(0xE0 | (u >> 12));
        *out += char(0x80 | ((u >> 6) & 0x3F));
        *out += char(0x80 | (u & 0x3F));
    } else {
        *out += char(0xF0 | (u >> 18));
        *out += char(0x80 | ((u >> 12) & 0x3F));
        *out += char(0x80 | ((u >> 6) & 0x3F));
        *out += char(0x80 | (u & 0x3F));
    }
}

// Decodes the character at text[*at], strictly (no overlong forms, no surrogates, nothing
// above U+10FFFF); false when the bytes there are not UTF-8.
bool decode(const std::string &text, size_t *at, char32_t *u)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = b(*at);
    int extra = 0;
    char32_t min = 0;
    if (c < 0x80) {
        *u = c;
        ++*at;
        return true;
    }
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        *u = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        *u = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        *u = c & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // The last continuation byte sits at *at + extra and must lie inside the text, so a lead byte
    // cut off at the end is refused without reading past it.
    if (*at + size_t(extra) >= text.size()) return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char n = b(*at + size_t(i));
        if ((n & 0xC0) != 0x80) return false;
        *u = (*u << 6) | (n & 0x3F);
    }
    // For example, 0xC0 0x80 decodes to 0, which is below min 0x80, so it is refused as overlong.
    if (*u < min || *u > 0x10FFFF || (*u >= 0xD800 && *u <= 0xDFFF)) return false;
    *at += size_t(extra) + 1;
    return true;
}

std::string codePoint(char32_t u)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(u));
    return buf;
}

} // namespace

bool toCp1252(const std::string &text, std::string *bytes, std::string *why)
{
    bytes->clear();
    for (size_t at = 0; at < text.size();) {
        char32_t u = 0;
        if (!decode(text, &at, &u)) {
            *why = "is not valid UTF-8 (byte " + std::to_string(at + 1) + ")";
            return false;
        }
        const int b = byteFor(u);
        if (b < 0) {
            std::string shown;
            appendUtf8(&shown, u);
            *why = "holds " + shown + " (" + codePoint(u) +
                   "), which the tables' character set, Windows-1252, cannot hold";
            return false;
        }
        *bytes += char(b);
    }
    return true;
}

std::string fromCp1252(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(&out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
    }
    return out;
}

std::string shownStart(const std::string &text, size_t count)
{
    std::string out;
    size_t shown = 0;
    for (size_t at = 0; at < text.size(); ++shown) {
        // This is checked before decoding, so the ellipsis is added only when a character remains
        // after the first count. Text of exactly count characters ends without it.
        if (shown == count) return out + "\xE2\x80\xA6";  // …
        char32_t u = 0;
        if (!decode(text, &at, &u)) {
            // Skips a single byte. Continuation bytes also fail as lead bytes, so each byte of a
            // bad sequence shows as its own U+FFFD.
            ++at;
            u = 0xFFFD;
        }
        if (u < 0x20 || u == 0x7F) u = 0xFFFD;
        appendUtf8(&out, u);
    }
    return out;
}

} // namespace xbtool
