// --edit: the terminal's keys as a local line editor. The line being typed is drawn
// where the board's output stands and is moved below what the board says meanwhile;
// Enter sends it whole, each byte after its echo, and keeps it in the history.
//
//   Left, Right, Control-B, Control-F   a character back, forward
//   Control-Left, Control-Right         a word back, forward
//   Home, End, Control-A, Control-E     the line's start, its end
//   Backspace, Delete, Control-D        the character before, under the cursor
//   Control-K, Control-U, Control-W     to the end, to the start, the word before
//   Up, Down, Control-P, Control-N      the history, back and forward
//   Tab                                 the word completed from the board's words;
//                                       twice, the words it may be
//   Control-S                           ends the terminal, as without --edit
// Every other key goes to the board at once, as without --edit (an extended key as
// its two bytes); Control-D too on an empty line.
#ifndef EDITOR_H
#define EDITOR_H

#include <stddef.h>

#include "libreria.h"

extern logico editando;  // --edit, -E or ORBITA_EDIT

void editor_empieza(void);  // the terminal begins: the history read, the line empty
octeto editor_tecla(void);  // a key waits: the key's byte the terminal loop tests
void editor_oculta(void);   // the line off the screen, the cursor where the board left it
void editor_muestra(void);  // the line on the screen again, where the cursor now is
void editor_oye(octeto c);  // a byte the board showed
void editor_aprende(const char* linea, size_t largo);  // a line of a source file sent

#endif
