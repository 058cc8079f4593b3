// PANPASO: the drawing steps, each taken on the display in use (Pan_Mod_ tested anew
// at every step): the text console, or the graphics display drawn by the library.
#include <pc/conio.h>

#include "libreria.h"

void Pan_Papel(contador Color) {
    if (Pan_Mod_ != 0)
        Pan_Pap_ = Color;
    else
        textbackground(Color);
}

void Pan_Tinta(contador Color) {
    if (Pan_Mod_ != 0)
        Pan_Tin_ = Color;
    else
        textcolor(Color);
}

void Pan_Mueve(contador Fil, contador Col) {
    if (Pan_Mod_ != 0) {
        Pan_Fil_ = Fil + 3;
        Pan_Col_ = Col;
    } else {
        gotoxy(Col + 1, Fil + 1);
    }
}

void Pan_Escribe(const caracter* Texto) {
    if (Pan_Mod_ != 0)
        Pan_TexGraf(Texto);
    else
        cputs((const char*)Texto);
}

void Pan_EscribeCar(caracter Car) {
    if (Pan_Mod_ != 0)
        Pan_CarGraf(Car);
    else
        putch(Car);
}

void Pan_BorraFila(contador Fil) {
    if (Pan_Mod_ != 0) {
        Pan_Bloque(Pan_Pap_, Fil + 3, 0, Fil + 3, 79);
    } else {
        gotoxy(1, Fil + 1);
        clreol();
    }
}

void Pan_BorraPantalla(void) {
    if (Pan_Mod_ != 0)
        Pan_Bloque(Pan_Pap_, 0, 0, 29, 79);
    else
        clrscr();
}

void Pan_Borra(contador Color, contador F1, contador C1, contador F2, contador C2) {
    if (Pan_Mod_ != 0)
        Pan_Bloque(Color, F1 + 3, C1, F2 + 3, C2);
    else
        Pan_BorraTex(Color, F1, C1, F2, C2);
}

// The console scrolls the whole screen up once its last cell is written.
logico Pan_Desplaza(contador Fil, contador Col) {
    return Pan_Mod_ == 0 && Fil == 24 && Col == 79;
}
