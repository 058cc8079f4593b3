// The clock: each tick runs the BIOS's handler on vector 8, which counts it for
// biostime, calls vector 0x1C and ends the interrupt; ticks by hand from the
// program's own thread and from another thread.
#include <gtest/gtest.h>
#include <pc/bios.h>
#include <pc/dos.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "headless_machine.h"
#include "pc/console/keyboard.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"

namespace {

int hooked = 0;
void count_hook() {
    ++hooked;
}

class ClockTest : public kit::HeadlessMachine {
  protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        hooked = 0;
        setvect(0x1C, count_hook);
    }

    static uint8_t in_service() {
        outportb(0x20, 0x0B);  // OCW3: read ISR
        return inportb(0x20);
    }
};

TEST_F(ClockTest, EachTickReachesVector1CAndCountsForBiostime) {
    EXPECT_EQ(biostime(0, 0), 0);
    pc::clock::tick(3);
    EXPECT_EQ(hooked, 3);
    EXPECT_EQ(biostime(0, 0), 3);
    EXPECT_EQ(in_service(), 0);  // the BIOS ended each interrupt
}

TEST_F(ClockTest, TickWaitsWhileInterruptsAreOffAndALaterTickReplacesIt) {
    disable();
    pc::clock::tick(1);
    EXPECT_EQ(hooked, 0);
    enable();
    EXPECT_EQ(hooked, 1);
    disable();
    pc::clock::tick(2);  // the second edge replaces the first, as on the PC
    enable();
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(biostime(0, 0), 2);
}

TEST_F(ClockTest, TicksFromAnotherThreadAreTakenWhileTheProgramWaits) {
    std::atomic<bool> done{false};
    std::thread hand([&] {
        pc::clock::tick(5);  // returns once the program's thread took all five
        done = true;
        pc::cpu::attention();
    });
    pc::cpu::wait_until([&] { return done.load(); });
    hand.join();
    EXPECT_EQ(hooked, 5);
    EXPECT_EQ(biostime(0, 0), 5);
}

// A wait for input alone is not ended by the ticks, which go on meanwhile: their
// handlers have all run when a key ends it.
TEST_F(ClockTest, HaltForInputSleepsThroughTicksAndAKeyEndsIt) {
    std::atomic<bool> keyed{false};
    std::thread hand([&] {
        pc::clock::tick(4);
        keyed = true;
        pc::keyboard::type_keys("x");
    });
    halt_for_input();
    EXPECT_TRUE(keyed.load());
    hand.join();
    EXPECT_EQ(hooked, 4);
    EXPECT_EQ(biostime(0, 0), 4);
}

// With the real clock: asleep through the ticks, then a key; every tick of that time
// is counted (not restarted as after a suspended host). The count is held against
// the time the test measured around the sleep, however long a loaded machine made
// it: the ticks fall every 65536 / 1193182 s from power-on.
TEST(RealClock, TicksSleptThroughAreAllCountedWhenInputComes) {
    using Clock = std::chrono::steady_clock;
    constexpr double kTickSeconds = 65536.0 / 1193182.0;
    pc::Config config = kit::headless_pc();
    config.clock = pc::ClockKind::real;
    const Clock::time_point before_on = Clock::now();
    pc::power_on(config);
    const Clock::time_point on = Clock::now();
    hooked = 0;
    setvect(0x1C, count_hook);
    Clock::time_point typed;
    std::thread hand([&] {
        // The time slept through: ten ticks at least.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        typed = Clock::now();
        pc::keyboard::type_keys("x");
    });
    halt_for_input();
    const Clock::time_point woke = Clock::now();
    hand.join();
    const long ticks = biostime(0, 0);
    pc::power_off();
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    EXPECT_GE(ticks, static_cast<long>(seconds(typed - on) / kTickSeconds));
    EXPECT_LE(ticks, static_cast<long>(seconds(woke - before_on) / kTickSeconds) + 1);
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(hooked, ticks);
}

}  // namespace
