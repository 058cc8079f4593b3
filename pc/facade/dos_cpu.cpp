// dos.h: the processor: its interrupt flag, its waits (halt, delay) and its vectors.
#include <pc/dos.h>

#include <chrono>

#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/facade/speaker.h"

extern "C" {

void disable(void) {
    pc::enter_off_screen();
    pc::cpu::disable();
}

void enable(void) {
    pc::ensure_on();
    pc::cpu::enable();
}

void halt(void) {
    pc::ensure_on();
    pc::cpu::halt();
}

void halt_for_input(void) {
    pc::ensure_on();
    pc::cpu::halt_for_input();
}

vector_t getvect(int interruptno) {
    pc::enter();
    return pc::cpu::vector(interruptno);
}

void setvect(int interruptno, vector_t handler) {
    pc::enter();
    pc::cpu::set_vector(interruptno, handler);
}

// A real wait that keeps delivering; the speaker's record notes it (a tone lasts
// from sound to nosound).
void delay(unsigned milliseconds) {
    pc::enter();
    pc::speaker::delayed(milliseconds);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    pc::cpu::wait_until([] { return false; }, deadline);
}

}  // extern "C"
