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
//   batch_input()        standard input as a stream to read as a file, when it is not
//                        a terminal (the lines a script pipes in); NULL otherwise
#ifndef PC_BATCH_FACADE_H
#define PC_BATCH_FACADE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

int wire_batch(void);
void batch_board_byte(unsigned char code);
void batch_end(void);
FILE* batch_input(void);

#ifdef __cplusplus
}
#endif

#endif
