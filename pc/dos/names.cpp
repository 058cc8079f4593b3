// Names between code page 437 and UTF-8, and the shown names remembered.
#include "pc/dos/names.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "pc/host/directory.h"
#include "pc/host/utf8.h"
#include "pc/video/cp437.h"

namespace pc::dos_names {
namespace {

constexpr char kUnshown = '?';  // no DOS name holds it: it stands out as a stand-in
// When the numbers up to this one are used up, to_program() returns the bare shown name and
// remembers nothing.
constexpr int kMostNumbered = 999;

// (disk folder, shown name) -> the disk's name.
std::map<std::pair<std::string, std::string>, std::string> remembered;

// Code 82h, for example, becomes the two bytes C3 A9, so the result may be longer than the name
// given.
std::string plain(const std::string& program_name) {
    std::string disk;
    for (const char c : program_name) {
        const auto code = static_cast<uint8_t>(c);
        if (code < 0x80) {
            disk.push_back(c);
        } else {
            disk += video::cp437::utf8(code);
        }
    }
    return disk;
}

// Gives one code page 437 byte for each character decoded.
std::string shown(const std::string& disk_name) {
    std::string name;
    for (size_t at = 0; at < disk_name.size();) {
        const auto character = host::utf8::decode(disk_name, at);
        if (!character) {
            // Only one byte is skipped, so decoding can pick up again at the next valid character;
            // each undecodable byte gives its own '?'.
            name.push_back(kUnshown);
            ++at;
            continue;
        }
        if (character->first < 0x80) {
            name.push_back(static_cast<char>(character->first));
        } else {
            const auto code = video::cp437::from_unicode(character->first);
            name.push_back(code ? static_cast<char>(*code) : kUnshown);
        }
        at += character->second;
    }
    return name;
}

// "a?.txt" with 2 gives "a?~2.txt". A dot in first place starts a hidden name, not an extension:
// ".a?" gives ".a?~2".
std::string numbered(const std::string& name, int n) {
    const size_t dot = name.rfind('.');
    const std::string mark = "~" + std::to_string(n);
    if (dot == std::string::npos || dot == 0) return name + mark;
    return name.substr(0, dot) + mark + name.substr(dot);
}

// The current folder is left out, so paths built here start with the name itself, not with "./".
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".") return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// Each component is looked up under the disk path built so far, since names are remembered by disk
// folder. For "a/b?" the keys are (".", "a"), then ("a", "b?"). Empty and "." components are
// dropped, ".." is kept as it stands, and a final slash survives.
std::string to_disk(const std::string& program_path) {
    if (program_path.empty()) return program_path;
    const bool absolute = program_path[0] == '/';
    std::string disk = absolute ? "/" : "";
    std::string folder = absolute ? "/" : ".";
    size_t start = 0;
    while (start < program_path.size()) {
        size_t end = program_path.find('/', start);
        if (end == std::string::npos) end = program_path.size();
        const std::string part = program_path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        const auto known = remembered.find({folder, part});
        disk = joined(disk, known != remembered.end() ? known->second : plain(part));
        folder = disk;
    }
    if (disk.empty()) disk = ".";
    if (program_path.back() == '/' && disk.back() != '/') disk.push_back('/');
    return disk;
}

// A name that survives the round trip needs no memory. Otherwise candidates are tried in turn:
// "a?", "a?~2", "a?~3". One already remembered for this same disk name is returned again, so
// repeated searches show the same name; one that belongs to another file is passed over.
std::string to_program(const std::string& disk_folder, const std::string& disk_name) {
    const std::string name = shown(disk_name);
    if (plain(name) == disk_name) return name;
    for (int n = 1; n <= kMostNumbered; ++n) {
        const std::string candidate = n == 1 ? name : numbered(name, n);
        const auto known = remembered.find({disk_folder, candidate});
        if (known != remembered.end()) {
            if (known->second == disk_name) return candidate;
            continue;
        }
        // A disk name spelled as the candidate would be shadowed by it.
        if (host::entry_at(joined(disk_folder, plain(candidate)))) continue;
        // From here on to_disk() turns the candidate back into this disk name.
        remembered[{disk_folder, candidate}] = disk_name;
        return candidate;
    }
    return name;
}

void forget() {
    remembered.clear();
}

namespace {
// The casts keep codes from 80h up from reaching toupper() as negative values, for which it is
// undefined.
bool same_letter(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}
}  // namespace

// '*' tries each tail of the name, the empty one included, and must be handled before the
// end-of-name test so that "A*" finds "A". For "*.*" against "NAME", the last tail is empty and
// the pattern left is ".*", which is accepted below.
bool matches(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
        for (const char* rest = name;; ++rest) {
            if (matches(pattern + 1, rest)) return true;
            if (*rest == '\0') return false;
        }
    }
    if (*name == '\0') {
        // "NAME.*" finds NAME too, as DOS's "*.*" finds names without an extension.
        return std::strcmp(pattern, ".*") == 0;
    }
    if (*pattern == '?' || same_letter(*pattern, *name)) return matches(pattern + 1, name + 1);
    return false;
}

// Any errno not listed, EACCES among them, becomes 5. ENOENT gives 2 even when it is a folder of
// the path that is missing.
int dos_error(int error) {
    switch (error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        default:
            return 5;
    }
}

}  // namespace pc::dos_names
