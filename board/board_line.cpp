/*
 * Opens the descriptors a board talks through, sets up their terminal modes, and works out when
 * each byte may go out at a given rate. open_pty and open_device put each new descriptor into an
 * Fd at once, so an exception in a later step still closes it; prepare_fd only changes one the
 * caller already holds. Pacer does not wait: it returns a time point and leaves the waiting to its
 * caller.
 */
#include "board_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace board {
namespace {

[[noreturn]] void fail(const char* what) {
    // Reads errno here, so nothing that could change errno may come between the failed call and
    // this one.
    throw std::system_error(errno, std::generic_category(), what);
}

void set_nonblocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) fail("fcntl");
}

// Raw, 8N1, 9600, receiver on, modem lines ignored. False if fd is no terminal.
bool make_raw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) < 0) return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

void Fd::reset(int fd) {
    // An empty Fd makes no system call here, so the errno of a failed open passed in as -1
    // survives for fail.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

Pty open_pty() {
    Pty pty;
    pty.master.reset(posix_openpt(O_RDWR | O_NOCTTY));
    if (!pty.master) fail("posix_openpt");
    if (grantpt(pty.master.get()) < 0) fail("grantpt");
    if (unlockpt(pty.master.get()) < 0) fail("unlockpt");
    char name[256];
    if (ptsname_r(pty.master.get(), name, sizeof name) != 0) fail("ptsname_r");
    pty.slave_path = name;
    pty.slave.reset(::open(name, O_RDWR | O_NOCTTY));
    if (!pty.slave) fail("open pty slave");
    if (!make_raw(pty.slave.get())) fail("tcsetattr pty slave");
    set_nonblocking(pty.master.get());
    return pty;
}

Fd open_device(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    if (!fd) fail(path.c_str());
    make_raw(fd.get());  // a plain file or pipe is taken as it is
    return fd;
}

void prepare_fd(int fd) {
    set_nonblocking(fd);
    if (isatty(fd)) make_raw(fd);
}

Pacer::Pacer(unsigned bytes_per_second) {
    if (bytes_per_second > 0)
        byte_time_ =
            std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / bytes_per_second;
}

Pacer::Clock::time_point Pacer::slot(Clock::time_point now) {
    if (!active()) return now;
    // With a byte time of 1 ms, two bytes ready at 10 ms get slots 10 and 11; one ready at 20 ms
    // gets 20, as idle time is not saved up.
    const auto t = now > next_free_ ? now : next_free_;
    next_free_ = t + byte_time_;
    return t;
}

}  // namespace board
