// The program's one way out, and the descriptors it needs before anything is opened.
// What it says goes to standard error after the PC is off: UTF-8.
#include "termina.h"

#include <stdio.h>
#include <stdlib.h>

#include <pc/batch.h>
#include <pc/wiring.h>

#include "lotes.h"
#include "orbita.h"
#include "transmit.h"

static logico incompleta = FALSO;

void sesion_incompleta(void) {
    incompleta = VERDADERO;
}

logico sesion_completa(void) {
    return (logico)!incompleta;
}

void abre_estandar(void) {
    // Nowhere to say it: standard error may be one of them.
    if (wire_standard_streams() != 0) exit(ESTADO_FALLO);
}

// The board's text that standard output could not take is said on standard error:
// the lines are gone, and so is the verdict read from them.
static logico salida_perdida(void) {
    int error = 0;
    unsigned long perdidas = batch_output_lost(&error);

    if (perdidas == 0) return FALSO;
    fprintf(stderr, "orbita: la salida estándar no pudo escribirse: %s; le faltan %lu líneas\n",
            registro_razon(error), perdidas);
    return VERDADERO;
}

void termina_programa(int estado) {
    fflush(stdout);
    termina_rs232c();
    if (por_lotes) {
        batch_end();
        if (salida_perdida() && estado == ESTADO_BIEN) estado = ESTADO_FALLO;
    }
    // The log says its losses itself as the program ends.
    if (registro_perdido() && estado == ESTADO_BIEN) estado = ESTADO_FALLO;
    exit(estado);
}
