// Video BIOS: the cursor's shape.
#include "pc/video/text_screen.h"
#include "pc/video/video.h"

namespace pc::video {

// CH = start scan line (bit 5 set: no cursor), CL = end scan line.
void set_cursor_type(REGS& regs) {
    set_cursor_shape(regs.h.ch, regs.h.cl);
}

}  // namespace pc::video
