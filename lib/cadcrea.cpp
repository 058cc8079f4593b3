// CADCREA: a new empty string.
#include <stdlib.h>

#include "libreria.h"

// Room for n characters and the terminating zero; null when there is no memory. The
// string belongs to the caller, who frees it.
cadena Cad_Crea(contador n) {
    if (n < 0) return 0;  // no caller asks for less than nothing
    cadena Cadena = (cadena)malloc((uint16_t)n + 1u);
    if (Cadena != 0) Cadena[0] = 0;
    return Cadena;
}
