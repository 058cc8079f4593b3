#include "pc/host/transcript_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/host/cp437.h"

namespace pc::host {

namespace {
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t delete_code = 0x7F;

void write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk: the transcript is the user's, the session goes on
        done += static_cast<size_t>(n);
    }
}
}  // namespace

int TranscriptFile::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
    return fd_ < 0 ? errno : 0;
}

int TranscriptFile::open_fd(int fd, bool skip_empty) {
    close();
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    skip_empty_ = skip_empty;
    return fd_ < 0 ? errno : 0;
}

void TranscriptFile::byte(uint8_t code) {
    if (fd_ < 0) return;
    if (code == line_feed) {
        end_line();
        return;
    }
    if (code < 0x20 || code == delete_code) return;
    line_ += cp437::utf8(code);
}

void TranscriptFile::note(std::string_view cp437_text) {
    if (fd_ < 0) return;
    if (!line_.empty()) end_line();
    for (char c : cp437_text) {
        const auto code = static_cast<uint8_t>(c);
        if (code >= 0x20 && code != delete_code) line_ += cp437::utf8(code);
    }
    end_line();
}

void TranscriptFile::end_line() {
    if (line_.empty() && skip_empty_) return;
    line_ += '\n';
    write_all(fd_, line_);
    line_.clear();
}

void TranscriptFile::close() {
    if (fd_ < 0) return;
    if (!line_.empty()) end_line();
    ::close(fd_);
    fd_ = -1;
    skip_empty_ = false;
}

}  // namespace pc::host
