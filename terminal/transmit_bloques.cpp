// TRANSMIT, the framed block exchange: a type byte, the data bytes, a sum byte over
// the data (the type byte is not summed). A block of type 0x83 or 0x82 that begins
// with address and length is the monitor's write or read memory command; the board
// answers a read with a block of type 0x82. On top of it: the board's warm start
// with both answers tested, and the test of the board's RAM, bank by bank.
#include <pc/dos.h>
#include <stdio.h>

#include "transmit.h"

#define BANCO 0x800  // bytes of a bank
#define CABECERA 4   // address high, address low, length high, length low

static octeto h_soll[CABECERA + BANCO];  // header, then what the bank must hold
static octeto ist[BANCO];                // the bank as read back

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

contador lesen(contador typ, octeto* dest, uint16_t len) {
    octeto suma = 0;
    contador dato;
    uint16_t i;

    dato = recibe_rs232c();
    if (dato == -1) return -1;
    if (dato != typ) return -2;
    for (i = 0; i < len; i++) {
        dato = recibe_rs232c();
        if (dato == -1) return -3;
        dest[i] = (octeto)dato;
        suma += (octeto)dato;
    }
    dato = recibe_rs232c();
    if (dato == -1) return -4;
    if (dato != suma) return -5;
    return 0;
}

contador reset(void) {
    vacia_rs232c();
    envia_rs232c(0xFF);
    if (recibe_rs232c() == -1) {
        puts(
            "\a*** Error: \xAD"
            "El Microcontrolador no responde!");
        return -1;
    }
    vacia_rs232c();
    envia_rs232c(0x87);
    if (recibe_rs232c() != 0x87) {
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

        for (i = 0; i < BANCO; i++) h_soll[CABECERA + i] = (octeto)(i + 1);
        h_soll[0] = (octeto)(direccion >> 8);
        h_soll[1] = (octeto)direccion;
        h_soll[2] = 0x08;
        h_soll[3] = 0x00;

        senden(0x83, h_soll, CABECERA + BANCO);
        respuesta = recibe_rs232c();
        if (respuesta == -1) {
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
