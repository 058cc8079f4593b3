// Video BIOS: scrolling up and blanking a rectangle of character cells.
#include <algorithm>

#include "pc/video/text_screen.h"
#include "pc/video/video.h"

namespace pc::video {
namespace {

constexpr int kGraphicsRows = 30;  // mode 12h: 80 x 30 cells of 8 x 16 pixels
constexpr int kCellLines = 16;

}  // namespace

// AL = lines to scroll (0: blank the whole rectangle), BH = attribute of the new
// cells (mode 12h: their pixel colour), CH,CL = top row, left column, DH,DL = bottom
// row, right column. Bounds beyond the screen are cut to it; a rectangle turned
// inside out is left alone.
void scroll_window_up(REGS& regs) {
    if (text_screen().mode != 0x12) {
        scroll_up(regs.h.al, regs.h.cl, regs.h.ch, regs.h.dl, regs.h.dh, regs.h.bh);
        return;
    }
    const int top = regs.h.ch;
    const int left = regs.h.cl;
    const int bottom = std::min<int>(regs.h.dh, kGraphicsRows - 1);
    const int right = std::min<int>(regs.h.dl, kColumns - 1);
    if (top > bottom || left > right) return;
    int lines = regs.h.al;
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    const int first_line = top * kCellLines;
    const int last_line = (bottom + 1) * kCellLines - 1;
    const int moved = lines * kCellLines;
    vga().move_up(first_line, left, last_line, right, moved);
    vga().fill_pixels(last_line - moved + 1, left, last_line, right, regs.h.bh & 0x0F);
}

}  // namespace pc::video
