// line.h: what becomes of a serial device lost, as the program allows.
#include <pc/line.h>

#include "pc/core/machine.h"
#include "pc/serial/serial.h"

extern "C" void line_wait(int allowed) {
    pc::enter();
    pc::serial::wait_for_lost_lines(allowed != 0);
}
