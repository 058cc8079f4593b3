// line.h: what becomes of a serial device lost, as the program allows, and the
// program's words for it.
#include <pc/line.h>

#include "pc/core/machine.h"
#include "pc/serial/serial.h"
#include "pc/video/cp437.h"

extern "C" void line_wait(int allowed) {
    pc::enter();
    pc::serial::wait_for_lost_lines(allowed != 0);
}

extern "C" int line_texts(const char* how_to_end, const char* why_stopped) {
    using pc::video::cp437::to_utf8;
    return pc::wire_line_texts(to_utf8(how_to_end ? how_to_end : ""),
                               to_utf8(why_stopped ? why_stopped : ""))
               ? 0
               : -1;
}
