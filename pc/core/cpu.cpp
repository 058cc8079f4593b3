// The processor: the vector table, the interrupt flag, delivery at PC operations,
// and the waits (halt and the waits of the BIOS and DOS services).
#include "pc/core/cpu.h"

#include <array>
#include <atomic>
#include <utility>
#include <vector>

#include "pc/core/irq.h"
#include "pc/host/events.h"

namespace pc::cpu {
namespace {

void harmless() {}  // the PC's own handler for a vector nobody took: an IRET

struct Processor {
    std::array<Handler, 256> vectors{};
    bool interrupt_flag = true;
    bool servicing = false;  // service() runs: PC operations inside it do not recurse
    bool delivered_since_halt = false;
    bool input_since_halt = false;     // an interrupt other than the tick
    bool slept_through_ticks = false;  // a sleep without the tick's deadline
    bool halting = false;
    bool timed_wait = false;
    bool poll_at_halt = false;
    bool reading_line = false;
    unsigned long delivered = 0;
    Acknowledge acknowledge = nullptr;
    bool tells_changes = false;
    bool may_request = true;  // the controller may have a vector to give
    std::vector<Poll> polls;
    std::function<void()> idle;
    Time timer = Time::max();    // the next tick
    Time wake_by = Time::max();  // a device's poll is due
};

Processor cpu;

// What other threads and signal handlers touch: a flag, and whether the program's thread sleeps
// (then the flag alone would not wake it). Each side stores its own before it loads the other's, so
// either the sleeper sees the flag or the waker sees the sleeper.
std::atomic<bool> wanted{false};
std::atomic<bool> sleeping{false};

void run(int number) {
    const bool flag = cpu.interrupt_flag;
    cpu.interrupt_flag = false;
    ++cpu.delivered;
    cpu.delivered_since_halt = true;
    if (number != irq::vector_of(irq::timer_line)) cpu.input_since_halt = true;
    cpu.vectors[static_cast<size_t>(number) & 0xFF]();
    cpu.interrupt_flag = flag;
}

void deliver() {
    while (cpu.interrupt_flag && cpu.may_request && cpu.acknowledge) {
        const int number = cpu.acknowledge();
        if (number < 0) {
            cpu.may_request = !cpu.tells_changes;
            break;
        }
        run(number);
    }
}

// The one sleep: the devices, the user's terminal, the wake event and the next tick,
// all in one wait. Whatever ended it, the polls look next.
void sleep_until_wanted(Time deadline = Time::max(), bool through_ticks = false) {
    if (cpu.idle) cpu.idle();
    deadline = std::min(deadline, cpu.wake_by);
    if (through_ticks)
        cpu.slept_through_ticks = true;
    else
        deadline = std::min(deadline, cpu.timer);
    cpu.wake_by = Time::max();  // the devices ask again at their polls
    sleeping.store(true);
    if (!wanted.load()) host::events::wait(deadline);
    sleeping.store(false);
    wanted.store(true, std::memory_order_relaxed);
}

// What service() does when there may be something to do: out of line, so that the
// test that most operations end at is small enough to sit in each of them.
[[gnu::noinline]] void service_now() {
    cpu.servicing = true;
    // A poll that has more for the processor asks again (the ticks a sleep went
    // through, an edge a pass): with the flag on, all of it is delivered now.
    do {
        // A plain load first: the exchange locks the bus.
        if (wanted.load(std::memory_order_relaxed) &&
            wanted.exchange(false, std::memory_order_acq_rel)) {
            for (const Poll poll : cpu.polls) poll();
        }
        deliver();
    } while (cpu.interrupt_flag && wanted.load(std::memory_order_relaxed));
    cpu.servicing = false;
}

}  // namespace

void service() {
    // Most operations find nothing to do: the test costs three loads.
    if (cpu.servicing || (!cpu.may_request && !wanted.load(std::memory_order_relaxed))) return;
    service_now();
}

void reset() {
    cpu = Processor{};
    cpu.vectors.fill(&harmless);
    wanted.store(false);
    sleeping.store(false);
}

void disable() {
    cpu.interrupt_flag = false;
}

void enable() {
    cpu.interrupt_flag = true;
    service();
}

bool interrupts_enabled() {
    return cpu.interrupt_flag;
}

Handler vector(int number) {
    return cpu.vectors[static_cast<size_t>(number) & 0xFF];
}

void set_vector(int number, Handler handler) {
    cpu.vectors[static_cast<size_t>(number) & 0xFF] = handler ? handler : &harmless;
}

void call_vector(int number) {
    cpu.vectors[static_cast<size_t>(number) & 0xFF]();
}

namespace {

// halt() and halt_for_input(): the wait until an interrupt (of those counted in
// delivered) ran since the last one returned.
void halt_until(const bool& delivered, bool through_ticks) {
    cpu.halting = true;
    if (cpu.poll_at_halt) {
        cpu.poll_at_halt = false;
        wanted.store(true, std::memory_order_relaxed);
    }
    service();
    // With the flag off nothing can be delivered: any wake ends the wait, where the
    // PC would have stopped for good.
    while (!delivered) {
        sleep_until_wanted(Time::max(), through_ticks);
        service();
        if (!cpu.interrupt_flag) break;
    }
    cpu.delivered_since_halt = false;
    cpu.input_since_halt = false;
    cpu.halting = false;
}

}  // namespace

void halt() {
    halt_until(cpu.delivered_since_halt, false);
}

void halt_for_input() {
    halt_until(cpu.input_since_halt, true);
}

void wake_by(Time when) {
    cpu.wake_by = std::min(cpu.wake_by, when);
}

bool take_slept_through_ticks() {
    return std::exchange(cpu.slept_through_ticks, false);
}

void wait_until(const std::function<bool()>& ready) {
    service();
    while (!ready()) {
        sleep_until_wanted();
        service();
    }
}

void wait_until(const std::function<bool()>& ready,
                std::chrono::steady_clock::time_point deadline) {
    service();
    const bool outer = cpu.timed_wait;
    cpu.timed_wait = true;
    while (!ready() && std::chrono::steady_clock::now() < deadline) {
        sleep_until_wanted(deadline);
        service();
    }
    cpu.timed_wait = outer;
}

void attention() {
    wanted.store(true);
    if (sleeping.load()) host::events::wake();
}

void set_timer(Time when) {
    cpu.timer = when;
}

void set_controller(Acknowledge acknowledge, bool tells_changes) {
    cpu.acknowledge = acknowledge;
    cpu.tells_changes = tells_changes;
    cpu.may_request = true;
}

void request_changed() {
    cpu.may_request = true;
}

void add_poll(Poll poll) {
    cpu.polls.push_back(poll);
}

void set_idle(std::function<void()> idle) {
    cpu.idle = std::move(idle);
}

bool halting() {
    return cpu.halting;
}

void set_reading_line(bool reading) {
    cpu.reading_line = reading;
}

bool reading_line() {
    return cpu.reading_line;
}

bool in_timed_wait() {
    return cpu.timed_wait;
}

void poll_at_halt() {
    cpu.poll_at_halt = true;
}

unsigned long delivered() {
    return cpu.delivered;
}

}  // namespace pc::cpu
