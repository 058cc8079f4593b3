// The program's one wait: a wake given while the wait runs its callbacks (a key
// that tells the processor) is not carried into the next wait; one given outside a
// wait ends the next.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "pc/host/events.h"

namespace {

namespace events = pc::host::events;
using std::chrono::steady_clock;

TEST(Events, AWakeFromACallbackDoesNotEndTheNextWaitOneFromOutsideDoes) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_NONBLOCK), 0);
    int calls = 0;
    events::watch(pipe_fds[0], POLLIN, [&](short) {
        char byte = 0;
        while (::read(pipe_fds[0], &byte, 1) == 1) {
        }
        ++calls;
        events::wake();
    });
    ASSERT_EQ(::write(pipe_fds[1], "k", 1), 1);
    events::wait(steady_clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(calls, 1);

    const auto deadline = steady_clock::now() + std::chrono::milliseconds(20);
    events::wait(deadline);
    EXPECT_GE(steady_clock::now(), deadline);  // slept to its deadline

    events::wake();
    const auto before = steady_clock::now();
    events::wait(before + std::chrono::seconds(5));
    EXPECT_LT(steady_clock::now(), before + std::chrono::seconds(4));  // ended by the wake

    events::unwatch(pipe_fds[0]);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

}  // namespace
