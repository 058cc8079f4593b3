// TECPULSA: the next key as one 16-bit code.
#include <pc/conio.h>

#include "libreria.h"

tecla Tec_Ultima_ = 0;

// An ordinary key is its character code; an extended key, which the console delivers
// as 0 and then a second code, is 0x100 plus that code, so it is never 0.
tecla Tec_Pulsada(void) {
    tecla Tecla;
    octeto t = (octeto)getch();
    if (t != 0) {
        Tecla = t;
    } else {
        octeto e = (octeto)getch();
        Tecla = 0x100 + e;
    }
    Tec_Ultima_ = Tecla;
    return Tecla;
}
