// USRINDIC: a pair of prompt lines, black on green.
#include <pc/conio.h>

#include "libreria.h"

// Linea1 on screen row 22, Linea2 on row 23, from the left edge, neither centred nor
// padded: the rest of both rows stays green. Each must fit its 80 columns.
void Usr_Indica(const caracter* Linea1, const caracter* Linea2) {
    Usr_BorraZona(2);
    if (Pan_Mod_ != 0)
        Pan_Tin_ = 0;
    else
        textcolor(0);
    if (Pan_Mod_ != 0) {
        Pan_Fil_ = 25;
        Pan_Col_ = 0;
    } else {
        gotoxy(1, 23);
    }
    if (Pan_Mod_ != 0)
        Pan_TexGraf(Linea1);
    else
        cputs((const char*)Linea1);
    if (Pan_Mod_ != 0) {
        Pan_Fil_ = 26;
        Pan_Col_ = 0;
    } else {
        gotoxy(1, 24);
    }
    if (Pan_Mod_ != 0)
        Pan_TexGraf(Linea2);
    else
        cputs((const char*)Linea2);
}
