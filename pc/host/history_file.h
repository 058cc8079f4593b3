// The line editor's history as a host file: lines of UTF-8 text, one a line, kept in
// the user's state folder. Program thread only.
//
// Principles of operation: the file is the user's own and is never reached through
// anything else. A symbolic link or anything but an ordinary file at its name is
// neither read, nor written, nor replaced (ELOOP, EINVAL), and opening never waits
// (a FIFO there does not hold the program). The folders are made as needed (0700),
// the file is made 0600. A line is added with its line end in one write at the
// file's end, so that two sessions at once interleave whole lines; making the file
// anew writes a new file beside it and renames it into place.
//
//   path(state_home, home)  $XDG_STATE_HOME/orbita/history when that is absolute,
//                           else $HOME/.local/state/orbita/history; "" without either
//   read(path, lines)       the file's lines (of its last kMaxBytes): 0, or the errno
//                           that kept it from being read (ENOENT: none there yet)
//   append(path, line)      0 or errno
//   rewrite(path, lines)    the file made of these lines only: 0 or errno
#ifndef PC_HOST_HISTORY_FILE_H
#define PC_HOST_HISTORY_FILE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc::host::history_file {

constexpr size_t kMaxBytes = 1 << 20;  // a thousand long lines, four times over

std::string path(const char* state_home, const char* home);
int read(const std::string& path, std::vector<std::string>& lines);
int append(const std::string& path, std::string_view line);
int rewrite(const std::string& path, const std::vector<std::string>& lines);

}  // namespace pc::host::history_file

#endif
