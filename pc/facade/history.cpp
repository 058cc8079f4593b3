// history.h: the line editor's history file, through pc/host/history_file.h.
#include <pc/history.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/host/history_file.h"
#include "pc/video/cp437.h"

namespace {

namespace file = pc::host::history_file;
namespace cp437 = pc::video::cp437;

// Read at every call: a test, or a shell, may change the variables between two.
std::string path() {
    return file::path(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

}  // namespace

extern "C" int history_load(history_line_t each) {
    // With no path to read, the program gets ENOENT; a path whose file does not exist yet is an
    // empty history and gives 0 below.
    if (path().empty()) return ENOENT;
    std::vector<std::string> lines;
    const int error = file::read(path(), lines);
    if (error == ENOENT) return 0;
    if (error != 0) return error;
    // The converted text lives only for the one call, so the handler must copy what it wants to
    // keep.
    for (const std::string& line : lines)
        if (each) each(cp437::from_utf8(line).c_str());
    return 0;
}

extern "C" int history_add(const char* line) {
    return file::append(path(), cp437::to_utf8(line ? line : ""));
}

// Replaces what the file holds with these lines; a null entry becomes an empty line, and a count
// of 0 passes on an empty list.
extern "C" int history_keep(const char* const* lines, int count) {
    std::vector<std::string> kept;
    for (int i = 0; i < count; ++i) kept.push_back(cp437::to_utf8(lines[i] ? lines[i] : ""));
    return file::rewrite(path(), kept);
}

extern "C" const char* history_name(void) {
    // Static so the pointer outlives the call; the next call overwrites it.
    static std::string name;
    name = cp437::from_utf8(path());
    return name.c_str();
}
