// MENESCR: an option drawn in its normal or highlighted look, and its shortcut letter.
#include <pc/conio.h>
#include <string.h>

#include "libreria.h"

#define FILAS 25
#define COLUMNAS 80

static void Men_Papel(contador p) {
    if (Pan_Mod_ != 0)
        Pan_Pap_ = p;
    else
        textbackground(p);
}

static void Men_Tinta(contador i) {
    if (Pan_Mod_ != 0)
        Pan_Tin_ = i;
    else
        textcolor(i);
}

static void Men_Mueve(contador Fil, contador Col) {
    if (Pan_Mod_ != 0) {
        Pan_Fil_ = Fil + 3;
        Pan_Col_ = Col;
    } else {
        gotoxy(Col + 1, Fil + 1);
    }
}

// Writes the part of Texto that falls on the screen: a menu laid out too wide for its
// span, or placed near an edge, may put an option partly off the 80 x 25 screen, and
// neither the console nor the glyph renderer may be handed a position off it (the text
// would wrap onto the next row).
static void Men_EscribeTexto(contador Fil, contador Col, const caracter* Texto) {
    if (Fil < 0 || Fil >= FILAS) return;
    entero Largo = (entero)strlen((const char*)Texto);
    entero Salto = Col < 0 ? -(entero)Col : 0;
    if (Salto >= Largo) return;
    entero Inicio = (entero)Col + Salto;
    if (Inicio >= COLUMNAS) return;
    entero Cuantos = Largo - Salto;
    if (Cuantos > COLUMNAS - Inicio) Cuantos = COLUMNAS - Inicio;
    // the console scrolls the whole screen up once its last cell is written
    if (Pan_Mod_ == 0 && Fil == FILAS - 1 && Inicio + Cuantos == COLUMNAS) Cuantos--;
    if (Cuantos <= 0) return;

    caracter Trozo[COLUMNAS + 1];
    const caracter* Visible = Texto;
    if (Salto != 0 || Cuantos != Largo) {
        memcpy(Trozo, Texto + Salto, (size_t)Cuantos);
        Trozo[Cuantos] = 0;
        Visible = Trozo;
    }
    Men_Mueve(Fil, (contador)Inicio);
    if (Pan_Mod_ != 0)
        Pan_TexGraf(Visible);
    else
        cputs((const char*)Visible);
}

// Paper, ink, the text, then its shortcut letter in green and emphasised. The letter is
// drawn only where it lies inside the text: a text cut to its window may have lost it.
static void Men_Escribe(contador Fil, contador Col, const caracter* Texto, contador Pos,
                        contador Papel, contador Tinta) {
    Men_Papel(Papel);
    Men_Tinta(Tinta);
    Men_EscribeTexto(Fil, Col, Texto);
    Men_Tinta(2);
    if (Pos > 0 && (size_t)Pos < strlen((const char*)Texto))
        Men_EscribeCarResaltado(Fil, Col + Pos, Texto[Pos]);
}

// Light grey on black.
void Men_EscribeNormal(contador Fil, contador Col, const caracter* Texto, contador Pos) {
    Men_Escribe(Fil, Col, Texto, Pos, 0, 7);
}

// The current choice: black on light grey.
void Men_EscribeResaltado(contador Fil, contador Col, const caracter* Texto, contador Pos) {
    Men_Escribe(Fil, Col, Texto, Pos, 7, 0);
}

// One character, emphasised, in the ink and paper in force: high intensity on the text
// display, underlined on the graphics display.
void Men_EscribeCarResaltado(contador Fil, contador Col, caracter Car) {
    Pan_Resalta(1);
    if (Fil >= 0 && Fil < FILAS && Col >= 0 && Col < COLUMNAS &&
        !(Pan_Mod_ == 0 && Fil == FILAS - 1 && Col == COLUMNAS - 1)) {
        Men_Mueve(Fil, Col);
        if (Pan_Mod_ != 0)
            Pan_CarGraf(Car);
        else
            putch(Car);
    }
    Pan_Resalta(0);
}
