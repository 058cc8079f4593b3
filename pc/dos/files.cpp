// dos.h: opening, renaming and removing files, the names translated on the way.
// These calls deliver no interrupt and need no device: a step of the program that
// runs between two of them (a temporary made, written and renamed) is never cut by
// a quit signal, which waits for the next PC operation.
#include <pc/dos.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/dos/names.h"
#include "pc/host/files.h"
#include "pc/video/cp437.h"

namespace {

namespace files = pc::host::files;

bool for_reading(const char* mode) {
    return mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

// The open's stream, or NULL with errno and _doserrno telling why.
FILE* opened(FILE* file) {
    if (!file) _doserrno = pc::dos_names::dos_error(errno);
    return file;
}

}  // namespace

extern "C" {

int _doserrno = 0;

FILE* _dos_fopen(const char* pathname, const char* mode) {
    const std::string disk = pc::dos_names::to_disk(pathname);
    if (for_reading(mode)) return opened(files::read_stream(files::open_regular(disk)));
    if (mode[0] != 'r' && files::regular_without_write_bits(disk)) {
        errno = EACCES;
        return opened(nullptr);
    }
    return opened(std::fopen(disk.c_str(), mode));
}

FILE* _dos_fopen_beneath(const char* pathname, const char* mode) {
    if (!for_reading(mode)) {
        errno = EINVAL;
        return opened(nullptr);
    }
    return opened(files::read_stream(
        files::open_regular_beneath(pc::dos_names::to_disk(pathname), pc::reading_folders())));
}

int _dos_fileid(FILE* file, struct dos_fileid* id) {
    if (id == nullptr || !files::identity(file, id->device, id->inode)) return -1;
    return 0;
}

char* _dos_program_path(const char* disk_path, char* buf, int size) {
    const std::string path = pc::video::cp437::from_utf8(disk_path ? disk_path : "");
    if (!buf || size <= 0 || path.size() >= static_cast<size_t>(size)) return nullptr;
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return buf;
}

char* _dos_getcwd(char* buf, int size) {
    const std::string folder = pc::video::cp437::from_utf8(files::current_folder());
    if (!buf || size <= 0 || folder.size() >= static_cast<size_t>(size)) return nullptr;
    std::memcpy(buf, folder.c_str(), folder.size() + 1);
    return buf;
}

int _dos_rename(const char* oldname, const char* newname) {
    return files::rename_keeping_mode(pc::dos_names::to_disk(oldname),
                                      pc::dos_names::to_disk(newname));
}

int _dos_remove(const char* pathname) {
    return std::remove(pc::dos_names::to_disk(pathname).c_str());
}

}  // extern "C"
