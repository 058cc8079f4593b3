// The interrupt family on the machine: a line whose vector nobody took is ended by
// the BIOS's handler and blocks nothing; a key runs the BIOS's keyboard handler on
// vector 9, which ends a halt and the interrupt.
#include <gtest/gtest.h>
#include <pc/dos.h>

#include <thread>

#include "headless_machine.h"
#include "pc/console/keyboard.h"
#include "pc/core/cpu.h"
#include "pc/core/irq.h"
#include "pc/core/machine.h"

namespace {

int com1_runs = 0;
void com1_handler() {
    ++com1_runs;
    outportb(0x20, 0x20);
}

int spurious_runs = 0;
void spurious_handler() {
    ++spurious_runs;
}

class Interrupts : public kit::HeadlessMachine {
  protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        com1_runs = 0;
        spurious_runs = 0;
    }

    static uint8_t in_service() {
        outportb(0x20, 0x0B);
        const uint8_t isr = inportb(0x20);
        outportb(0x20, 0x0A);
        return isr;
    }
    static uint8_t requested() { return inportb(0x20); }  // IRR, as OCW3 left it
};

TEST_F(Interrupts, ALineNobodyTookIsEndedAndDoesNotBlockTheSerialLines) {
    outportb(0x21, 0x00);
    setvect(0x0C, com1_handler);
    pc::irq::raise(5);  // held high, vector 0Dh left as the BIOS set it
    EXPECT_EQ(in_service(), 0);
    pc::irq::raise(4);
    (void)inportb(0x80);
    EXPECT_EQ(com1_runs, 1);
    EXPECT_EQ(in_service(), 0);
}

TEST_F(Interrupts, AKeyRunsVector9WhichEndsTheHaltAndTheInterrupt) {
    setvect(0x0F, spurious_handler);
    for (const char* key : {"a", "b"}) {
        const unsigned long before = pc::cpu::delivered();
        std::thread typist([key] { pc::keyboard::type_keys(key); });
        halt();  // ended by the key's interrupt, whichever side of the halt it came
        typist.join();
        (void)inportb(0x80);
        EXPECT_EQ(pc::cpu::delivered(), before + 1) << key;
        EXPECT_EQ(spurious_runs, 0) << key;
        EXPECT_EQ(in_service(), 0) << key;
        EXPECT_EQ(requested() & 0x02, 0) << key << ": the line fell when the handler read";
        EXPECT_EQ(pc::keyboard::read_key(), key[0]);
    }
}

}  // namespace
