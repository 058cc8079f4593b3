// bios.h: the time-of-day tick count.
#include <pc/bios.h>

#include "pc/clock.h"
#include "pc/machine.h"

extern "C" {

// The count since power-on, 18.2 a second. Setting it (cmd 1) is not offered:
// the count must never jump back.
long biostime(int, long) {
    pc::enter();
    return static_cast<long>(pc::clock::ticks());
}

}  // extern "C"
