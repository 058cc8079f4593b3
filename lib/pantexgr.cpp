// PANTEXGR: a string drawn on the graphics display.
#include "libreria.h"

// No byte is a control character: each is drawn as its glyph; the caller places
// every line itself.
void Pan_TexGraf(const caracter* Tex) {
    while (*Tex) Pan_CarGraf(*Tex++);
}
