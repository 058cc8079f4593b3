// dos.h: the I/O ports and the memory, through the PC's buses.
#include <pc/dos.h>

#include "pc/core/bus.h"
#include "pc/core/machine.h"

extern "C" {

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
