// TRANSMIT, the framed block exchange: a type byte, the data bytes, a sum byte over
// the data (the type byte is not summed). A block of type 0x83 or 0x82 that begins
// with address and length is the monitor's write or read memory command; the board
// answers a read with a block of type 0x82.
#include "orbita.h"
#include "transmit.h"

void senden(contador typ, const octeto* source, uint16_t len) {
    descarta_rs232c();
    envia_monitor((octeto)typ, NULL, 0, source, len, NULL);
}

contador lesen(contador typ, octeto* dest, uint16_t len) {
    octeto suma = 0;
    contador dato;
    uint16_t i;

    dato = recibe_monitor();
    if (dato < 0) return -1;
    if (dato != typ) return -2;
    for (i = 0; i < len; i++) {
        dato = recibe_monitor();
        if (dato < 0) return -3;
        dest[i] = (octeto)dato;
        suma += (octeto)dato;
    }
    dato = recibe_monitor();
    if (dato < 0) return -4;
    if (dato != suma) return -5;
    return 0;
}
