// Beyond the PC: what becomes of a serial device that goes away while the program
// runs (a USB adapter pulled, the far end of a pty closed).
//
// By default a lost device ends the program: the user's terminal is put back and
// the program is told the port, its device and why (pc/fault.h: PC_LINE_LOST). That
// happens at the next PC operation; a loss during a line input from the
// console (fgets on stdin) waits for the program's next access to a UART or halt(),
// so that the line typed is still used.
//
// Between line_wait(1) and line_wait(0) a lost device is waited for instead, unless
// the program said no (wire_no_reconnect): the user's terminal says so outside the
// PC's screen, what is sent meanwhile is lost as on a cut cable, the same path (a
// symbolic link is followed anew) is tried twice a second, and once it opens with the
// settings the program gave the port the program goes on. line_wait(0) while a
// device is lost ends the program as above. A device that stays open but takes
// nothing for 5 s (its far side does not read) ends the program the same way
// (PC_LINE_STOPPED), or, where a lost one would be waited for, is said outside the
// screen and let go: what is sent is lost until it takes a byte again. What the
// notices say is the program's (line_notices, pc/fault.h).
//
//   line_wait(allowed)   a PC operation, as above
#ifndef PC_LINE_H
#define PC_LINE_H

#ifdef __cplusplus
extern "C" {
#endif

void line_wait(int allowed);

#ifdef __cplusplus
}
#endif

#endif
