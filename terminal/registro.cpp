// The session's log (--log FILE): what the board showed in the terminal, and a line
// in brackets for each of its requests, between the session's start and end.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <pc/transcript.h>

#include "orbita.h"

static logico abierto = FALSO;

// "[texto 2026-12-24 10:30:00]"
static void con_fecha(const char* texto) {
    char fecha[32];
    char linea[96];
    time_t ahora = time(NULL);
    struct tm* local = localtime(&ahora);

    if (local == NULL || strftime(fecha, sizeof fecha, "%Y-%m-%d %H:%M:%S", local) == 0)
        fecha[0] = '\0';
    snprintf(linea, sizeof linea, "[%s %s]", texto, fecha);
    transcript_note(linea);
}

static void registro_cierra(void) {
    if (!abierto) return;
    con_fecha("fin de la sesi\xA2n,");
    transcript_close();
    abierto = FALSO;
}

int registro_abre(const char* nombre) {
    int error = transcript_open(nombre);

    if (error != 0) {
        // Said on the user's terminal as it is: the PC is not on yet.
        fprintf(stderr, "orbita: no puede abrirse el registro %s: %s\n", nombre, strerror(error));
        return -1;
    }
    abierto = VERDADERO;
    con_fecha("sesi\xA2n de orbita,");
    atexit(registro_cierra);
    return 0;
}

void registro_octeto(octeto c) {
    if (abierto) transcript_byte(c);
}

void registro_fuente(const char* nombre, contador nivel) {
    char linea[128];

    if (!abierto) return;
    snprintf(linea, sizeof linea, "[env\xA1o del fichero fuente %s, nivel %d]", nombre, nivel);
    transcript_note(linea);
}

void registro_imagen(uint16_t longitud, const char* nombre) {
    char linea[192];

    if (!abierto) return;
    snprintf(linea, sizeof linea, "[imagen de %u bytes guardada en %s]", (unsigned)longitud,
             nombre);
    transcript_note(linea);
}

void registro_fin(void) {
    if (abierto) transcript_note("[la placa termina el terminal]");
}
