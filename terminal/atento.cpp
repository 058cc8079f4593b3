// The user's way out while the program waits for the board or sends to it: Control-S,
// looked for in the keyboard buffer and taken out of it, the other keys left where
// they are for the next reader.
#include <pc/conio.h>
#include <pc/dos.h>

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
    if (con_esc && kbtake(TECLA_ESC)) return DETENIDO;
    return 0;
}

// The receive of the serial driver, with the keyboard looked at before it and at every
// wake of its wait: a key wakes the processor as a byte or a tick does.
static contador recibe_mirando(logico con_esc) {
    contador parada = pide_parar(con_esc);

    if (parada) return parada;
    if (!seriell_rx_status()) {
        klick_cnt = CLICKS_ESPERA;
        for (;;) {
            if (klick_cnt < 0) return SIN_RESPUESTA;
            if (seriell_rx_status()) break;
            halt();
            parada = pide_parar(con_esc);
            if (parada) return parada;
        }
    }
    return recibe_rs232c();
}

contador recibe_atento(void) {
    return recibe_mirando(FALSO);
}

contador recibe_atento_esc(void) {
    return recibe_mirando(VERDADERO);
}
