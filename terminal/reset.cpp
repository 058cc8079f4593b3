// RESET: the warm start of the board through its monitor.
#include <stdio.h>

#include "orbita.h"
#include "transmit.h"

void reseteo(void) {
    octeto respuesta;

    configura_rs232c();
    vacia_rs232c();
    // The attention byte: whatever comes back, or nothing, is fine.
    envia_rs232c(0xFF);
    recibe_rs232c();
    vacia_rs232c();
    envia_rs232c(0x87);
    // A missing answer (-1) reads as 255: no answer is a wrong answer.
    respuesta = (octeto)recibe_rs232c();
    if (respuesta == 0x87)
        printf("El Microcontrolador ha sido reinicializado.\n\r");
    else
        printf("El Microcontrolador no responde.\n\r");
}
