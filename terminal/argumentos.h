// The command line, read before the PC is switched on: the serial devices of COM1
// and COM2, and what is printed on the user's terminal instead of running (the help,
// the version, the list of serial ports).
#ifndef ARGUMENTOS_H
#define ARGUMENTOS_H

#include "libreria.h"

// Reads the command line. -1 when the program goes on (the devices named are wired
// to their ports), else the status to end with: 0 after the help, the version or the
// list (1 when the list cannot be read), 2 after a wrong option.
int argumentos(int argc, char* argv[], const char* version);

// A variable that turns something on (ORBITA_NO_RECONNECT): 1, yes or true, in any
// case; anything else, or none (NULL), leaves it off.
logico variable_dice_si(const char* valor);

// With --batch: the port the session runs on (COM1 unless COM2 alone was named).
extern contador puerto_de_lotes;

#endif
