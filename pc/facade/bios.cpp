// bios.h: int86 and int86x, and the time-of-day tick count. Interrupt 10h goes to the
// video BIOS; no other BIOS interrupt is on this PC, so the registers come back as
// they went in.
#include <pc/bios.h>

#include "pc/core/clock.h"
#include "pc/core/machine.h"
#include "pc/video/video.h"

extern "C" {

int int86x(int intno, union REGS* inregs, union REGS* outregs, struct SREGS* segregs) {
    pc::enter();
    REGS regs = *inregs;
    if (intno == 0x10) pc::video::int10(regs, *segregs);
    *outregs = regs;
    return outregs->x.ax;
}

int int86(int intno, union REGS* inregs, union REGS* outregs) {
    SREGS scratch{};
    return int86x(intno, inregs, outregs, &scratch);
}

// The count since power-on, 18.2 a second. Setting it (cmd 1) is not offered:
// the count must never jump back.
long biostime(int, long) {
    pc::enter();
    return static_cast<long>(pc::clock::ticks());
}

}  // extern "C"
