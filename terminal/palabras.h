// The board's words for the line editor's Tab: those of the last WORDS typed in this
// session, as the board listed them, and the names the lines sent defined.
#ifndef PALABRAS_H
#define PALABRAS_H

#include <stddef.h>

#include "libreria.h"

#define MAX_NOMBRE 31  // the longest name of a Forth word

// The board's answer to a WORDS begins: the list before it is forgotten, and each
// byte the board shows after it is a byte of the list until the prompt's "ok" at a
// line's end, or the next line typed.
void palabras_oye_words(void);
void palabras_oye(octeto c);
void palabras_deja_de_oir(void);
// The names a line defines (after `:`, CREATE, VARIABLE, CONSTANT, VALUE, ...).
void palabras_aprende(const char* linea, size_t largo);

// The known words that begin with prefijo (case ignored), each once: how many, the
// k-th of them by palabras_candidata, and into comun (which takes MAX_NOMBRE + 1) the
// longest beginning they all share, in the case of the first.
int palabras_busca(const char* prefijo, size_t largo, char* comun);
const char* palabras_candidata(int k);

#endif
