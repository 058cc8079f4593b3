// TRANSMIT, the framed block exchange: a type byte, the data bytes, a sum byte over
// the data (the type byte is not summed). A block of type 0x83 or 0x82 that begins
// with address and length is the monitor's write or read memory command; the board
// answers a read with a block of type 0x82.
#include <pc/dos.h>

#include "transmit.h"

static void espera_transmisor(void) {
    while ((inportb(com + 5) & 0x20) == 0) {
    }
}

void senden(contador typ, const octeto* source, uint16_t len) {
    octeto suma = 0;
    uint16_t i;

    disable();
    ser_rinx = ser_routx;  // the ring is empty now
    enable();
    for (i = 0; i < 4; i++) (void)inportb(com);

    espera_transmisor();
    outportb(com, (octeto)typ);
    for (i = 0; i < len; i++) {
        espera_transmisor();
        outportb(com, source[i]);
        suma += source[i];
    }
    espera_transmisor();
    outportb(com, suma);
}

contador lesen_mirando(contador typ, octeto* dest, uint16_t len, contador (*mira)(void)) {
    octeto suma = 0;
    contador dato;
    uint16_t i;

    dato = recibe_mirando_rs232c(mira);
    if (dato < 0) return -1;
    if (dato != typ) return -2;
    for (i = 0; i < len; i++) {
        dato = recibe_mirando_rs232c(mira);
        if (dato < 0) return -3;
        dest[i] = (octeto)dato;
        suma += (octeto)dato;
    }
    dato = recibe_mirando_rs232c(mira);
    if (dato < 0) return -4;
    if (dato != suma) return -5;
    return 0;
}

contador lesen(contador typ, octeto* dest, uint16_t len) {
    return lesen_mirando(typ, dest, len, NULL);
}
