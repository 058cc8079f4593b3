// status.h: the program's state, through the console to the user's terminal.
#include <pc/status.h>

#include "pc/console/console.h"
#include "pc/core/machine.h"

extern "C" void status_show(const char* text) {
    pc::ensure_on();
    pc::console::status(text ? text : "");
}
