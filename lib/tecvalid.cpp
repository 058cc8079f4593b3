// TECVALID: wait for one of the accepted keys.
#include "libreria.h"

// Reads keys until one is in Rango; each refused key costs a short low beep (only
// while the sound is on). A list that accepts nothing never returns.
tecla Tec_Validada(const tecla* Rango) {
    tecla Tecla = 0;
    logico Valido = FALSO;
    while (!Valido) {
        Tecla = Tec_Pulsada();
        if (Tec_Pertenece(Tecla, Rango) != 0)
            Valido = VERDADERO;
        else
            Son_Ejecuta(50, 0.1);
    }
    return Tecla;
}
