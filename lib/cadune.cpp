// CADUNE: several strings joined into a new one.
#include <stdarg.h>
#include <string.h>

#include "libreria.h"

// Cadena followed by every further argument up to the first null pointer, with no
// separator. The arguments are walked twice: once to measure, once to copy. Null when
// there is no memory, or when the joined string would not fit the 16-bit count.
cadena Cad_Une(const caracter* Cadena, ...) {
    entero Longitud = (entero)strlen((const char*)Cadena);
    va_list Args;
    va_start(Args, Cadena);
    for (const caracter* Arg = va_arg(Args, const caracter*); Arg != 0;
         Arg = va_arg(Args, const caracter*)) {
        Longitud += (entero)strlen((const char*)Arg);
        if (Longitud > 0x7FFF) break;
    }
    va_end(Args);
    if (Longitud > 0x7FFF) return 0;

    cadena Union = Cad_Crea((contador)Longitud);
    if (Union == 0) return 0;
    strcpy((char*)Union, (const char*)Cadena);
    va_start(Args, Cadena);
    for (const caracter* Arg = va_arg(Args, const caracter*); Arg != 0;
         Arg = va_arg(Args, const caracter*))
        strcat((char*)Union, (const char*)Arg);
    va_end(Args);
    return Union;
}
