// Beyond the PC: what becomes of a serial device that goes away while the program
// runs (a USB adapter pulled, the far end of a pty closed).
//
// By default a lost device ends the program: the user's terminal is put back, a
// message naming the port and its device goes to standard error, and the status is
// 1. That happens at the next PC operation; a loss during a line input from the
// console (fgets on stdin) waits for the program's next access to a UART or halt(),
// so that the line typed is still used.
//
// Between line_wait(1) and line_wait(0) a lost device is waited for instead, unless
// the user said no (ORBITA_NO_RECONNECT): the user's terminal says so outside the
// PC's screen, what is sent meanwhile is lost as on a cut cable, the same path (a
// symbolic link is followed anew) is tried twice a second, and once it opens with the
// settings the program gave the port the program goes on. line_wait(0) while a
// device is lost ends the program as above. A device that stays open but takes
// nothing for 5 s (its far side does not read) ends the program the same way, or,
// where a lost one would be waited for, is said outside the screen and let go: what
// is sent is lost until it takes a byte again.
//
//   line_wait(allowed)   a PC operation, as above
//   line_texts(how_to_end, why_stopped)   not a PC operation: the program's words in
//                        those notices and messages, code page 437, before the PC is
//                        on (0, or -1 once it is on: too late). how_to_end goes in
//                        brackets in the notices of a device waited for or let go
//                        ("COM1 perdido, esperando a que vuelva (how_to_end): DEVICE");
//                        why_stopped in the message of one that takes nothing
//                        ("... la línea se ha detenido (why_stopped)."). NULL or ""
//                        leaves the brackets out
#ifndef PC_LINE_H
#define PC_LINE_H

#ifdef __cplusplus
extern "C" {
#endif

void line_wait(int allowed);
int line_texts(const char* how_to_end, const char* why_stopped);

#ifdef __cplusplus
}
#endif

#endif
