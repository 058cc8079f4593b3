// CADCARPE: where a character first occurs in a string.
#include "libreria.h"

// Position from 1 of the first Caracter in Cadena, 0 when absent. The terminating
// zero is never compared, so looking for the zero character gives 0.
contador Cad_CarPertenece(const caracter* Cadena, int8_t Caracter) {
    contador Respuesta = 0;
    logico Visto = FALSO;
    contador i = 0;
    while (Cadena[i] != 0 && !Visto) {
        if ((caracter)Cadena[i] == (caracter)Caracter) {
            Respuesta = i + 1;
            Visto = VERDADERO;
        }
        i = i + 1;
    }
    return Respuesta;
}
