// PRGPRES: the program's identification line, centred on the top row, red on black.
#include <pc/conio.h>
#include <stdlib.h>
#include <string.h>

#include "libreria.h"

void Prg_Presenta(const caracter* Nombre, const caracter* Version, const caracter* Autor,
                  const caracter* Fecha) {
    if (Pan_Mod_ != 0)
        Pan_Pap_ = 0;
    else
        textbackground(0);
    if (Pan_Mod_ != 0)
        Pan_Tin_ = 4;
    else
        textcolor(4);
    if (Pan_Mod_ != 0) {
        Pan_Bloque(Pan_Pap_, 3, 0, 3, 79);
    } else {
        gotoxy(1, 1);
        clreol();
    }
    cadena Mensaje =
        Cad_Une(Nombre, "   [ v ", Version, " ]          ", Autor, ", ", Fecha, (const caracter*)0);
    if (Mensaje == 0) return;  // no memory: the row stays blank
    // an odd spare column falls on the right
    contador Col = (80 - (contador)strlen((const char*)Mensaje)) / 2;
    if (Col < 0) Col = 0;  // a line wider than the row starts at its left edge
    if (strlen((const char*)Mensaje) > 80) Mensaje[80] = 0;  // and is cut to it
    if (Pan_Mod_ != 0) {
        Pan_Fil_ = 3;
        Pan_Col_ = Col;
    } else {
        gotoxy(Col + 1, 1);
    }
    if (Pan_Mod_ != 0)
        Pan_TexGraf(Mensaje);
    else
        cputs((const char*)Mensaje);
    free(Mensaje);
}
