// Linux quirks gathered here:
// - O_NONBLOCK stays on: a FIFO without a reader fails the open with ENXIO instead of
//   waiting for one, and a full one fails the write with EAGAIN; a regular file
//   ignores it.
#include "pc/host/transcript_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pc::host {

namespace {
// 0, or why not all of text was written.
int write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}
}  // namespace

int TranscriptFile::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0644);
    if (fd_ < 0) return errno;
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    error_ = 0;
    lost_ = 0;
    skip_empty_ = false;
    return 0;
}

int TranscriptFile::open_fd(int fd, bool skip_empty) {
    close();
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return errno;
    device_ = 0;
    inode_ = 0;
    error_ = 0;
    lost_ = 0;
    skip_empty_ = skip_empty;
    return 0;
}

void TranscriptFile::line(std::string_view utf8_text) {
    if (fd_ < 0 || (utf8_text.empty() && skip_empty_)) return;
    std::string text(utf8_text);
    text += '\n';
    if (const int error = write_all(fd_, text); error != 0) {
        if (error_ == 0) error_ = error;
        ++lost_;
    }
}

bool TranscriptFile::same_file(int fd) const {
    struct stat info {};
    return fd_ >= 0 && fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == device_ &&
           info.st_ino == inode_;
}

bool TranscriptFile::same_as(const std::string& path) const {
    struct stat info {};
    return fd_ >= 0 && ::stat(path.c_str(), &info) == 0 && info.st_dev == device_ &&
           info.st_ino == inode_;
}

void TranscriptFile::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace pc::host
