// CDRDIBUJ: a frame divided into a grid of equal cells.
#include <stdlib.h>

#include "libreria.h"

contador Cdr_Color_ = 7;

// Builds one row of kind PosRel and writes it at screen row Fila, column Col.
static void Cdr_Fila(cadena Linea, contador Fuera, contador Dentro, contador PosRel, contador NumC,
                     contador Ancho, contador Fila, contador Col) {
    Cdr_LineaVariada(Linea, Fuera, Dentro, PosRel, NumC, Ancho);
    Pan_Mueve(Fila, Col);
    Pan_Escribe(Linea);
}

// NumF x NumC cells of Alto rows by Ancho characters, frame lines not counted, from
// screen row Fil, column Col; Fuera and Dentro the styles (0 single, 1 double) of the
// frame and of the lines between cells. Drawn in Cdr_Color_ on the paper in force.
void Cdr_Dibuja(contador Fuera, contador Dentro, contador NumF, contador Alto, contador NumC,
                contador Ancho, contador Fil, contador Col) {
    Pan_Tinta(Cdr_Color_);
    // a grid has at least one cell each way, and cells no less than nothing
    if (NumC < 1) NumC = 1;
    if (Ancho < 0) Ancho = 0;
    if (Alto < 0) Alto = 0;
    cadena Linea = Cad_Crea((Ancho + 1) * NumC + 1);
    if (Linea == 0) return;  // no memory: no box

    contador Fila = Fil;
    Cdr_Fila(Linea, Fuera, Dentro, 0, NumC, Ancho, Fila++, Col);
    for (contador f = 0; f < NumF - 1; f++) {
        for (contador a = 0; a < Alto; a++)
            Cdr_Fila(Linea, Fuera, Dentro, 1, NumC, Ancho, Fila++, Col);
        Cdr_Fila(Linea, Fuera, Dentro, 2, NumC, Ancho, Fila++, Col);
    }
    for (contador a = 0; a < Alto; a++) Cdr_Fila(Linea, Fuera, Dentro, 1, NumC, Ancho, Fila++, Col);
    Cdr_Fila(Linea, Fuera, Dentro, 3, NumC, Ancho, Fila, Col);
    free(Linea);
}
