// The wire under the board: file descriptors, the pty, and the pacing that holds a
// line to a byte rate.
#pragma once

#include <chrono>
#include <string>

namespace board {

// Owns a file descriptor; closes it once.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

struct Pty {
    Fd master;
    Fd slave;  // our own hold on the slave: the master never sees a hang-up while held
    std::string slave_path;
};

// A new pty, raw (cfmakeraw) at 9600 baud, master non-blocking. Throws std::system_error.
Pty open_pty();
// A serial device opened raw, non-blocking, 9600 8N1, no flow control. Throws.
Fd open_device(const std::string& path);
// Makes fd non-blocking; raw too if it is a terminal (failures of the latter tolerated).
void prepare_fd(int fd);

// Holds one direction of a line to a byte rate: each byte gets the next free slot,
// one byte time after the previous slot, or now when the line was idle. Slots are
// absolute, so lateness in the caller does not slow the average rate.
class Pacer {
  public:
    using Clock = std::chrono::steady_clock;
    explicit Pacer(unsigned bytes_per_second = 0);
    bool active() const { return byte_time_.count() > 0; }
    Clock::duration byte_time() const { return byte_time_; }
    // The slot of a byte that is ready at `now`.
    Clock::time_point slot(Clock::time_point now);
    // The line is free again from t on (what was scheduled after t was dropped).
    void free_from(Clock::time_point t) {
        if (next_free_ > t) next_free_ = t;
    }

  private:
    Clock::duration byte_time_{0};
    Clock::time_point next_free_{};
};

}  // namespace board
