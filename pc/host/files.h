// The host's files, for the DOS layer's opens and renames: opening for reading only
// what is an ordinary file, never waiting to do so (a FIFO with no writer, a tty),
// and only beneath a given folder when the name comes from someone else.
//
// Principles of operation: names here are the disk's (UTF-8), already translated.
// Every open is O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, fstat, then the waiting
// mode is taken off an ordinary file and anything else is closed again; so a FIFO,
// /dev/tty or /dev/zero is never read and never blocks. Failures are -1 and errno:
//   EISDIR  a folder       ENXIO  a device, a FIFO, a socket
//   EPERM   the name leads out of the folder it must stay beneath by its own
//           letters (absolute, or by "..")
//   EXDEV   a link leads it out (the letters stay inside)
//   and what open(2) gives (ENOENT, EACCES, ELOOP, ENAMETOOLONG, ...).
// Program thread only.
#ifndef PC_HOST_FILES_H
#define PC_HOST_FILES_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pc::host::files {

// How a name is kept beneath its folder. kernel: openat2 with RESOLVE_BENEATH (and no
// /proc magic links), which falls back to walk where the kernel lacks it; walk: one
// component at a time with O_NOFOLLOW, links followed by hand. Both refuse an absolute
// name, a ".." above the folder and a link that is absolute or leads above it, and
// both follow a relative link that stays inside.
enum class Beneath { kernel, walk };

// The descriptor of the ordinary file at path, opened for reading.
int open_regular(const std::string& path);

// The same for a path that must lie beneath the current folder, or beneath one of
// `also` (folders the user allowed: an absolute name inside one, or a relative name
// whose ".." lead into one, is opened beneath that folder).
int open_regular_beneath(const std::string& path, const std::vector<std::string>& also,
                         Beneath how = Beneath::kernel);

// The device and inode of an open stream: the one file it is, whatever name led to
// it. False (errno set) when it cannot be had.
bool identity(std::FILE* file, std::uint64_t& device, std::uint64_t& inode);

// Descriptors 0, 1 and 2 open, on /dev/null where they were closed, so that nothing
// opened later takes their place; false (errno set) when one cannot be opened.
bool open_standard_streams();

// The current folder's path, "" when it has none.
std::string current_folder();

// rename(2); when `to` is an ordinary file (not a link), `from` first takes its
// permission bits and, where the user may give them, its owner and group.
int rename_keeping_mode(const std::string& from, const std::string& to);

// An ordinary file that nobody may write by its mode bits (root included, who passes
// access(2)); false when there is none.
bool regular_without_write_bits(const std::string& path);

// A stream that reads fd, which it then owns; nullptr for a fd below 0 (the failed
// open's errno kept), or when none can be made (fd closed, errno telling why).
std::FILE* read_stream(int fd);

// Standard input as a stream of its own when it is not a terminal (a pipe, a file),
// to be read as a file; nullptr on a terminal or when it cannot be had. A read never
// blocks: while nothing is there it calls wait(fd) and looks again; wait returns
// false to give up, and the read then fails (EINTR).
std::FILE* standard_input_stream(std::function<bool(int fd)> wait);

}  // namespace pc::host::files

#endif
