// Video BIOS: the functionality/state query.
#include "pc/core/machine.h"
#include "pc/video/video.h"

namespace pc::video {

// AL = 0, BX = 0, ES:DI = the caller's 64-byte buffer. A VGA answers AL = 1Bh; an
// earlier adapter does not know the function and leaves AL alone. The caller's
// buffer is the program's own memory, not the PC's, so the state table is not
// written.
void state_query(REGS& regs, SREGS&) {
    if (!config().vga || regs.h.al != 0x00 || regs.x.bx != 0x0000) return;
    regs.h.al = 0x1B;
}

}  // namespace pc::video
