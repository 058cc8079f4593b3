// --strip: a line of Forth source without what the board need not read. Pure: no
// file, no screen, no state between two lines.
#ifndef DESPOJA_H
#define DESPOJA_H

#include <stddef.h>

// The line (without its line end) into salida, which takes largo bytes: the `\`
// comment to its end and every `( ... )` comment gone, the indentation and the
// trailing blanks too; the text of `."`, `S"`, `S\"`, `C"`, `.(` and `ABORT"` kept
// as it stands. The length left: 0 for a line with nothing for the board.
size_t despoja_linea(const char* linea, size_t largo, char* salida);

#endif
