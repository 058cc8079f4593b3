// USRBORRZ: the prompt area, screen rows 22 and 23, blanked in one colour.
#include <pc/conio.h>

#include "libreria.h"

// The paper stays Color afterwards.
void Usr_BorraZona(contador Color) {
    if (Pan_Mod_ != 0)
        Pan_Pap_ = Color;
    else
        textbackground(Color);
    if (Pan_Mod_ != 0) {
        Pan_Bloque(Pan_Pap_, 25, 0, 25, 79);
    } else {
        gotoxy(1, 23);
        clreol();
    }
    if (Pan_Mod_ != 0) {
        Pan_Bloque(Pan_Pap_, 26, 0, 26, 79);
    } else {
        gotoxy(1, 24);
        clreol();
    }
}
