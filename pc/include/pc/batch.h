// Beyond the PC: a session run from a script, with no screen and no keyboard.
//
// Principles of operation: wire_batch() before the PC is on (the program's first PC
// operation) makes its console one that shows nothing: what the program prints goes
// to the screen's model and, a line at a time as UTF-8, to standard error, its empty
// lines left out; no key is ever typed; a device lost ends the program. The board's
// text is not printed: the program hands it to batch_board_byte, which writes it to
// standard output as the log writes it, a line when it ends.
//
//   wire_batch()         0, or -1 once the PC is on (too late)
//   batch_board_byte(c)  a byte the board showed, code page 437
//   batch_end()          the line begun is written (at exit too)
//   batch_output_lost(&e)  the lines of the board's text standard output could not
//                        take (a full disk, /dev/full), and the first failure's errno
//   batch_input(look)    standard input as a stream to read as a file, when it is not
//                        a terminal (the lines a script pipes in); NULL otherwise.
//                        A read that finds nothing there waits in the PC's one wait
//                        (interrupts delivered, a tick at most), calling look after
//                        each wait: nonzero gives the read up (it fails, EINTR)
//   batch_open(path)     a file the user named (the host's own name, UTF-8, any
//                        length the system takes) for reading: an ordinary file
//                        only, never waiting to be opened; NULL and errno (ENOENT,
//                        EACCES, EISDIR a folder, ENXIO a FIFO, a device, a socket)
#ifndef PC_BATCH_FACADE_H
#define PC_BATCH_FACADE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

int wire_batch(void);
void batch_board_byte(unsigned char code);
void batch_end(void);
unsigned long batch_output_lost(int* error);
FILE* batch_input(int (*look)(void));
FILE* batch_open(const char* path);

#ifdef __cplusplus
}
#endif

#endif
