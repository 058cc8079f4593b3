// CDRLINVA: one row of a grid, as a string of line characters.
#include "libreria.h"

// Indexed by Tipo = 2 * Fuera + Dentro: 0 single frame and single inner lines, 1 single
// frame and double inner lines, 2 double frame and single inner lines, 3 double and
// double (code page 437 line characters).
static const caracter ArrIzq[4] = {0xDA, 0xDA, 0xC9, 0xC9};  // top-left corner
static const caracter ArrCen[4] = {0xC2, 0xD2, 0xD1, 0xCB};  // top edge meets inner vertical
static const caracter ArrDer[4] = {0xBF, 0xBF, 0xBB, 0xBB};  // top-right corner
static const caracter CenIzq[4] = {0xC3, 0xC6, 0xC7, 0xCC};  // left edge meets inner horizontal
static const caracter CenCen[4] = {0xC5, 0xCE, 0xC5, 0xCE};  // inner crossing
static const caracter CenDer[4] = {0xB4, 0xB5, 0xB6, 0xB9};  // right edge meets inner horizontal
static const caracter AbaIzq[4] = {0xC0, 0xC0, 0xC8, 0xC8};  // bottom-left corner
static const caracter AbaCen[4] = {0xC1, 0xD0, 0xCF, 0xCA};  // bottom edge meets inner vertical
static const caracter AbaDer[4] = {0xD9, 0xD9, 0xBC, 0xBC};  // bottom-right corner
static const caracter HorFue[4] = {0xC4, 0xC4, 0xCD, 0xCD};  // outer horizontal
static const caracter VerFue[4] = {0xB3, 0xB3, 0xBA, 0xBA};  // outer vertical
static const caracter HorDen[4] = {0xC4, 0xCD, 0xC4, 0xCD};  // inner horizontal
static const caracter VerDen[4] = {0xB3, 0xBA, 0xB3, 0xBA};  // inner vertical
static const caracter Espaci[4] = {0x20, 0x20, 0x20, 0x20};  // cell interior

// PosRel: 0 top edge, 1 cell interior, 2 separator between cell rows, 3 bottom edge.
// Cadena receives Hueco * (Ancho + 1) + 1 characters and the NUL.
cadena Cdr_LineaVariada(cadena Cadena, contador Fuera, contador Dentro, contador PosRel,
                        contador Hueco, contador Ancho) {
    contador Tipo = 2 * (Fuera != 0) + (Dentro != 0);  // a style is single or double
    caracter Inicio, Medio, Corte, Fin;
    switch (PosRel) {
        case 0:
            Inicio = ArrIzq[Tipo], Medio = HorFue[Tipo], Corte = ArrCen[Tipo], Fin = ArrDer[Tipo];
            break;
        case 1:
            Inicio = VerFue[Tipo], Medio = Espaci[Tipo], Corte = VerDen[Tipo], Fin = VerFue[Tipo];
            break;
        case 2:
            Inicio = CenIzq[Tipo], Medio = HorDen[Tipo], Corte = CenCen[Tipo], Fin = CenDer[Tipo];
            break;
        default:
            Inicio = AbaIzq[Tipo], Medio = HorFue[Tipo], Corte = AbaCen[Tipo], Fin = AbaDer[Tipo];
            break;
    }
    entero j = 0;
    Cadena[j++] = Inicio;
    for (contador h = 0; h < Hueco - 1; h++) {
        for (contador a = 0; a < Ancho; a++) Cadena[j++] = Medio;
        Cadena[j++] = Corte;
    }
    for (contador a = 0; a < Ancho; a++) Cadena[j++] = Medio;
    Cadena[j++] = Fin;
    Cadena[j] = 0;
    return Cadena;
}
