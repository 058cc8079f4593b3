// The lines typed in the line editor (--edit), kept from one session to the next in
// the user's history file (pc/history.h): the last MAX_HISTORIA, the same line
// twice in a row once. Only typed lines: never the lines of a source file.
#ifndef HISTORIA_H
#define HISTORIA_H

#include "libreria.h"

#define MAX_HISTORIA 1000
#define MAX_EDITA 255  // a typed line, as the board's input line takes it

// The file read, at the terminal's start: a file that cannot be read is said on the
// screen, and then nothing is written to it either.
void historia_carga(void);
// A line sent: kept, and added to the file; an empty line, or the last one again,
// is not.
void historia_anade(const char* linea);
contador historia_cuenta(void);
const char* historia_linea(contador i);  // 0 the oldest

#endif
