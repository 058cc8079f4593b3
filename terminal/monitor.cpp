// MONITOR: the board monitor's protocol on the line, written once. A command goes out
// byte by byte, its sum last; its answer is what the board sends after that last
// byte, read with the receive time-out. Control-S typed meanwhile ends the program
// from any of these waits; a line that stops taking bytes is the PC's to say. The
// reset, the loads, the start, the block exchange and the read back all go through
// here.
#include <stdio.h>
#include <stdlib.h>

#include "orbita.h"
#include "transmit.h"

void abandona_monitor(void) {
    printf("\n\rOperaci\xA2n interrumpida con CONTROL S.\n\r");
    termina_rs232c();
    exit(1);
}

contador mira_monitor(void) {
    if (pide_salir()) abandona_monitor();
    return 0;
}

contador recibe_monitor(void) {
    return recibe_mirando_rs232c(mira_monitor);
}

void envia_monitor(octeto orden, const octeto* cabecera, uint16_t n_cabecera, const octeto* datos,
                   uint16_t n, void (*avance)(uint16_t hecho, uint16_t n)) {
    octeto suma = 0;
    uint16_t i;

    envia_dato_rs232c(orden);
    for (i = 0; i < n_cabecera; i++) {
        if (pide_salir()) abandona_monitor();
        envia_dato_rs232c(cabecera[i]);
        suma += cabecera[i];
    }
    // 34 s at 9600 baud for a full image: Control-S is looked for at every byte.
    for (i = 0; i < n; i++) {
        if (pide_salir()) abandona_monitor();
        if (avance != NULL) avance(i, n);
        envia_dato_rs232c(datos[i]);
        suma += datos[i];
    }
    // The answer is what comes after the last byte: what waits now (noise, a banner,
    // the end of an earlier program's output) is not.
    vacia_rs232c();
    envia_dato_rs232c(suma);
}

contador arranque_caliente(logico atencion_obligada) {
    contador atencion;

    vacia_rs232c();
    envia_dato_rs232c(0xFF);
    atencion = recibe_monitor();
    if (atencion_obligada && atencion == SIN_RESPUESTA) return ATENCION_MUDA;
    // The answer is what comes after the command: what waits now is not.
    vacia_rs232c();
    envia_dato_rs232c(0x87);
    return recibe_monitor();
}
