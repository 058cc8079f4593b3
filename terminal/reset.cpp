// RESET: the warm start of the board through its monitor.
#include <pc/bios.h>
#include <stdio.h>

#include "orbita.h"
#include "transmit.h"

logico placa_responde = FALSO;

void dice_puerto(void) {
    contador puerto = com == 0x3F8 ? 1 : 2;

    printf("COM%d: %s (se elige otro con --com%d DISPOSITIVO o ORBITA_COM%d)\n\r", puerto,
           comdevice(puerto), puerto, puerto);
}

void reseteo(void) {
    contador respuesta;

    configura_rs232c();
    // Whatever answers the attention byte, or nothing, is fine; no answer to the warm
    // start is a wrong answer.
    respuesta = arranque_caliente(FALSO);
    placa_responde = (logico)(respuesta == 0x87);
    if (respuesta == 0x87) {
        printf("El Microcontrolador ha sido reinicializado.\n\r");
        estado("la placa ha respondido al reinicio");
        return;
    }
    printf("El Microcontrolador no responde.\n\r");
    estado("la placa no responde al reinicio");
    // Where the program looked: a user on the wrong port sees it, and how to change it.
    dice_puerto();
}
