// MENESCR: an option drawn in its normal or highlighted look, and its shortcut letter.
#include <string.h>

#include "libreria.h"
#include "menprep.h"

#define FILAS 25
#define COLUMNAS 80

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
    if (Pan_Desplaza(Fil, (contador)(Inicio + Cuantos - 1))) Cuantos--;
    if (Cuantos <= 0) return;

    caracter Trozo[COLUMNAS + 1];
    const caracter* Visible = Texto;
    if (Salto != 0 || Cuantos != Largo) {
        memcpy(Trozo, Texto + Salto, (size_t)Cuantos);
        Trozo[Cuantos] = 0;
        Visible = Trozo;
    }
    Pan_Mueve(Fil, (contador)Inicio);
    Pan_Escribe(Visible);
}

// Paper, ink, the text, then its shortcut letter in green and emphasised. The letter is
// drawn only where it lies inside the text: a text cut to its window may have lost it.
static void Men_Escribe(contador Fil, contador Col, const caracter* Texto, contador Pos,
                        contador Papel, contador Tinta) {
    Pan_Papel(Papel);
    Pan_Tinta(Tinta);
    Men_EscribeTexto(Fil, Col, Texto);
    Pan_Tinta(2);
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
    Men_EscribeCar(Fil, Col, Car);
    Pan_Resalta(0);
}

void Men_EscribeCar(contador Fil, contador Col, caracter Car) {
    if (Fil < 0 || Fil >= FILAS || Col < 0 || Col >= COLUMNAS || Pan_Desplaza(Fil, Col)) return;
    Pan_Mueve(Fil, Col);
    Pan_EscribeCar(Car);
}
