// The user's way out while the program waits for the board or sends to it: Control-S,
// looked for in the keyboard buffer and taken out of it, the other keys left where
// they are for the next reader.
#include <pc/conio.h>
#include <pc/dos.h>

#include "orbita.h"
#include "transmit.h"

logico pide_salir(void) {
    return (logico)(kbtake(CONTROL_S) != 0);
}

// The receive of the serial driver, with the keyboard looked at before it and at every
// wake of its wait: a key wakes the processor as a byte or a tick does.
contador recibe_atento(void) {
    if (pide_salir()) return CORTADO;
    if (!seriell_rx_status()) {
        klick_cnt = CLICKS_ESPERA;
        for (;;) {
            if (klick_cnt < 0) return SIN_RESPUESTA;
            if (seriell_rx_status()) break;
            halt();
            if (pide_salir()) return CORTADO;
        }
    }
    return recibe_rs232c();
}
