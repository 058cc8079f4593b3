// PANBLOQ: blanking of rectangles.
#include <pc/bios.h>
#include <pc/conio.h>

#include "libreria.h"

// Cell rows as they are (the callers add 3 to screen rows); on the graphics display
// Color is the pixel colour.
void Pan_Bloque(contador Color, contador F1, contador C1, contador F2, contador C2) {
    union REGS Reg;
    Reg.h.ah = 0x06;
    Reg.h.al = 0x00;  // no scrolling: the whole rectangle blanked
    Reg.h.bh = (octeto)Color;
    Reg.h.ch = (octeto)F1;
    Reg.h.cl = (octeto)C1;
    Reg.h.dh = (octeto)F2;
    Reg.h.dl = (octeto)C2;
    int86(0x10, &Reg, &Reg);
}

// Screen rows and columns. The paper stays at Color and the text position ends at
// the top-left corner of the screen. On the graphics display the window does not
// bound the blanking: the whole screen is blanked.
void Pan_BorraTex(contador Color, contador F1, contador C1, contador F2, contador C2) {
    Pan_Papel(Color);
    window(C1 + 1, F1 + 1, C2 + 1, F2 + 1);
    Pan_BorraPantalla();
    window(1, 1, 80, 25);
}
