// The user's way out while the program waits for the board or sends to it: Control-S,
// looked for in the keyboard buffer and taken out of it, the other keys left where
// they are for the next reader.
#include <pc/conio.h>

#include "lotes.h"
#include "orbita.h"
#include "transmit.h"

logico pide_salir(void) {
    if (plazo_agotado()) fin_por_plazo();
    return (logico)(kbtake(CONTROL_S) != 0);
}

// Control-S first: it always gets the user out.
contador pide_parar(logico con_esc) {
    if (pide_salir()) return CORTADO;
    if (con_esc && kbtake(TEC_ESC)) return DETENIDO;
    return 0;
}

// What the serial driver's receive looks at before its wait and at every wake of it.
static contador mira_salida(void) {
    return pide_parar(FALSO);
}

static contador mira_salida_esc(void) {
    return pide_parar(VERDADERO);
}

contador recibe_atento(void) {
    return recibe_mirando_rs232c(mira_salida);
}

contador recibe_atento_esc(void) {
    return recibe_mirando_rs232c(mira_salida_esc);
}
