// dos.h: the processor, the ports and the memory.
#include <pc/dos.h>

#include "pc/bus.h"
#include "pc/cpu.h"
#include "pc/machine.h"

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

// The screen's own ports (the video chips, 3B0h-3DFh): what was printed is on the
// screen before they are read or written.
static void enter_port(int port) {
    if (port >= 0x3B0 && port <= 0x3DF)
        pc::enter();
    else
        pc::enter_off_screen();
}

unsigned char inportb(int port) {
    enter_port(port);
    return pc::bus::in(static_cast<uint16_t>(port));
}

void outportb(int port, unsigned char value) {
    enter_port(port);
    pc::bus::out(static_cast<uint16_t>(port), value);
}

static uint32_t linear(unsigned segment, unsigned offset) {
    return ((segment & 0xFFFFu) << 4) + (offset & 0xFFFFu);
}

unsigned char peekb(unsigned segment, unsigned offset) {
    pc::enter();
    return pc::bus::read(linear(segment, offset));
}

void pokeb(unsigned segment, unsigned offset, unsigned char value) {
    pc::enter();
    pc::bus::write(linear(segment, offset), value);
}

}  // extern "C"
