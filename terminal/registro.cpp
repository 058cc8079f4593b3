// The session's log (--log FILE): what the board showed in the terminal, each line
// as the screen had it, and a line in brackets for each of its requests and each
// message of the program about them, between the session's start and end. The log's
// lines are code page 437, as the screen's; what the user's terminal is told of the
// log, before the PC is on and after it is off, is UTF-8.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <pc/transcript.h>

#include "orbita.h"

static logico abierto = FALSO;
static const char* nombre_registro = "";
static logico fallo_dicho = FALSO;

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

const char* registro_razon(int error) {
    switch (error) {
        case ENOSPC:
            return "no queda sitio en el disco";
        case EDQUOT:
            return "se ha agotado la cuota del disco";
        case EAGAIN:
            return "quien lo lee no da abasto";
        case EPIPE:
            return "ya nadie lo lee";
        case EIO:
            return "error de entrada/salida";
        default:
            return strerror(error);
    }
}

// A log that cannot be written is said once on the status row, when the PC is on.
static void dice_si_falla(void) {
    if (fallo_dicho || transcript_error() == 0) return;
    fallo_dicho = VERDADERO;
    estado("no se escribe el registro %s: %s", nombre_registro, registro_razon(transcript_error()));
}

// A line of its own in the log.
static void nota(const char* linea) {
    transcript_note(linea);
    dice_si_falla();
}

// A log that could not be written is said on the user's terminal at the end, after
// the PC is off (UTF-8).
void registro_cierra(void) {
    if (!abierto) return;
    con_fecha("fin de la sesi\xA2n,");
    transcript_close();
    abierto = FALSO;
    if (transcript_error() != 0)
        fprintf(stderr, "orbita: el registro %s no pudo escribirse: %s; le faltan %lu líneas\n",
                nombre_registro, registro_razon(transcript_error()), transcript_lost());
}

// A name of this folder that ends in .bin (any case): a binary of it, or one once the
// log has made it.
static logico nombre_de_binario(const char* nombre) {
    size_t largo = strlen(nombre);

    return (logico)(strchr(nombre, '/') == NULL && largo > 4 &&
                    strcasecmp(nombre + largo - 4, ".bin") == 0);
}

// The log would be loaded into the board, or grow with what it loads.
static void rehusa_binario(const char* nombre) {
    fprintf(stderr,
            "orbita: el registro %s es un fichero binario de esta carpeta (eforth.bin o una "
            "aplicación): no se escribe en él\n",
            nombre);
}

void registro_opciones(logico con_tiempo, logico con_hex) {
    transcript_stamps(con_tiempo);
    transcript_hex(con_hex);
}

int registro_abre(const char* nombre) {
    int error;

    // Said on the user's terminal as it is: the PC is not on yet. A name of a binary is
    // refused before it is opened, which would make the file.
    if (nombre_de_binario(nombre)) {
        rehusa_binario(nombre);
        return -1;
    }
    error = transcript_open(nombre);
    if (error == ENXIO) {
        fprintf(stderr, "orbita: no puede abrirse el registro %s: es una FIFO que nadie lee\n",
                nombre);
        return -1;
    }
    if (error != 0) {
        fprintf(stderr, "orbita: no puede abrirse el registro %s: %s\n", nombre, strerror(error));
        return -1;
    }
    if (transcript_among("*.bin")) {
        transcript_close();
        rehusa_binario(nombre);
        return -1;
    }
    abierto = VERDADERO;
    nombre_registro = nombre;
    con_fecha("sesi\xA2n de orbita,");
    atexit(registro_cierra);
    return 0;
}

logico registro_perdido(void) {
    return (logico)(abierto && transcript_error() != 0);
}

logico registro_es(FILE* f) {
    return (logico)(abierto && transcript_is(f));
}

void registro_octeto(octeto c) {
    if (!abierto) return;
    transcript_byte(c);
    dice_si_falla();
}

void registro_fuente(const char* nombre, contador nivel) {
    char linea[MAX_RUTA + 64];

    if (!abierto) return;
    snprintf(linea, sizeof linea, "[env\xA1o del fichero fuente %s, nivel %d]", nombre, nivel);
    nota(linea);
}

void registro_fin_fuente(const char* nombre, contador nivel) {
    char linea[MAX_RUTA + 64];

    if (!abierto) return;
    snprintf(linea, sizeof linea, "[fin del fichero fuente %s, nivel %d]", nombre, nivel);
    nota(linea);
}

void registro_vuelta(const char* nombre, contador nivel, unsigned linea) {
    char texto[MAX_RUTA + 80];

    if (!abierto) return;
    snprintf(texto, sizeof texto, "[sigue el env\xA1o de %s, nivel %d, tras su l\xA1nea %u]",
             nombre, nivel, linea);
    nota(texto);
}

void registro_imagen(uint16_t longitud, const char* nombre) {
    char linea[192];

    if (!abierto) return;
    snprintf(linea, sizeof linea, "[imagen de %u bytes guardada en %s]", (unsigned)longitud,
             nombre);
    nota(linea);
}

void registro_fin(void) {
    if (abierto) nota("[la placa termina el terminal]");
}

void registro_nota(const char* linea) {
    if (abierto) nota(linea);
}

void mensaje(const char* formato, ...) {
    char texto[2 * MAX_RUTA];  // a message may name two paths
    char linea[2 * MAX_RUTA + 4];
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
        nota(linea);
    }
}
