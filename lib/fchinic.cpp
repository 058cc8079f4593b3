// FCHINIC: the critical-error handler. A device error during a file operation makes
// that operation fail with the code "file not found", without asking the user.
#include <pc/dos.h>

#include "libreria.h"

octeto InstaladoManejadorDeInterrupcion = 0;

int Fch_ManejadorInterrupciones(int errval, int ax, int bp, int si) {
    (void)errval;
    (void)ax;
    (void)bp;
    (void)si;
    hardretn(2);
    return _HARDERR_FAIL;
}

void Fch_Inicia(void) {
    if (InstaladoManejadorDeInterrupcion == 0) {
        InstaladoManejadorDeInterrupcion = 1;
        harderr(Fch_ManejadorInterrupciones);
    }
}
