// dos.h: the processor, the ports and the memory.
#include <pc/dos.h>

#include "pc/bus.h"
#include "pc/cpu.h"
#include "pc/machine.h"

extern "C" {

void disable(void) {
    pc::enter();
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

vector_t getvect(int interruptno) {
    pc::enter();
    return pc::cpu::vector(interruptno);
}

void setvect(int interruptno, vector_t handler) {
    pc::enter();
    pc::cpu::set_vector(interruptno, handler);
}

unsigned char inportb(int port) {
    pc::enter();
    return pc::bus::in(static_cast<uint16_t>(port));
}

void outportb(int port, unsigned char value) {
    pc::enter();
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
