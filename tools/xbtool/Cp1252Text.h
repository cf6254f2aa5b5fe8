#pragma once

// xbtool's text at its edges: arguments and output are UTF-8, the tables hold Windows-1252.
// The five byte values Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the control characters of the same value both ways, as in the program (core/Cp1252.h), so
// that every byte comes back unchanged.

#include <string>

namespace xbtool {

// The Windows-1252 bytes of UTF-8 `text`; false, with *why set, when it is not valid UTF-8 or
// holds a character Windows-1252 cannot hold (named with its code point).
bool toCp1252(const std::string &text, std::string *bytes, std::string *why);
// UTF-8 of Windows-1252 bytes.
std::string fromCp1252(const std::string &bytes);
// The first `count` characters of UTF-8 `text` followed by "…" when there are more; invalid
// UTF-8 and control characters show as U+FFFD. For messages about a refused value.
std::string shownStart(const std::string &text, size_t count = 20);

} // namespace xbtool
