// The load read back: after the write memory command, the image is read from the
// board with the read memory command (0x82), block by block, and compared with what
// was sent. Control-S ends it as it ends the load.
#include <stdio.h>

#include "orbita.h"
#include "transmit.h"

#define BLOQUE 0x800  // bytes read back with one command

logico verificar_carga = FALSO;

static octeto leido[BLOQUE];

contador verifica_carga(uint16_t direccion, uint16_t n) {
    octeto orden[4];
    uint16_t hecho = 0;
    uint16_t trozo;
    uint16_t donde;
    uint16_t i;

    while (hecho < n) {
        trozo = (uint16_t)(n - hecho < BLOQUE ? n - hecho : BLOQUE);
        donde = (uint16_t)(direccion + hecho);
        orden[0] = (octeto)(donde >> 8);
        orden[1] = (octeto)donde;
        orden[2] = (octeto)(trozo >> 8);
        orden[3] = (octeto)trozo;
        estado("verificaci\xA2n: %u de %u bytes", (unsigned)hecho, (unsigned)n);
        senden(0x82, orden, sizeof orden);
        // Control-S is looked for at every byte (a whole image takes 34 s to read back).
        if (lesen(0x82, leido, trozo) != 0) {
            printf("ERROR: no pudo leerse la memoria de la placa en %05u - $%04X\n\r",
                   (unsigned)donde, (unsigned)donde);
            return -1;
        }
        for (i = 0; i < trozo; i++) {
            if (leido[i] != buffer[hecho + i]) {
                donde = (uint16_t)(donde + i);
                printf("ERROR: la carga difiere en %05u - $%04X: placa $%02X, fichero $%02X\n\r",
                       (unsigned)donde, (unsigned)donde, (unsigned)leido[i],
                       (unsigned)buffer[hecho + i]);
                return -1;
            }
        }
        hecho = (uint16_t)(hecho + trozo);
    }
    printf("La carga ha sido verificada: %u bytes iguales en la placa.\n\r", (unsigned)n);
    return 0;
}
