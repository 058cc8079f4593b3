// PANCURVI: the cursor shown or hidden.
#include <pc/bios.h>

#include "libreria.h"

// Tipo 1: cursor from scan line 1 to 10; any other value hides it (bit 5 of the
// start line).
void Pan_CursorVisible(octeto Tipo) {
    union REGS Reg;
    Reg.h.ah = 0x01;
    Reg.h.ch = Tipo == 1 ? 0x01 : 0x20;
    Reg.h.cl = 0x0A;
    int86(0x10, &Reg, &Reg);
}
