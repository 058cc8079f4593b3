/*
 * Opens the pty pair, puts its slave in raw mode and moves bytes through the master under a
 * deadline. The master is non-blocking: write_all and read_byte try the call first and sleep in
 * poll only when it would block, so even a deadline already past allows one try.
 */
#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace compara {

using Clock = std::chrono::steady_clock;

namespace {

// The +1 makes up for the cast's truncation, so that poll does not wake early: 2.7 ms left gives
// 3, and 0.4 ms gives 1 rather than a busy 0.
int milliseconds_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

}  // namespace

Pty::Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("no pty");
    }
    const char* name = ptsname(master_);
    if (name == nullptr) throw std::runtime_error("no pty name");
    slave_path_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("cannot open " + slave_path_);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    tcsetattr(slave_, TCSANOW, &raw);
}

Pty::~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

// False also comes from a write error. Part of data may have gone out by then; written counts
// those bytes.
bool Pty::write_all(const std::string& data, Clock::time_point deadline, std::size_t& written) {
    written = 0;
    while (written < data.size()) {
        const ssize_t put = ::write(master_, data.data() + written, data.size() - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (Clock::now() >= deadline) return false;
        pollfd waiting{master_, POLLOUT, 0};
        poll(&waiting, 1, std::min(milliseconds_until(deadline), 100));
    }
    return true;
}

// The byte comes back as 0 to 255, so 0xFF is 255 and cannot be taken for -1, which also reports a
// read error.
int Pty::read_byte(Clock::time_point deadline) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = ::read(master_, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno != EAGAIN && errno != EINTR) return -1;
        const int left = milliseconds_until(deadline);
        if (left == 0) return -1;
        pollfd waiting{master_, POLLIN, 0};
        poll(&waiting, 1, left);
    }
}

// Ends when the non-blocking read finds nothing more; bytes that arrive later stay for the next
// read.
void Pty::drain() {
    char chunk[4096];
    while (::read(master_, chunk, sizeof chunk) > 0) {
    }
}

}  // namespace compara
