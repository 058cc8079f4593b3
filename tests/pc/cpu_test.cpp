// The processor: delivery only at PC operations, the flag, halt's promise.
#include <gtest/gtest.h>
#include <pc/dos.h>

#include <thread>

#include "headless_machine.h"
#include "pc/core/bus.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"

namespace {

int runs = 0;
void count_run() {
    ++runs;
}

// A controller with one request line, raised by the test.
int pending = -1;

class CpuTest : public kit::HeadlessMachine {
  protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        runs = 0;
        pending = -1;
        pc::cpu::set_controller([] {
            const int number = pending;
            pending = -1;
            return number;
        });
    }
};

TEST_F(CpuTest, VectorsStartHarmlessAndKeepWhatIsSet) {
    const vector_t original = getvect(0x0C);
    ASSERT_NE(original, nullptr);
    original();  // the PC's own handler does nothing
    setvect(0x0C, count_run);
    EXPECT_EQ(getvect(0x0C), count_run);
    setvect(0x0C, original);
    EXPECT_EQ(getvect(0x0C), original);
}

TEST_F(CpuTest, InterruptsWaitWhileDisabledAndRunAtEnable) {
    setvect(0x0C, count_run);
    disable();
    pending = 0x0C;
    (void)inportb(0x80);  // a PC operation: nothing may run now
    EXPECT_EQ(runs, 0);
    enable();
    EXPECT_EQ(runs, 1);
    enable();  // enabling twice is harmless
    EXPECT_EQ(runs, 1);
}

TEST_F(CpuTest, HaltReturnsAtOnceAfterADeliveryElseSleepsUntilOne) {
    setvect(0x0C, count_run);
    pending = 0x0C;
    (void)inportb(0x80);  // delivered here
    halt();               // so this returns at once
    EXPECT_EQ(runs, 1);

    std::thread raiser([] {
        // The controller is read on the program's thread; the host thread only
        // asks for attention, which a poll turns into a request.
        pc::cpu::attention();
    });
    pc::cpu::add_poll([] { pending = 0x0C; });
    halt();
    raiser.join();
    EXPECT_EQ(runs, 2);
}

TEST_F(CpuTest, UnclaimedPortsReadFFAndTheTraceSeesEveryAccess) {
    std::vector<std::string> seen;
    pc::bus::set_trace([&](const pc::bus::PortAccess& a) {
        seen.push_back((a.write ? "w " : "r ") + std::to_string(a.port) + " " +
                       std::to_string(a.value));
    });
    EXPECT_EQ(inportb(0x1234), 0xFF);
    outportb(0x1234, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"r 4660 255", "w 4660 7"}));
}

}  // namespace
