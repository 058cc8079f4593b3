// The host's directories, for the DOS directory search: one open directory read
// entry by entry in the order the file system gives, and what kind each entry is.
#ifndef PC_HOST_DIRECTORY_H
#define PC_HOST_DIRECTORY_H

#include <cstdint>
#include <optional>
#include <string>

namespace pc::host {

struct DirectoryEntry {
    std::string name;
    bool directory = false;
    bool regular = false;    // an ordinary file (a link to one counts as one)
    bool read_only = false;  // the user may not write it, or its mode lets nobody
    bool link = false;       // a symbolic link (entry_at only): the rest is its target's
    uint64_t size = 0;
};

// nullptr when the directory cannot be opened.
void* open_directory(const std::string& path);
// The next entry, or nothing at the end ("." and ".." are skipped).
std::optional<DirectoryEntry> next_entry(void* directory, const std::string& path);
void close_directory(void* directory);
// The entry a path names (its name the path's last part), as next_entry gives it,
// and whether it is a link (a link to nothing is a link, neither file nor folder);
// nothing when there is none, errno telling why (ENOENT, ENOTDIR, EACCES, ...).
std::optional<DirectoryEntry> entry_at(const std::string& path);

}  // namespace pc::host

#endif
