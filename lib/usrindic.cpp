// USRINDIC: a pair of prompt lines, black on green.
#include "libreria.h"

// Linea1 on screen row 22, Linea2 on row 23, from the left edge, neither centred nor
// padded: the rest of both rows stays green. Each must fit its 80 columns.
void Usr_Indica(const caracter* Linea1, const caracter* Linea2) {
    Usr_BorraZona(2);
    Pan_Tinta(0);
    Pan_Mueve(22, 0);
    Pan_Escribe(Linea1);
    Pan_Mueve(23, 0);
    Pan_Escribe(Linea2);
}
