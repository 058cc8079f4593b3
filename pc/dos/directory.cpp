// dos.h: the directory search, a name's attributes and the critical-error hook.
//
// The search matches as DOS did, without regard to case: '*' takes any run of
// characters, '?' any one; "*.*" also finds names without an extension. Long names
// are kept whole. Attribute 0 finds ordinary files only: no directories, and no
// hidden files, which here are the names that begin with a dot. Entries come in
// the order the directory gives them. Names are the program's (code page 437) on
// this side and the disk's (UTF-8) beyond it, as dos_names translates them.
#include <pc/dos.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/core/machine.h"
#include "pc/dos/names.h"
#include "pc/host/directory.h"

namespace {

std::string directory_of(const char* pathname) {
    const char* slash = std::strrchr(pathname, '/');
    if (!slash) return ".";
    if (slash == pathname) return "/";
    return std::string(pathname, slash);
}

const char* pattern_of(const char* pathname) {
    const char* slash = std::strrchr(pathname, '/');
    return slash ? slash + 1 : pathname;
}

bool wanted(const pc::host::DirectoryEntry& entry, int attrib) {
    if (entry.name.empty()) return false;
    if (entry.name[0] == '.' && !(attrib & FA_HIDDEN)) return false;
    if (entry.directory) return (attrib & FA_DIREC) != 0;
    return entry.regular;
}

int end_search(ffblk* block) {
    pc::host::close_directory(block->ff_reserved);
    block->ff_reserved = nullptr;
    errno = ENOENT;
    return -1;
}

int (*critical_error_handler)(int, int, int, int) = nullptr;

}  // namespace

extern "C" {

int findfirst(const char* pathname, struct ffblk* block, int attrib) {
    pc::enter();
    std::memset(block, 0, sizeof *block);
    std::snprintf(block->ff_pattern, sizeof block->ff_pattern, "%s", pathname);
    block->ff_attrib_wanted = attrib;
    block->ff_reserved = pc::host::open_directory(pc::dos_names::to_disk(directory_of(pathname)));
    if (!block->ff_reserved) {
        errno = ENOENT;
        return -1;
    }
    return findnext(block);
}

int findnext(struct ffblk* block) {
    pc::enter();
    if (!block->ff_reserved) {
        errno = ENOENT;
        return -1;
    }
    const std::string directory = pc::dos_names::to_disk(directory_of(block->ff_pattern));
    const char* pattern = pattern_of(block->ff_pattern);
    while (auto entry = pc::host::next_entry(block->ff_reserved, directory)) {
        if (!wanted(*entry, block->ff_attrib_wanted)) continue;
        const std::string name = pc::dos_names::to_program(directory, entry->name);
        if (!pc::dos_names::matches(pattern, name.c_str())) continue;
        if (name.size() >= sizeof block->ff_name) continue;  // no room: not offered
        std::memcpy(block->ff_name, name.c_str(), name.size() + 1);
        block->ff_attrib = static_cast<unsigned char>((entry->directory ? FA_DIREC : FA_ARCH) |
                                                      (entry->read_only ? FA_RDONLY : 0));
        block->ff_fsize = static_cast<uint32_t>(entry->size);
        return 0;
    }
    return end_search(block);
}

unsigned _dos_getfileattr(const char* pathname, unsigned* attrib) {
    pc::enter();
    const auto entry = pc::host::entry_at(pc::dos_names::to_disk(pathname));
    if (!entry) return static_cast<unsigned>(pc::dos_names::dos_error(errno));
    unsigned value = entry->directory ? FA_DIREC : entry->regular ? FA_ARCH : FA_SYSTEM;
    if (entry->link) value |= FA_SYSTEM;
    if (entry->read_only) value |= FA_RDONLY;
    if (!entry->name.empty() && entry->name[0] == '.') value |= FA_HIDDEN;
    *attrib = value;
    return 0;
}

// No device here asks abort, retry or fail: a failing file operation simply fails
// with its error. The hook is kept for the program that installs it.
void harderr(int (*handler)(int errval, int ax, int bp, int si)) {
    critical_error_handler = handler;
}

void hardretn(int) {}

}  // extern "C"
