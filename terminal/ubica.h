// A located error in the forms that tools and people read.
#ifndef UBICA_H
#define UBICA_H

#include <stddef.h>

#include "orbita.h"

// The status row's 80 columns less "orbita COM1: ".
#define ANCHO_ESTADO 67

// The error of the line being sent of f, a file of the chain, in the GNU form that
// editors, grep -n users and CI annotators parse, followed by a note for each file
// that included it, the innermost first:
//   lib/ring.fth:12: error: NADA ?
//   main.fth:3: note: incluido desde aquí
// written to the log and, in a batch session, to standard error.
void ubica_error(const fuente* f, const char* texto);

// "FILE:LINE: TEXT" in at most `ancho` characters: the text is shortened first, then
// the path from the left ("...ng.fth"); the line number is never cut. destino holds
// ancho + 24 bytes.
void ubica_corto(char* destino, size_t ancho, const char* ruta, unsigned linea, const char* texto);

// "FILE:LINE" in at most `ancho` characters, the path shortened from the left.
void ubica_ruta(char* destino, size_t ancho, const char* ruta, unsigned linea);

#endif
