// A pty for the tests: the test holds the master and plays whatever is on the far
// side of the line (the board); the program opens the slave as a serial device.
//
// With keep_slave (the default) the test also keeps a raw descriptor of the slave
// open, so that the master never sees a hang-up between the program's opens and no
// byte is echoed by the pty itself; without it, closing the master is the hang-up
// the program sees. Every descriptor is close-on-exec: a tmux server or a child that
// a test starts later must not keep the line open. The benchmarks take the same pty
// for the cable, with the few operations of their own at the end (waits that give up
// at a deadline).
#ifndef TESTS_COMMON_PTY_H
#define TESTS_COMMON_PTY_H

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kit {

// Reads exactly n bytes from fd, or fewer when the limit passes first (a safety net,
// not a measure of time).
inline std::vector<uint8_t> read_bytes(int fd, size_t n, std::chrono::milliseconds limit) {
    std::vector<uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t chunk[4096];
        const ssize_t r = ::read(fd, chunk, std::min(sizeof chunk, n - got.size()));
        if (r <= 0) break;
        got.insert(got.end(), chunk, chunk + r);
    }
    return got;
}

class Pty {
  public:
    explicit Pty(bool keep_slave = true) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pty");
        }
        slave_ = ::ptsname(master_);
        if (keep_slave) {
            kept_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            termios raw{};
            ::tcgetattr(kept_, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(kept_, TCSANOW, &raw);
        }
    }
    ~Pty() {
        if (kept_ >= 0) ::close(kept_);
        hang_up();
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    int kept() const { return kept_; }                    // the slave the test holds, or -1
    const std::string& device() const { return slave_; }  // the slave's name
    // Closes the master: the slave's users see the line hang up (unless kept).
    void hang_up() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    // Reads exactly n bytes, or fewer when the limit passes first (a safety net, not
    // a measure of time).
    std::vector<uint8_t> read(size_t n,
                              std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return read_bytes(master_, n, limit);
    }
    // Everything that arrives until the line has been quiet for the given time.
    std::vector<uint8_t> read_until_quiet(std::chrono::milliseconds quiet) const {
        std::vector<uint8_t> got;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return got;
            uint8_t chunk[4096];
            const ssize_t r = ::read(master_, chunk, sizeof chunk);
            if (r <= 0) return got;
            got.insert(got.end(), chunk, chunk + r);
        }
    }
    void write(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t w = ::write(master_, bytes.data(), bytes.size());
            if (w <= 0) throw std::runtime_error("pty write");
            bytes.remove_prefix(static_cast<size_t>(w));
        }
    }
    void write(const std::vector<uint8_t>& bytes) const {
        write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // As a line brings them at that many bytes a second (960 is 9600 baud), in
    // pieces every 5 ms on a fixed schedule.
    void write_paced(std::string_view text, int bytes_per_second) const {
        constexpr auto every = std::chrono::milliseconds(5);
        const size_t piece = std::max<size_t>(1, static_cast<size_t>(bytes_per_second) / 200);
        auto next = std::chrono::steady_clock::now();
        for (size_t at = 0; at < text.size(); at += piece) {
            write(text.substr(at, piece));
            next += every;
            std::this_thread::sleep_until(next);
        }
    }
    // All of data written, waiting while the program does not take it; false when the
    // deadline passes first (or the line fails), written telling how far it got.
    bool write_all(std::string_view data, std::chrono::steady_clock::time_point deadline,
                   size_t& written) const {
        const int flags = ::fcntl(master_, F_GETFL);
        ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);  // a write may not outlast the deadline
        written = 0;
        bool whole = true;
        while (written < data.size()) {
            const ssize_t put = ::write(master_, data.data() + written, data.size() - written);
            if (put > 0) {
                written += static_cast<size_t>(put);
                continue;
            }
            if ((put < 0 && errno != EAGAIN && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                whole = false;
                break;
            }
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, std::min(milliseconds_until(deadline), 100));
        }
        ::fcntl(master_, F_SETFL, flags);
        return whole;
    }
    // One byte from the program, or -1 when none came before the deadline.
    int read_byte(std::chrono::steady_clock::time_point deadline) const {
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            const int ready = ::poll(&p, 1, milliseconds_until(deadline));
            if (ready == 0 || (ready < 0 && errno != EINTR)) return -1;
            if (ready < 0) continue;
            unsigned char byte = 0;
            const ssize_t got = ::read(master_, &byte, 1);
            if (got == 1) return byte;
            if (got == 0 || (errno != EINTR && errno != EAGAIN)) return -1;
        }
    }
    // What the program sent so far, thrown away.
    void drain() const {
        uint8_t chunk[4096];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || ::read(master_, chunk, sizeof chunk) <= 0) return;
        }
    }

    // With the slave kept: writes to it until the kernel's buffers between the slave
    // and the master take no more, as a far side that stopped reading leaves them;
    // the bytes written. Whoever writes to the slave then waits, or is refused.
    size_t fill_unread() const {
        if (kept_ < 0) throw std::runtime_error("no slave kept");
        const int flags = ::fcntl(kept_, F_GETFL);
        ::fcntl(kept_, F_SETFL, flags | O_NONBLOCK);
        const std::string chunk(1024, 'f');
        size_t written = 0;
        for (;;) {
            const ssize_t w = ::write(kept_, chunk.data(), chunk.size());
            if (w <= 0) break;
            written += static_cast<size_t>(w);
        }
        ::fcntl(kept_, F_SETFL, flags);
        return written;
    }
    // The settings the slave was given (by the program, once it opened it).
    termios settings() const {
        termios settings{};
        const int fd = kept_ >= 0 ? kept_ : ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::tcgetattr(fd, &settings);
        if (fd != kept_) ::close(fd);
        return settings;
    }

  private:
    // Rounded up, so that a wait to the deadline does not end just before it.
    static int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
    }
    int master_ = -1;
    int kept_ = -1;
    std::string slave_;
};

}  // namespace kit

#endif
