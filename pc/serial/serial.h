// The serial family: the two 8250s (COM1 at 0x3F8 on IR4, COM2 at 0x2F8 on IR3)
// and what is on the far side of each.
//
// Principles of operation: by default COM1 and COM2 are the Linux ttys named by
// Config::com1_device and com2_device, opened at the program's first access to
// that UART's ports and held until power-off. A device that cannot be opened ends
// the program through pc::fatal, which tells the program the port, the device and
// the errno (pc/fault.h). One that goes away while
// open is closed at once and, on the program's thread, either waited for (while the
// program allows it and Config::reconnect holds: a notice, in the program's words,
// the same path tried every 0.5 s and opened with the settings the UART last gave,
// the notice cleared) or the end of the program through pc::fatal, at the next PC
// operation; after a loss during a console line input, at the program's next
// access to a UART or halt, so that the line typed is still used. The loss and the
// return are the line's to say (SerialLine::lost and come_back).
// Tests may put a line of their own on a port instead: lost, it is dealt with as a
// device is.
//
//   attach(n, line)   after power_on, before the first access to COM n's ports:
//                     COM n is wired to line (not owned; it must outlive power-off)
//   wait_for_lost_lines(allowed)   the program's say (line_wait of <pc/line.h>);
//                     false with a device lost ends the program at once
#ifndef PC_SERIAL_H
#define PC_SERIAL_H

#include "pc/chips/serial_line.h"

namespace pc::serial {

void attach(int port_number, chips::SerialLine* line);
void wait_for_lost_lines(bool allowed);

}  // namespace pc::serial

#endif
