// Beyond the PC: a line of the program's own state for the user's terminal, outside
// the PC's screen (a load's progress, the file being sent).
//
//   status_show(text)   text in code page 437, "" for none: the terminal's window
//                       title (the title it had comes back at the end, at a stop and
//                       at every way out) and, on a terminal taller than the PC's
//                       25 rows, the row under the screen. Not a PC operation: no
//                       interrupt is delivered. Each call draws at once: callers
//                       keep to a few a second.
#ifndef PC_STATUS_H
#define PC_STATUS_H

#ifdef __cplusplus
extern "C" {
#endif

void status_show(const char* text);

#ifdef __cplusplus
}
#endif

#endif
