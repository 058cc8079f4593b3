// A source file read a line at a time, for --strip and for the line editor's words:
// the line is taken whole before its first byte goes, stripped when the command line
// asks for it, and its definitions noted for Tab. Without either, a source file is
// read a byte at a time as it always was, and this reader is not used.
#ifndef LINEAS_H
#define LINEAS_H

#include <stdio.h>

#include "libreria.h"

extern logico despojar;  // --strip

// VERDADERO when the source files are read here (--strip, or the editor learning).
logico lineas_en_uso(void);
// The file of that nesting level begins: what was left of the one before is dropped.
void lineas_empieza(contador nivel);
// The next byte of the file of that level as its text is sent (CR bytes dropped,
// Control-Z or a reading error its end: EOF), each line end as LF. A line that
// --strip leaves empty is not sent: *linea, the file's line being sent, counts it.
int lineas_lee(contador nivel, FILE* f, unsigned* linea);

#endif
