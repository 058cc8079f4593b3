// What a test waits for, through the kernel's notices instead of the wall clock: a
// process's end (a pidfd), something done to a file (inotify: an open, a close, a
// write in its folder). Every limit is a safety net against a hung test, never a
// measure: a loaded machine only makes the wait longer.
//
//   wait_gone(pid, limit)    until the process has ended (a zombie counts)
//   FileWatch(path, mask)    inotify's mask of events on path, from now on: made
//                            before whatever does them is started
//   watch.wait_until(done, limit)   until done() holds, looked at first and after
//                            every event on the path
//   watch.seen()             the events so far
#ifndef TESTS_COMMON_WAIT_H
#define TESTS_COMMON_WAIT_H

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace kit {

inline bool wait_gone(pid_t pid, std::chrono::milliseconds limit) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(limit.count()));
    ::close(fd);
    return r > 0;
}

class FileWatch {
  public:
    FileWatch(const std::string& path, uint32_t mask)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), mask) < 0)
            throw std::runtime_error("no watch on " + path);
    }
    ~FileWatch() { ::close(fd_); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            take();
            if (done()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        }
    }
    int seen() const { return seen_; }

  private:
    // The events that came, counted.
    void take() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (!(event->mask & IN_IGNORED)) ++seen_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
    int seen_ = 0;
};

}  // namespace kit

#endif
