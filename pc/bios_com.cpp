// bios.h: the host's device behind each serial port, as the machine was wired.
#include <pc/bios.h>

#include "pc/machine.h"

extern "C" {

const char* comdevice(int com_nr) {
    pc::enter();
    if (com_nr == 1) return pc::config().com1_device.c_str();
    if (com_nr == 2) return pc::config().com2_device.c_str();
    return nullptr;
}

}  // extern "C"
