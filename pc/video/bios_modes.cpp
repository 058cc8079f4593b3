// Video BIOS: set and get the video mode.
#include "pc/video/text_screen.h"
#include "pc/video/video.h"

namespace pc::video {

// AL = mode: 3 (80 x 25 colour text) or 12h (640 x 480, 16 colours). Both blank the
// screen and leave the adapter's registers as a mode set does; any other mode is
// not on this adapter and changes nothing.
void set_mode(REGS& regs) {
    const uint8_t mode = regs.h.al;
    if (mode != 0x03 && mode != 0x12) return;
    vga().reset_registers();
    if (mode == 0x12) vga().clear_planes();
    clear_for_mode(mode);
}

// AL = mode, AH = columns, BH = active page.
void get_mode(REGS& regs) {
    regs.h.al = text_screen().mode;
    regs.h.ah = kColumns;
    regs.h.bh = 0;
}

}  // namespace pc::video
