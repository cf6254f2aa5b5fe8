/*
 * Reads and writes a table's group file, a plain list of tag names. Reading loads the whole file,
 * which may be at most 64 KB, and cuts it into names at separator characters. Writing puts CR LF
 * after each name and syncs the file. writeGroupFile does this under a temporary name and then
 * renames it into place, so the old list stays whole if writing fails.
 */
#include "GroupFile.h"

#include "File.h"

namespace xbase {

namespace {
// 64 << 10 is 65536 bytes.
constexpr long long kMaxGroupFile = 64 << 10;
}

bool readGroupFile(const std::string &path, std::vector<std::string> *tags, std::string *error)
{
    // On a later failure, the list may still hold the names read before the error.
    tags->clear();
    File f;
    if (!f.open(path, File::Mode::ReadOnly)) {
        *error = "cannot open group file " + path + ": " + fs::lastErrorText();
        return false;
    }
    long long size = f.size();
    if (size < 0 || size > kMaxGroupFile) {
        *error = "group file " + path + " is not a list of tags (" + std::to_string(size) +
                 " bytes)";
        return false;
    }
    std::string text(size_t(size), '\0');
    if (!f.readAt(0, text.data(), text.size())) {
        *error = "cannot read group file " + path + ": " + fs::lastErrorText();
        return false;
    }
    std::string name;
    // An empty name is skipped, so a CR LF pair or repeated separators add no empty tag;
    // "A\r\n\r\nB" gives {"A","B"}.
    auto finish = [&]() -> bool {
        if (name.empty()) return true;
        if (name.size() > 255) {
            *error = "group file " + path + " names a tag longer than 255 characters";
            return false;
        }
        tags->push_back(name);
        name.clear();
        return true;
    };
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t' || c == 0x1A) {
            if (!finish()) return false;
        } else if (c == '\0' || c == '/') {
            *error = "group file " + path + " holds a character that cannot be in a tag name";
            return false;
        } else {
            name += c;
        }
    }
    // This picks up a last name that has no line ending.
    if (!finish()) return false;
    return true;
}

bool writeGroupFileAt(const std::string &path, const std::vector<std::string> &tags,
                      std::string *error)
{
    std::string text;
    // An empty list writes an empty file.
    for (const auto &t : tags) text += t + "\r\n";
    File f;
    if (!f.open(path, File::Mode::Create) || !f.writeAt(0, text.data(), text.size()) ||
        !f.sync()) {
        *error = "cannot write group file " + path + ": " + fs::lastErrorText();
        return false;
    }
    return true;
}

bool writeGroupFile(const std::string &path, const std::vector<std::string> &tags,
                    std::string *error)
{
    const std::string tmp = path + ".tmp";
    // The temporary file is removed on failure, so the file in place is left untouched.
    if (!writeGroupFileAt(tmp, tags, error)) {
        fs::remove(tmp);
        return false;
    }
    if (!fs::replace(tmp, path)) {
        *error = "cannot rename " + tmp + " to " + path + ": " + fs::lastErrorText();
        fs::remove(tmp);
        return false;
    }
    return true;
}

} // namespace xbase
