// Opening files for reading with POSIX and Linux calls.
//
// Linux quirks gathered here:
// - openat2(2) (Linux 5.6) has no glibc wrapper: it is called through syscall(2), and
//   where the headers or the kernel lack it (ENOSYS; EPERM under some seccomp
//   filters) the walk does the same work. RESOLVE_BENEATH may give EAGAIN when a
//   rename ran meanwhile: it is tried again a few times.
// - fopencookie (glibc) makes standard input's waiting stream: its read is ours.
// - fstat on an O_PATH descriptor works (Linux 3.6), so the walk learns what each
//   component is without opening it.
#include "pc/host/files.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace pc::host::files {
namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kMaxLinks = 40;  // as the kernel's own path walk

// Keeps fd when it is an ordinary file, its waiting mode taken off; else closes it.
int keep_if_regular(int fd) {
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = info.st_mode == 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        errno = error;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::deque<std::string> components(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

class Folders {
  public:
    explicit Folders(int base) : base_(base) {}
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;
    ~Folders() {
        for (int fd : open_) ::close(fd);
    }
    int top() const { return open_.empty() ? base_ : open_.back(); }
    bool at_base() const { return open_.empty(); }
    void down(int fd) { open_.push_back(fd); }
    void up() {
        ::close(open_.back());
        open_.pop_back();
    }

  private:
    int base_;
    std::vector<int> open_;
};

int fail(int error) {
    errno = error;
    return -1;
}

int walk_beneath(int base, const std::string& path) {
    if (path.empty()) return fail(ENOENT);
    if (path[0] == '/') return fail(EXDEV);
    const bool folder_named = path.back() == '/';
    std::deque<std::string> rest = components(path);
    Folders folders(base);
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        if (name == "..") {
            if (folders.at_base()) return fail(EXDEV);
            folders.up();
            continue;
        }
        const int fd = openat(folders.top(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return fail(error);
        }
        if (S_ISLNK(info.st_mode)) {
            ::close(fd);
            if (++links > kMaxLinks) return fail(ELOOP);
            char target[PATH_MAX];
            const ssize_t n = readlinkat(folders.top(), name.c_str(), target, sizeof target - 1);
            if (n < 0) return -1;
            target[n] = '\0';
            if (target[0] == '/') return fail(EXDEV);
            const std::deque<std::string> more = components(target);
            rest.insert(rest.begin(), more.begin(), more.end());
            continue;
        }
        if (rest.empty() && !folder_named) {
            ::close(fd);
            return keep_if_regular(openat(folders.top(), name.c_str(), kReadFlags | O_NOFOLLOW));
        }
        if (!S_ISDIR(info.st_mode)) {
            ::close(fd);
            return fail(ENOTDIR);
        }
        folders.down(fd);
    }
    return fail(EISDIR);  // the path named a folder
}

// openat2 beneath base; nothing when this kernel or these headers lack it.
std::optional<int> kernel_beneath(int base, const std::string& path) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
    open_how how{};
    how.flags = kReadFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int tries = 0; tries < 8; ++tries) {
        const long fd = syscall(SYS_openat2, base, path.c_str(), &how, sizeof how);
        if (fd >= 0) return keep_if_regular(static_cast<int>(fd));
        if (errno == ENOSYS || errno == EPERM) return std::nullopt;
        if (errno != EAGAIN) return -1;
    }
    return -1;
#else
    (void)base;
    (void)path;
    return std::nullopt;
#endif
}

int beneath(int base, const std::string& path, Beneath how) {
    if (how == Beneath::kernel) {
        if (const auto fd = kernel_beneath(base, path)) return *fd;
    }
    return walk_beneath(base, path);
}

// The absolute form of path, "." and ".." taken off by the letters alone.
std::string lexical_absolute(const std::string& path) {
    const std::string whole =
        !path.empty() && path[0] == '/' ? path : current_folder() + "/" + path;
    std::vector<std::string> kept;
    for (std::string& part : components(whole)) {
        if (part != "..") {
            kept.push_back(std::move(part));
        } else if (!kept.empty()) {
            kept.pop_back();
        }
    }
    std::string result;
    for (const std::string& part : kept) result += "/" + part;
    return result.empty() ? "/" : result;
}

// What follows root in path, when path lies beneath it.
std::optional<std::string> below(const std::string& path, const std::string& root) {
    if (root == "/") return path.substr(1);
    if (path.compare(0, root.size(), root) != 0) return std::nullopt;
    if (path.size() == root.size()) return std::string(".");
    if (path[root.size()] != '/') return std::nullopt;
    return path.substr(root.size() + 1);
}

// Whether a relative path stays beneath its folder by its letters alone: no ".."
// ever climbs above where it began.
bool stays_inside(const std::string& path) {
    if (!path.empty() && path[0] == '/') return false;
    int depth = 0;
    for (const std::string& part : components(path)) {
        depth += part == ".." ? -1 : 1;
        if (depth < 0) return false;
    }
    return true;
}

}  // namespace

bool open_standard_streams() {
    // open gives the lowest free descriptor: each one closed is filled in turn.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return false;
    }
    return true;
}

std::string current_folder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

bool identity(std::FILE* file, std::uint64_t& device, std::uint64_t& inode) {
    struct stat info {};
    if (file == nullptr || fstat(fileno(file), &info) != 0) return false;
    device = static_cast<std::uint64_t>(info.st_dev);
    inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

int open_regular(const std::string& path) {
    return keep_if_regular(::open(path.c_str(), kReadFlags));
}

int open_regular_beneath(const std::string& path, const std::vector<std::string>& also,
                         Beneath how) {
    const int fd = beneath(AT_FDCWD, path, how);
    if (fd >= 0 || errno != EXDEV) return fd;
    // A name whose letters stay inside a folder was led out by a link.
    bool by_link = stays_inside(path);
    const std::string whole = lexical_absolute(path);
    for (const std::string& folder : also) {
        // The folder as the user wrote it and as it really is: a name may reach it
        // either way.
        std::vector<std::string> roots{lexical_absolute(folder)};
        if (char* real = realpath(folder.c_str(), nullptr)) {
            roots.emplace_back(real);
            std::free(real);
        }
        for (const std::string& root : roots) {
            const auto inside = below(whole, root);
            if (!inside) continue;
            const int base = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (base < 0) continue;
            const int file = beneath(base, *inside, how);
            const int error = errno;
            ::close(base);
            if (file >= 0 || error != EXDEV) return file >= 0 ? file : fail(error);
            by_link = true;
        }
    }
    return fail(by_link ? EXDEV : EPERM);
}

int rename_keeping_mode(const std::string& from, const std::string& to) {
    struct stat old {};
    if (lstat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // The owner first: a change of owner clears the set-user-ID bits.
        if (chown(from.c_str(), old.st_uid, old.st_gid) != 0) {
            (void)chown(from.c_str(), static_cast<uid_t>(-1), old.st_gid);
        }
        chmod(from.c_str(), old.st_mode & 07777);
    }
    return std::rename(from.c_str(), to.c_str());
}

bool regular_without_write_bits(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::FILE* read_stream(int fd) {
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

namespace {

// Standard input's copy and how to wait for it.
struct WaitingInput {
    int fd = -1;
    std::function<bool(int)> wait;
};

// Looked at without waiting (the descriptor's mode is shared with whoever gave it: it
// is not changed); a pipe at its end, or hung up, reads 0.
ssize_t read_waiting(void* cookie, char* bytes, size_t size) {
    auto* input = static_cast<WaitingInput*>(cookie);
    for (;;) {
        pollfd look{input->fd, POLLIN, 0};
        const int ready = ::poll(&look, 1, 0);
        if (ready > 0) {
            const ssize_t n = ::read(input->fd, bytes, size);
            if (n >= 0 || (errno != EINTR && errno != EAGAIN)) return n;
        } else if (ready < 0 && errno != EINTR) {
            return -1;
        }
        if (!input->wait(input->fd)) {
            errno = EINTR;
            return -1;
        }
    }
}

int close_waiting(void* cookie) {
    auto* input = static_cast<WaitingInput*>(cookie);
    const int result = ::close(input->fd);
    delete input;
    return result;
}

}  // namespace

std::FILE* standard_input_stream(std::function<bool(int fd)> wait) {
    if (isatty(STDIN_FILENO)) return nullptr;
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    auto* input = new WaitingInput{fd, std::move(wait)};
    std::FILE* stream = fopencookie(input, "rb", {read_waiting, nullptr, nullptr, close_waiting});
    if (stream == nullptr) {
        ::close(fd);
        delete input;
    }
    return stream;
}

}  // namespace pc::host::files
