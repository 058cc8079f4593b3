// PRGPRES: the program's identification line, centred on the top row, red on black.
#include <stdlib.h>
#include <string.h>

#include "libreria.h"

void Prg_Presenta(const caracter* Nombre, const caracter* Version, const caracter* Autor,
                  const caracter* Fecha) {
    Pan_Papel(0);
    Pan_Tinta(4);
    Pan_BorraFila(0);
    cadena Mensaje =
        Cad_Une(Nombre, "   [ v ", Version, " ]          ", Autor, ", ", Fecha, (const caracter*)0);
    if (Mensaje == 0) return;  // no memory: the row stays blank
    // an odd spare column falls on the right
    contador Col = (80 - (contador)strlen((const char*)Mensaje)) / 2;
    if (Col < 0) Col = 0;  // a line wider than the row starts at its left edge
    if (strlen((const char*)Mensaje) > 80) Mensaje[80] = 0;  // and is cut to it
    Pan_Mueve(0, Col);
    Pan_Escribe(Mensaje);
    free(Mensaje);
}
