// The program's one wait: ppoll on the watched descriptors and an eventfd.
#include "pc/host/events.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace pc::host::events {
namespace {

struct Source {
    int fd;
    short events;
    Time deadline;
    Callback callback;
};

std::vector<Source> sources;

int wake_fd() {
    static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

Source* find(int fd) {
    for (Source& source : sources) {
        if (source.fd == fd) return &source;
    }
    return nullptr;
}

}  // namespace

void watch(int fd, short events, Callback callback) {
    wake_fd();
    if (Source* source = find(fd)) {
        source->events = events;
        source->callback = std::move(callback);
        return;
    }
    sources.push_back({fd, events, Time::max(), std::move(callback)});
}

void change(int fd, short events) {
    if (Source* source = find(fd)) source->events = events;
}

void set_deadline(int fd, Time when) {
    if (Source* source = find(fd)) source->deadline = when;
}

void unwatch(int fd) {
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [fd](const Source& source) { return source.fd == fd; }),
                  sources.end());
}

void wait(Time deadline) {
    static std::vector<pollfd> fds;  // kept from one wait to the next: no allocation
    fds.clear();
    fds.push_back({wake_fd(), POLLIN, 0});
    for (const Source& source : sources) {
        fds.push_back({source.fd, source.events, 0});
        deadline = std::min(deadline, source.deadline);
    }
    const nfds_t count = fds.size();
    timespec timeout{};
    timespec* limit = nullptr;
    if (deadline != Time::max()) {
        const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                   std::chrono::steady_clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        limit = &timeout;
    }
    const int ready = ::ppoll(fds.data(), count, limit, nullptr);
    if (ready < 0) return;  // EINTR: the caller looks again
    if (fds[0].revents & POLLIN) {
        uint64_t wakes = 0;
        const ssize_t ignored = ::read(fds[0].fd, &wakes, sizeof wakes);
        (void)ignored;
    }
    const Time now =
        std::any_of(sources.begin(), sources.end(),
                    [](const Source& source) { return source.deadline != Time::max(); })
            ? std::chrono::steady_clock::now()
            : Time{};
    // A callback may watch or unwatch: each fd is looked up again before its call.
    for (nfds_t i = 1; i < count; ++i) {
        Source* source = find(fds[i].fd);
        if (!source) continue;
        const bool due = source->deadline != Time::max() && now >= source->deadline;
        if (fds[i].revents == 0 && !due) continue;
        if (due) source->deadline = Time::max();
        const Callback callback = source->callback;
        callback(fds[i].revents);
    }
}

void wake() {
    const uint64_t one = 1;
    const ssize_t ignored = ::write(wake_fd(), &one, sizeof one);
    (void)ignored;
}

}  // namespace pc::host::events
