// The main screen's drawing steps, on the text display or the graphics display.
#include "pantalla_principal.h"

#include <pc/conio.h>

void Pri_Papel(contador Color) {
    if (Pan_Mod_) {
        Pan_Pap_ = Color;
    } else {
        textbackground(Color);
    }
}

void Pri_Tinta(contador Color) {
    if (Pan_Mod_) {
        Pan_Tin_ = Color;
    } else {
        textcolor(Color);
    }
}

void Pri_Mueve(contador Fil, contador Col) {
    if (Pan_Mod_) {
        // Graphics rows sit three lower than the caller's: Fil 3 is stored as 6.
        Pan_Fil_ = Fil + 3;
        Pan_Col_ = Col;
    } else {
        // gotoxy takes the column first and counts from 1, so row 3, column 0 becomes gotoxy(1,
        // 4).
        gotoxy(Col + 1, Fil + 1);
    }
}

void Pri_Escribe(const char* Texto) {
    if (Pan_Mod_) {
        Pan_TexGraf((const caracter*)Texto);
    } else {
        cputs(Texto);
    }
}

void Pri_BorraPantalla(void) {
    if (Pan_Mod_) {
        // Uses the paper colour last stored, so Pri_Papel goes first; row 0 here has no three-row
        // shift.
        Pan_Bloque(Pan_Pap_, 0, 0, 29, 79);
    } else {
        clrscr();
    }
}
