// The one place where the program's thread sleeps: every file descriptor that can
// wake it (the serial devices, the user's terminal) is watched here, with a wake
// event for other threads (tests typing keys or pushing bytes) and a deadline (the
// next tick).
//
// Principles of operation: the program's thread calls wait(deadline), which sleeps
// in one ppoll on every watched descriptor and the wake event until one is ready,
// wake() was called, or the deadline passed; the callbacks of the ready descriptors
// run on that thread before wait returns, so a byte from a device goes from the
// kernel into its owner's queue without a thread between. A descriptor may carry a
// deadline of its own (the lone Esc of a key sequence): at it, its callback runs with
// no events. Host code only: nothing here knows the PC.
//
//   watch(fd, events, callback)   program thread: fd watched for events (POLLIN...);
//                        POLLHUP and POLLERR are always reported
//   change(fd, events)   the events of a watched fd (0: only hang-up and errors)
//   set_deadline(fd, t)  its callback runs with no events at t (time_point::max: none)
//   unwatch(fd)          before the fd is closed
//   wait(deadline)       program thread: sleeps as above; time_point::max waits for
//                        an event
//   wake()               any thread, async-signal-safe: the current or next wait returns
//                        (nothing while the wait runs its callbacks: it returns after them)
#ifndef PC_HOST_EVENTS_H
#define PC_HOST_EVENTS_H

#include <chrono>
#include <functional>

namespace pc::host::events {

using Time = std::chrono::steady_clock::time_point;
using Callback = std::function<void(short revents)>;

void watch(int fd, short events, Callback callback);
void change(int fd, short events);
void set_deadline(int fd, Time when);
void unwatch(int fd);
void wait(Time deadline);
void wake();

}  // namespace pc::host::events

#endif
