// TRANSMIT, the board's own checks: its warm start with both answers tested, and the
// test of its RAM, bank by bank, with the write and read memory commands as framed
// blocks. Each failure is said with a bell.
#include <stdio.h>

#include "orbita.h"
#include "transmit.h"

#define BANCO 0x800  // bytes of a bank
#define CABECERA 4   // address high, address low, length high, length low

static octeto h_soll[CABECERA + BANCO];  // header, then what the bank must hold
static octeto ist[BANCO];                // the bank as read back

// Unlike reseteo: the link is not opened again, the attention byte must be answered,
// and the result says how it went instead of a line.
contador reset(void) {
    contador respuesta = arranque_caliente(VERDADERO);

    if (respuesta == ATENCION_MUDA) {
        puts(
            "\a*** Error: \xAD"
            "El Microcontrolador no responde!");
        return -1;
    }
    if (respuesta != 0x87) {
        puts(
            "\a*** \xAD"
            "Error: No pudo arrancar en caliente!");
        return -1;
    }
    return 0;
}

contador hw_test(void) {
    entpos direccion = 0x8000;
    entpos restantes = 0x8000;
    contador respuesta;
    uint16_t i;

    while (restantes) {
        printf("Probando-RAM: Direcciones $%04lx - $%04lx", (unsigned long)direccion,
               (unsigned long)(direccion + 0x7FF));
        fflush(stdout);

        // (i + 1) mod 256: the 2048 bytes sum to 0, so a bank's sum is its header's.
        for (i = 0; i < BANCO; i++) h_soll[CABECERA + i] = (octeto)(i + 1);
        h_soll[0] = (octeto)(direccion >> 8);
        h_soll[1] = (octeto)direccion;
        h_soll[2] = 0x08;
        h_soll[3] = 0x00;

        senden(0x83, h_soll, CABECERA + BANCO);
        respuesta = recibe_monitor();
        if (respuesta == SIN_RESPUESTA) {
            puts(", Estado: \a*** Error: \xADNinguna respuesta!");
            return -1;
        }
        if (respuesta != 0x83) {
            puts(", Estado: \a*** \xADSe perdieron datos!");
            return -1;
        }

        senden(0x82, h_soll, CABECERA);
        if (lesen(0x82, ist, BANCO) != 0) {
            puts(", Estado: \a*** \xADSe perdieron datos!");
            return -1;
        }
        for (i = 0; i < BANCO; i++) {
            if (ist[i] != h_soll[CABECERA + i]) {
                puts(", Estado: \a*** Error: \xADNo reconoce RAM!");
                return -1;
            }
        }
        puts(", Estado: OK - Banco de memoria correcto");
        direccion += BANCO;
        restantes -= BANCO;
    }
    return 0;
}
