// PANRESAL: highlighting.
#include <pc/conio.h>

#include "libreria.h"

// Text: the bright bit, on for 1 only. Graphics: the underline, on for any nonzero value.
void Pan_Resalta(octeto Tipo) {
    if (Pan_Mod_) {
        Pan_Resal_ = Tipo;
    } else if (Tipo == 1) {
        highvideo();
    } else {
        lowvideo();
    }
}
