// The interrupt family on the machine: a line whose vector nobody took is ended by
// the BIOS's handler and blocks nothing; a pulse too short to be acknowledged
// still wakes the processor, as a spurious IR7.
#include <gtest/gtest.h>
#include <pc/dos.h>

#include "pc/cpu.h"
#include "pc/irq.h"
#include "pc/machine.h"

namespace {

int com1_runs = 0;
void com1_handler() {
    ++com1_runs;
    outportb(0x20, 0x20);
}

class Interrupts : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Config config;
        config.console = pc::ConsoleKind::headless;
        config.clock = pc::ClockKind::manual;
        config.stdio_on_console = false;
        pc::power_on(config);
        com1_runs = 0;
    }
    void TearDown() override { pc::power_off(); }

    static uint8_t in_service() {
        outportb(0x20, 0x0B);
        const uint8_t isr = inportb(0x20);
        outportb(0x20, 0x0A);
        return isr;
    }
};

TEST_F(Interrupts, ALineNobodyTookIsEndedAndDoesNotBlockTheSerialLines) {
    outportb(0x21, 0x00);
    setvect(0x0C, com1_handler);
    pc::irq::raise(1);  // held high, vector 9 left as the BIOS set it
    EXPECT_EQ(in_service(), 0);
    pc::irq::raise(4);
    (void)inportb(0x80);
    EXPECT_EQ(com1_runs, 1);
    EXPECT_EQ(in_service(), 0);
}

TEST_F(Interrupts, AShortPulseIsDeliveredAsASpuriousIr7SoThatItEndsAHalt) {
    pc::cpu::add_poll([] {
        pc::irq::raise(1);
        pc::irq::lower(1);
    });
    const unsigned long before = pc::cpu::delivered();
    pc::cpu::attention();
    (void)inportb(0x80);  // the poll pulses; the processor is already interrupted
    EXPECT_EQ(pc::cpu::delivered(), before + 1);
    EXPECT_EQ(in_service(), 0);
}

}  // namespace
