// The program's one wait: an epoll set that holds the watched descriptors and an
// eventfd, registered once; a wait asks the kernel for the ready ones only.
#include "pc/host/events.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

namespace pc::host::events {
namespace {

struct Source {
    int fd;
    short events;
    Time deadline;
    Callback callback;
    bool plain = false;  // a file epoll refuses: always ready, as poll says of it
};

std::vector<Source> sources;
std::atomic<bool> dispatching{false};  // the wait runs its callbacks

int wake_fd() {
    static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

// poll's event bits and epoll's are the same for the ones watched here.
uint32_t epoll_events(short events) {
    return static_cast<uint32_t>(static_cast<unsigned short>(events));
}

int set_fd() {
    static const int fd = [] {
        const int made = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.fd = wake_fd();
        ::epoll_ctl(made, EPOLL_CTL_ADD, wake_fd(), &wake);
        return made;
    }();
    return fd;
}

// In the set with these events: added, or changed where the descriptor is there
// already (a number closed and given again without an unwatch). False for a
// regular file or a directory, which epoll refuses.
bool put_in_set(int fd, short events) {
    epoll_event wanted{};
    wanted.events = epoll_events(events);
    wanted.data.fd = fd;
    if (::epoll_ctl(set_fd(), EPOLL_CTL_ADD, fd, &wanted) == 0) return true;
    if (errno == EEXIST) {
        ::epoll_ctl(set_fd(), EPOLL_CTL_MOD, fd, &wanted);
        return true;
    }
    return errno != EPERM;
}

Source* find(int fd) {
    for (Source& source : sources) {
        if (source.fd == fd) return &source;
    }
    return nullptr;
}

}  // namespace

void watch(int fd, short events, Callback callback) {
    const bool plain = !put_in_set(fd, events);
    if (Source* source = find(fd)) {
        source->events = events;
        source->callback = std::move(callback);
        source->plain = plain;
        return;
    }
    sources.push_back({fd, events, Time::max(), std::move(callback), plain});
}

void change(int fd, short events) {
    Source* source = find(fd);
    if (!source || source->events == events) return;
    source->events = events;
    if (!source->plain) put_in_set(fd, events);
}

void set_deadline(int fd, Time when) {
    if (Source* source = find(fd)) source->deadline = when;
}

void unwatch(int fd) {
    const Source* source = find(fd);
    if (source && !source->plain) ::epoll_ctl(set_fd(), EPOLL_CTL_DEL, fd, nullptr);
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [fd](const Source& source) { return source.fd == fd; }),
                  sources.end());
}

void wait(Time deadline) {
    bool plain_ready = false;
    for (const Source& source : sources) {
        deadline = std::min(deadline, source.deadline);
        plain_ready = plain_ready || (source.plain && source.events != 0);
    }
    timespec timeout{};
    timespec* limit = nullptr;
    if (plain_ready) {
        limit = &timeout;  // a plain file has its bytes now: no sleep
    } else if (deadline != Time::max()) {
        const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                   std::chrono::steady_clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        limit = &timeout;
    }
    static std::vector<epoll_event> ready;  // kept from one wait to the next
    ready.resize(sources.size() + 1);
    // epoll_pwait2 (Linux 5.11) takes the time-out in nanoseconds; an older kernel
    // answers ENOSYS, and the wait is then epoll_wait's, in milliseconds rounded up.
    static bool whole_milliseconds = false;
    int count = -1;
    if (!whole_milliseconds) {
        count =
            ::epoll_pwait2(set_fd(), ready.data(), static_cast<int>(ready.size()), limit, nullptr);
        if (count < 0 && errno == ENOSYS) whole_milliseconds = true;
    }
    if (whole_milliseconds) {
        const int ms =
            limit == nullptr
                ? -1
                : static_cast<int>(limit->tv_sec * 1000 + (limit->tv_nsec + 999'999) / 1'000'000);
        count = ::epoll_wait(set_fd(), ready.data(), static_cast<int>(ready.size()), ms);
    }
    if (count < 0) return;  // EINTR: the caller looks again
    // The wait returns after its callbacks: a wake meanwhile (a key's callback tells
    // the processor) needs no write. Cleared before the caller looks at its flags.
    struct Dispatching {
        Dispatching() { dispatching.store(true); }
        ~Dispatching() { dispatching.store(false); }
    } during_callbacks;
    const Time now =
        std::any_of(sources.begin(), sources.end(),
                    [](const Source& source) { return source.deadline != Time::max(); })
            ? std::chrono::steady_clock::now()
            : Time{};
    // What each watched descriptor got, in the order they were watched; a callback
    // may watch or unwatch: each fd is looked up again before its call.
    static std::vector<std::pair<int, short>> due;
    due.clear();
    for (const Source& source : sources) {
        short revents = source.plain ? static_cast<short>(source.events & (POLLIN | POLLOUT)) : 0;
        for (int i = 0; i < count; ++i) {
            if (ready[static_cast<size_t>(i)].data.fd == source.fd) {
                revents = static_cast<short>(ready[static_cast<size_t>(i)].events);
            }
        }
        const bool expired = source.deadline != Time::max() && now >= source.deadline;
        if (revents != 0 || expired) due.emplace_back(source.fd, revents);
    }
    for (int i = 0; i < count; ++i) {
        if (ready[static_cast<size_t>(i)].data.fd == wake_fd()) {
            uint64_t wakes = 0;
            const ssize_t ignored = ::read(wake_fd(), &wakes, sizeof wakes);
            (void)ignored;
        }
    }
    for (const auto& [fd, revents] : due) {
        Source* source = find(fd);
        if (!source) continue;
        if (source->deadline != Time::max() && now >= source->deadline) {
            source->deadline = Time::max();
        }
        const Callback callback = source->callback;
        callback(revents);
    }
}

void wake() {
    if (dispatching.load()) return;
    const uint64_t one = 1;
    const ssize_t ignored = ::write(wake_fd(), &one, sizeof one);
    (void)ignored;
}

}  // namespace pc::host::events
