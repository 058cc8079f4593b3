// TECPERTE: is a key in a list of accepted keys?
#include "libreria.h"

// Tecla when Rango (ended by 0) holds it, else 0.
tecla Tec_Pertenece(tecla Tecla, const tecla* Rango) {
    logico Valido = FALSO;
    contador i = 0;
    while (Rango[i] != 0 && !Valido) {
        if (Rango[i] == Tecla) Valido = VERDADERO;
        i = i + 1;
    }
    return Valido ? Tecla : 0;
}
