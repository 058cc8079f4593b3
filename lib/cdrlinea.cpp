// CDRLINEA: one straight line, character by character.
#include "libreria.h"

// Indexed by the style: 0 single, 1 double.
static const caracter Horizontal[2] = {0xC4, 0xCD};
static const caracter Vertical[2] = {0xB3, 0xBA};

static void Cdr_Caracter(contador Fil, contador Col, caracter Car) {
    Pan_Mueve(Fil, Col);
    Pan_EscribeCar(Car);
}

// From row F1, column C1 rightwards to C2 when F1 = F2, downwards to F2 when C1 = C2;
// nothing when the line is neither. A single cell gets both characters, the vertical
// one last.
void Cdr_Linea(contador Tipo, contador F1, contador C1, contador F2, contador C2) {
    Pan_Tinta(Cdr_Color_);
    contador Estilo = Tipo != 0;  // a style is single or double
    if (F1 == F2)
        for (contador i = C1; i <= C2; i++) Cdr_Caracter(F1, i, Horizontal[Estilo]);
    if (C1 == C2)
        for (contador i = F1; i <= F2; i++) Cdr_Caracter(i, C1, Vertical[Estilo]);
}
