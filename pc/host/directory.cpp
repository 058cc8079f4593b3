// Directory reading with POSIX calls.
#include "pc/host/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace pc::host {

// The handle is a DIR* behind a void*. The caller owns it, passes it to next_entry and ends with
// close_directory.
void* open_directory(const std::string& path) {
    return opendir(path.c_str());
}

namespace {

// Follows links, so the fields tell of the target. When stat fails they keep their defaults; both
// callers ignore the result and still return the entry by its name.
bool describe(const std::string& full, DirectoryEntry& entry) {
    struct stat info {};
    if (stat(full.c_str(), &info) != 0) return false;
    entry.directory = S_ISDIR(info.st_mode);
    entry.regular = S_ISREG(info.st_mode);
    entry.size = static_cast<uint64_t>(info.st_size);
    // By the mode bits as well: root passes access(2) for a file nobody may write.
    entry.read_only =
        (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(full.c_str(), W_OK) != 0;
    return true;
}

}  // namespace

std::optional<DirectoryEntry> next_entry(void* directory, const std::string& path) {
    auto* dir = static_cast<DIR*>(directory);
    // A null from readdir ends the listing, whether the folder is exhausted or the read failed.
    while (const dirent* found = readdir(dir)) {
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) {
            continue;
        }
        DirectoryEntry entry;
        entry.name = found->d_name;
        // The path must be the one the folder was opened with, since the entry is looked up again
        // by its full name.
        describe(path + "/" + entry.name, entry);
        return entry;
    }
    return std::nullopt;
}

std::optional<DirectoryEntry> entry_at(const std::string& path) {
    struct stat own {};
    // lstat looks at the name itself, so a link whose target is gone still counts as an entry.
    if (lstat(path.c_str(), &own) != 0) return std::nullopt;
    DirectoryEntry entry;
    const size_t slash = path.find_last_of('/');
    // "a/b" gives "b"; a path without a slash is the name itself, and one that ends in a slash
    // gives an empty name.
    entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
    entry.link = S_ISLNK(own.st_mode);
    describe(path, entry);
    return entry;
}

void close_directory(void* directory) {
    if (directory) closedir(static_cast<DIR*>(directory));
}

}  // namespace pc::host
