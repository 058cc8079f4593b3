#include "pc/host/history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace pc::host::history_file {
namespace {

// O_NOFOLLOW: a link at the name is refused (ELOOP), not followed; O_NONBLOCK: a
// FIFO there does not make the open wait for a writer or a reader.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The file opened is an ordinary one, else it is closed: -1 and errno EINVAL.
int only_regular(int fd) {
    struct stat st;
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The folders of path's folder, made 0700 where they are missing.
int make_folders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string path(const char* state_home, const char* home) {
    if (state_home && state_home[0] == '/') return std::string(state_home) + "/orbita/history";
    if (home && home[0] == '/') return std::string(home) + "/.local/state/orbita/history";
    return "";
}

int read(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    const int fd = only_regular(::open(path.c_str(), O_RDONLY | kOpenFlags));
    if (fd < 0) return errno;
    struct stat st;
    const bool long_file = fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) > kMaxBytes;
    if (long_file) lseek(fd, st.st_size - static_cast<off_t>(kMaxBytes), SEEK_SET);
    std::string text;
    char buffer[8192];
    int error = 0;
    while (text.size() < kMaxBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (error != 0) return error;
    size_t start = 0;
    if (long_file) start = text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}

int append(const std::string& path, std::string_view line) {
    if (path.empty()) return ENOENT;
    if (const int error = make_folders(path); error != 0) return error;
    const int fd = only_regular(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | kOpenFlags, S_IRUSR | S_IWUSR));
    // A FIFO nobody reads refuses a writer that will not wait: it is no file all the same.
    if (fd < 0) return errno == ENXIO ? EINVAL : errno;
    const bool written = write_all(fd, std::string(line) + '\n');
    const int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) return errno;
    return error;
}

int rewrite(const std::string& path, const std::vector<std::string>& lines) {
    if (path.empty()) return ENOENT;
    if (const int error = make_folders(path); error != 0) return error;
    // What stands at the name now must be an ordinary file, or nothing.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // made 0600
    if (fd < 0) return errno;
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    const bool written = write_all(fd, text);
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace pc::host::history_file
