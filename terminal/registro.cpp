// The session's log (--log FILE): what the board showed in the terminal, and a line
// in brackets for each of its requests, between the session's start and end.
#include <errno.h>
#include <stdarg.h>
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

void registro_cierra(void) {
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

void registro_fin_fuente(const char* nombre, contador nivel) {
    char linea[128];

    if (!abierto) return;
    snprintf(linea, sizeof linea, "[fin del fichero fuente %s, nivel %d]", nombre, nivel);
    transcript_note(linea);
}

void registro_vuelta(const char* nombre, contador nivel, unsigned linea) {
    char texto[144];

    if (!abierto) return;
    snprintf(texto, sizeof texto, "[sigue el env\xA1o de %s, nivel %d, tras su l\xA1nea %u]",
             nombre, nivel, linea);
    transcript_note(texto);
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

void registro_nota(const char* linea) {
    if (abierto) transcript_note(linea);
}

void mensaje(const char* formato, ...) {
    char texto[256];
    char linea[260];
    char* p;
    char* fin;
    va_list argumentos;

    va_start(argumentos, formato);
    vsnprintf(texto, sizeof texto, formato, argumentos);
    va_end(argumentos);
    printf("%s", texto);
    if (!abierto) return;
    // Each line of the message a line of its own in brackets, its empty ones left out.
    for (p = texto; *p; p = *fin ? fin + 1 : fin) {
        fin = strchr(p, '\n');
        if (fin == NULL) fin = p + strlen(p);
        if (fin == p) continue;
        snprintf(linea, sizeof linea, "[%.*s]", (int)(fin - p), p);
        transcript_note(linea);
    }
}
