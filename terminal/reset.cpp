// RESET: the warm start of the board through its monitor.
#include <pc/bios.h>
#include <stdio.h>

#include "orbita.h"
#include "transmit.h"

logico placa_responde = FALSO;

void reseteo(void) {
    contador respuesta;
    contador puerto;

    configura_rs232c();
    vacia_rs232c();
    // The attention byte: whatever comes back, or nothing, is fine.
    envia_rs232c(0xFF);
    (void)recibe_monitor();
    // The answer is what comes after the command: what waits now is not.
    vacia_rs232c();
    envia_rs232c(0x87);
    // No answer is a wrong answer.
    respuesta = recibe_monitor();
    placa_responde = (logico)(respuesta == 0x87);
    if (respuesta == 0x87) {
        printf("El Microcontrolador ha sido reinicializado.\n\r");
        estado("la placa ha respondido al reinicio");
        return;
    }
    printf("El Microcontrolador no responde.\n\r");
    estado("la placa no responde al reinicio");
    // Where the program looked: a user on the wrong port sees it, and how to change it.
    puerto = com == 0x3F8 ? 1 : 2;
    printf("COM%d: %s (se elige otro con --com%d DISPOSITIVO o ORBITA_COM%d)\n\r", puerto,
           comdevice(puerto), puerto, puerto);
}
