// The families of devices the machine installs, each with its install/remove pair.
// install runs on the program's thread after the cpu and the bus were reset; it
// claims ports and memory, hooks polls and watches the family's host devices in the
// processor's wait. remove gives back what install took (the console gives
// the user's terminal back as it found it). Each is called once per power cycle.
#ifndef PC_DEVICES_H
#define PC_DEVICES_H

#include "pc/core/machine.h"

namespace pc {

void install_interrupt_controller(const Config& config);  // the 8259
void remove_interrupt_controller();
void install_clock(const Config& config);  // timer tick, BIOS tick count, vector 1Ch
void remove_clock();
void install_video(const Config& config);  // video BIOS, VGA, font ROM
void remove_video();
void install_console(const Config& config);  // screen, renderer, keyboard, stdio
void remove_console();
void install_serial(const Config& config);  // the two 8250s and their Linux ttys
void remove_serial();

}  // namespace pc

#endif
