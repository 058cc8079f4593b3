// The clock family: the system timer on IR0, the BIOS's tick handler on vector 8,
// the real clock's schedule, and the hand of the manual clock.
#include "pc/core/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "pc/chips/system_timer.h"
#include "pc/core/bus.h"
#include "pc/core/cpu.h"
#include "pc/core/devices.h"
#include "pc/core/irq.h"

namespace pc {
namespace {

constexpr int user_tick_vector = 0x1C;  // the BIOS calls it at every tick

// Program thread only.
struct Bios {
    std::unique_ptr<chips::SystemTimer> timer;
    int64_t ticks = 0;      // the time-of-day count, from power-on; never wraps
    bool awaiting = false;  // an edge was given and its handler has not run yet
    uint64_t given = 0;     // ticks of the clock passed on to the timer
    // The real clock: the k-th tick is due at start + tick_time(k); the processor's
    // sleep ends at the next one, so no thread of its own counts them.
    bool real = false;
    std::chrono::steady_clock::time_point start{};
    uint64_t next = 1;
};
Bios bios;

// Shared with the clock's thread and with tests that tick from their own thread.
std::atomic<uint64_t> arrived{0};  // ticks the clock has counted
struct Hand {
    std::mutex mutex;
    std::condition_variable taken_cv;
    bool on = false;
    bool manual = false;
    std::thread::id program_thread;
    uint64_t taken = 0;  // ticks handled by the BIOS, or replaced by a later edge
};
Hand hand;

void mark_taken() {
    {
        std::lock_guard lock(hand.mutex);
        ++hand.taken;
    }
    hand.taken_cv.notify_all();
}

// Vector 8: the BIOS's own handler for the timer tick.
void bios_timer_interrupt() {
    bios.awaiting = false;
    ++bios.ticks;
    cpu::call_vector(user_tick_vector);
    irq::end_of_interrupt();
    mark_taken();
}

// The k-th tick after the start: k * 65536 / 1193182 seconds, in whole arithmetic.
std::chrono::nanoseconds tick_time(uint64_t k) {
    const uint64_t counts = k * chips::SystemTimer::divisor;
    const uint64_t seconds = counts / chips::SystemTimer::input_hz;
    const uint64_t rest = counts % chips::SystemTimer::input_hz;
    return std::chrono::nanoseconds(seconds * 1'000'000'000ull +
                                    rest * 1'000'000'000ull / chips::SystemTimer::input_hz);
}

// The ticks of the real clock that are due, counted; the sleep set to end at the next.
// After a sleep through the ticks they are all counted, and their handlers run in a
// burst. Far behind otherwise (the host was suspended), or an hour behind, the
// schedule starts afresh rather than deliver the missed ticks.
void count_real_ticks() {
    using std::chrono::steady_clock;
    const auto now = steady_clock::now();
    auto due = bios.start + tick_time(bios.next);
    if (now < due) return;
    const std::chrono::seconds limit(cpu::take_slept_through_ticks() ? 3600 : 1);
    if (now - due > limit) {
        arrived.fetch_add(1, std::memory_order_relaxed);
        bios.start = now;
        bios.next = 1;
    } else {
        while (due <= now) {
            arrived.fetch_add(1, std::memory_order_relaxed);
            due = bios.start + tick_time(++bios.next);
        }
    }
    cpu::set_timer(bios.start + tick_time(bios.next));
}

void poll_timer() {
    if (bios.real) count_real_ticks();
    const uint64_t now = arrived.load(std::memory_order_acquire);
    if (now > bios.given) {
        bios.timer->elapse(now - bios.given);
        bios.given = now;
    }
    if (bios.timer->due() == 0) return;
    if (bios.awaiting) mark_taken();  // the waiting edge is replaced: that tick is lost
    bios.awaiting = bios.timer->poll();
    if (bios.timer->due() != 0) cpu::attention();  // one edge per pass: come back
}

}  // namespace

void install_clock(const Config& config) {
    bios = Bios{};
    bios.timer = std::make_unique<chips::SystemTimer>(
        chips::InterruptLine{&irq::drive, irq::timer_line, &irq::pulse});
    arrived.store(0);
    {
        std::lock_guard lock(hand.mutex);
        hand.on = true;
        hand.manual = config.clock == ClockKind::manual;
        hand.program_thread = std::this_thread::get_id();
        hand.taken = 0;
    }
    cpu::set_vector(irq::vector_of(irq::timer_line), &bios_timer_interrupt);
    cpu::add_poll(&poll_timer);
    if (config.clock == ClockKind::real) {
        bios.real = true;
        bios.start = std::chrono::steady_clock::now();
        cpu::set_timer(bios.start + tick_time(1));
    }
}

void remove_clock() {
    cpu::set_timer(cpu::Time::max());
    {
        std::lock_guard lock(hand.mutex);
        hand.on = false;
    }
    hand.taken_cv.notify_all();
    bios.timer.reset();
}

}  // namespace pc

namespace pc::clock {

void tick(unsigned count) {
    std::thread::id program_thread;
    {
        std::lock_guard lock(hand.mutex);
        if (!hand.on || !hand.manual) return;
        program_thread = hand.program_thread;
    }
    if (std::this_thread::get_id() == program_thread) {
        for (unsigned i = 0; i < count; ++i) {
            arrived.fetch_add(1, std::memory_order_release);
            cpu::attention();
            cpu::service();
        }
        return;
    }
    const uint64_t target = arrived.fetch_add(count, std::memory_order_acq_rel) + count;
    cpu::attention();
    std::unique_lock lock(hand.mutex);
    hand.taken_cv.wait(lock, [&] { return !hand.on || hand.taken >= target; });
}

int64_t ticks() {
    return bios.ticks;
}

}  // namespace pc::clock
