// The Linux side of a serial port: termios, the modem lines, exclusive use, and the
// reading of the device in the program's wait.
//
// Quirks of the kernel interfaces, gathered here:
// - open() with O_NONBLOCK, or it waits for carrier (DCD) on a real port; CLOCAL
//   afterwards, so that a missing carrier neither blocks nor hangs the line up.
// - HUPCL is cleared: the PC left DTR and RTS as the program set them when it
//   ended, and closing the device must not drop them.
// - TIOCEXCL keeps out other opens, but not root's; flock(LOCK_EX | LOCK_NB) is
//   what refuses a second instance run as root. TIOCNXCL before close.
// - A pty has no modem lines: TIOCMBIS/TIOCMBIC fail with ENOTTY or EINVAL and are
//   ignored. A pty accepts any speed and ignores it, and keeps eight data bits and
//   no parity whatever it is given.
// - The device going away shows as POLLHUP/POLLERR (reported by poll() even for an
//   fd polled for nothing, so it is seen while reading is paused), as read()
//   failing with EIO (a pty whose master was closed, a USB adapter pulled), or as
//   read() returning 0.
// - Bytes with parity or framing errors, and breaks, are given as they came (a
//   break as 0): no PARMRK, so the UART never sees line errors from a tty.
// - Input that reached the device before the program opened it is flushed, as the
//   PC's UART would not have kept it.
// - A pty never comes back: once its master is closed, the kernel gives its number
//   (/dev/pts/N) to the next pty opened, which may be another program's terminal. A
//   lost pty is therefore never opened again under the same device number when it
//   is named directly, nor through a link left as it was; a link made anew since the
//   loss (socat pty,link=NAME restarted, which usually gets the lowest free number,
//   the lost one's) is the user's word for the new device, and is followed whatever
//   number it leads to. A link is known by its inode and the time it was made
//   (Unix98 pty slaves have majors 136 to 143).
// - A far side that stops reading (a stalled USB CDC device, a bridge whose other
//   end hangs) fills the device's output buffer: write() gives EAGAIN and the byte is
//   refused, the device watched for POLLOUT meanwhile. close() would wait for that
//   buffer to drain (a USB serial port up to 30 s): what is left is given 0.1 s and
//   then flushed.
#include "pc/host/tty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "pc/host/events.h"
#include "pc/host/image_files.h"

namespace pc::host {
namespace {

struct Speed {
    uint32_t bits_per_second;
    speed_t code;
};

constexpr Speed speeds[] = {
    {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

const Speed& nearest_speed(uint32_t wanted) {
    const Speed* best = &speeds[0];
    for (const Speed& speed : speeds) {
        if (std::labs(static_cast<long>(speed.bits_per_second) - static_cast<long>(wanted)) <
            std::labs(static_cast<long>(best->bits_per_second) - static_cast<long>(wanted))) {
            best = &speed;
        }
    }
    return *best;
}

// The group that owns the device, from /etc/group, where the groups of the serial
// devices live (the program carries its C library: no name service modules).
std::string owner_group(const std::string& device) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0) return "dialout";
    const std::string gid = std::to_string(info.st_gid);
    std::string name = gid;
    read_lines("/etc/group", [&](const std::string& line) {
        // name:password:gid:members
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) return true;
        if (line.compare(second + 1, line.find(':', second + 1) - second - 1, gid) != 0)
            return true;
        name = line.substr(0, first);
        return false;
    });
    return name;
}

void tolerate(int) {}  // failures of the host that do not matter (modem lines on a pty)

// The UART's format into a tty's settings: size, stop bits, parity, speed.
void put_format(termios& settings, const LineFormat& format) {
    constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    settings.c_cflag |= sizes[std::clamp(format.data_bits, 5, 8) - 5];
    if (format.stop_bits > 1) settings.c_cflag |= CSTOPB;
    switch (format.parity) {
        case Parity::none:
            break;
        case Parity::odd:
            settings.c_cflag |= PARENB | PARODD;
            break;
        case Parity::even:
            settings.c_cflag |= PARENB;
            break;
        case Parity::mark:
            settings.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case Parity::space:
            settings.c_cflag |= PARENB | CMSPAR;
            break;
    }
    const speed_t speed = nearest_speed(format.bits_per_second).code;
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
}

}  // namespace

uint32_t standard_speed(uint32_t bits_per_second) {
    return nearest_speed(bits_per_second).bits_per_second;
}

TtyLine::TtyLine(const std::string& device, const LineFormat& format,
                 std::function<void()> on_failure)
    : device_(device),
      on_failure_(std::move(on_failure)),
      format_(format),
      queue_(new uint8_t[queue_bytes]) {
    const int error = open_device();
    if (error != 0) throw OpenError(error, owner_group(device_));
}

namespace {
bool is_pty_slave(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) >= 136 && major(status.st_rdev) <= 143;
}

// The link that path is, if it is one: which inode, made when.
std::optional<LinkIdentity> link_at(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
    return LinkIdentity{status.st_dev, status.st_ino, status.st_ctim.tv_sec,
                        status.st_ctim.tv_nsec};
}
}  // namespace

short TtyLine::wanted_events() const {
    return static_cast<short>((paused_ ? 0 : POLLIN) | (backed_up_ ? POLLOUT : 0));
}

int TtyLine::open_device() {
    auto refuse = [&](int error) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return error;
    };
    fd_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return refuse(errno);
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return refuse(errno);
    // The pty that was lost, under its number given to another: let go before it is
    // locked or made exclusive, unless a link made since the loss leads to it.
    const std::optional<LinkIdentity> link = link_at(device_);
    if (lost_pty_ && is_pty_slave(status) && status.st_rdev == *lost_pty_ &&
        (!link || link == lost_link_))
        return refuse(ENODEV);
    opened_pty_.reset();
    if (is_pty_slave(status)) opened_pty_ = status.st_rdev;
    opened_link_ = link;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) return refuse(errno);
    tolerate(::ioctl(fd_, TIOCEXCL));
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(CRTSCTS | HUPCL);
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    put_format(settings, format_);
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0) return refuse(errno);
    tolerate(::ioctl(fd_, format_.break_on ? TIOCSBRK : TIOCCBRK));
    ::tcflush(fd_, TCIFLUSH);
    backed_up_ = false;
    events::watch(fd_, wanted_events(), [this](short revents) { on_ready(revents); });
    return 0;
}

TtyLine::~TtyLine() {
    release();
}

void TtyLine::release() {
    if (fd_ < 0) return;
    lost_pty_ = opened_pty_;
    lost_link_ = opened_link_;
    events::unwatch(fd_);
    tolerate(::ioctl(fd_, TIOCNXCL));
    let_output_go();
    ::close(fd_);  // also gives the flock back
    fd_ = -1;
}

// What the device still holds to send: 0.1 s to go (a live line takes a few bytes in
// a few milliseconds), then dropped, so that close does not wait for a far side that
// does not read.
void TtyLine::let_output_go() {
    constexpr auto kLetGo = std::chrono::milliseconds(100);
    constexpr timespec kLook{0, 5'000'000};
    const auto until = std::chrono::steady_clock::now() + kLetGo;
    int waiting = 0;
    while (::ioctl(fd_, TIOCOUTQ, &waiting) == 0 && waiting > 0 &&
           std::chrono::steady_clock::now() < until)
        ::nanosleep(&kLook, nullptr);
    if (::ioctl(fd_, TIOCOUTQ, &waiting) != 0 || waiting > 0) ::tcflush(fd_, TCOFLUSH);
}

bool TtyLine::come_back() {
    if (!failure_) return true;
    if (open_device() != 0) return false;  // at the format last set
    if (modem_control_) set_modem_control(modem_control_->first, modem_control_->second);
    failure_.reset();
    return true;
}

void TtyLine::on_ready(short revents) {
    if (failure_) return;
    // Room again: the UART's poll, which follows the wait, offers its byte.
    if ((revents & POLLOUT) && backed_up_) {
        backed_up_ = false;
        events::change(fd_, wanted_events());
    }
    if (revents & POLLIN) {
        read_device();
    } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        fail(revents & POLLHUP ? 0 : EIO);
    }
}

// What the kernel holds, straight into the free part of the queue (two pieces
// where it wraps), until the kernel has no more or the queue is full.
void TtyLine::read_device() {
    settle();
    while (count_ < queue_bytes) {
        const size_t room = queue_bytes - count_;
        const size_t tail = (head_ + count_) % queue_bytes;
        iovec pieces[2];
        int count = 1;
        const size_t first = std::min(queue_bytes - count_, queue_bytes - tail);
        pieces[0] = {queue_.get() + tail, first};
        if (first < queue_bytes - count_) {
            pieces[1] = {queue_.get(), queue_bytes - count_ - first};
            ++count;
        }
        const ssize_t got = ::readv(fd_, pieces, count);
        if (got > 0) {
            count_ += static_cast<size_t>(got);
            if (static_cast<size_t>(got) < room) return;  // the kernel had no more
            continue;
        }
        if (got == 0) {
            fail(0);
        } else if (errno != EAGAIN && errno != EINTR) {
            fail(errno);
        }
        return;
    }
    paused_ = true;
    events::change(fd_, wanted_events());
}

// The device let go at once, so that the kernel may give its name to the next one.
void TtyLine::fail(int error) {
    if (failure_) return;
    failure_ = error;
    release();
    if (on_failure_) on_failure_();
}

std::optional<int> TtyLine::lost() const {
    return failure_;
}

// The UART takes a byte at a time, a call each: the queue is handed over in runs, a
// byte of the run set out per call, and settled (its count made right) when the run
// is used up or the device is read.
std::optional<TtyLine::Received> TtyLine::receive() {
    if (ready_ != ready_end_) [[likely]]
        return Received{*ready_++, 0};
    return receive_run();
}

// The bytes taken from the run set out leave the queue.
void TtyLine::settle() {
    if (ready_end_ == nullptr) return;
    const auto taken = static_cast<size_t>(ready_ - (queue_.get() + head_));
    ready_ = ready_end_ = nullptr;
    head_ = (head_ + taken) % queue_bytes;
    count_ -= taken;
    // Emptied, the queue starts again at its beginning: a line the program keeps up
    // with touches only its first pages, however much it carries.
    if (count_ == 0) head_ = 0;
    // Reading starts again once half the queue is free, not once per byte.
    if (paused_ && count_ <= queue_bytes / 2) {
        paused_ = false;
        if (fd_ >= 0) events::change(fd_, wanted_events());
    }
}

// The oldest byte, and the run of the queue behind it set out: short, so that the
// queue's count is right again after a few KiB.
std::optional<TtyLine::Received> TtyLine::receive_run() {
    settle();
    if (count_ == 0) return std::nullopt;
    const size_t run = std::min({count_, queue_bytes - head_, run_bytes});
    ready_ = queue_.get() + head_;
    ready_end_ = ready_ + run;
    return Received{*ready_++, 0};
}

bool TtyLine::send(uint8_t byte) {
    if (failure_) return true;  // lost, as on a cut cable
    for (;;) {
        const ssize_t put = ::write(fd_, &byte, 1);
        if (put == 1) return true;
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            // The device's output buffer is full: the UART keeps the byte, and the
            // program's wait hears when the device takes more (reading it meanwhile:
            // the far end may wait for its own output to be read before it reads ours).
            if (!backed_up_) {
                backed_up_ = true;
                events::change(fd_, wanted_events());
            }
            return false;
        }
        fail(put < 0 ? errno : EIO);
        return true;
    }
}

void TtyLine::set_format(const LineFormat& format) {
    format_ = format;
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) return;
    put_format(settings, format);
    tolerate(::tcsetattr(fd_, TCSANOW, &settings));
    tolerate(::ioctl(fd_, format.break_on ? TIOCSBRK : TIOCCBRK));
}

void TtyLine::set_modem_control(bool dtr, bool rts) {
    modem_control_.emplace(dtr, rts);
    int set = 0;
    int clear = 0;
    (dtr ? set : clear) |= TIOCM_DTR;
    (rts ? set : clear) |= TIOCM_RTS;
    if (set) tolerate(::ioctl(fd_, TIOCMBIS, &set));
    if (clear) tolerate(::ioctl(fd_, TIOCMBIC, &clear));
}

}  // namespace pc::host
