// The history of the typed lines: a ring of the last MAX_HISTORIA.
#include "historia.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <pc/history.h>

#include "orbita.h"

// The file is made anew, its last MAX_HISTORIA lines only, once it holds this many.
#define LINEAS_REHACE (2 * MAX_HISTORIA)

static char lineas[MAX_HISTORIA][MAX_EDITA + 1];
static contador primera = 0, cuenta = 0;
static long en_fichero = 0;  // the lines the file held when it was read
static logico sin_fichero = FALSO;

// Why the history file cannot be read or written, in words.
static const char* por_que(int error) {
    switch (error) {
        case ELOOP:
            return "es un enlace simb\xA2lico";
        case EINVAL:
            return "no es un fichero normal";
        case EACCES:
            return "no hay permiso";
        case ENOSPC:
            return "no queda sitio en el disco";
        case ENOENT:
            return "no hay carpeta personal (HOME)";
        default:
            return strerror(error);
    }
}

static void deja_el_fichero(int error) {
    sin_fichero = VERDADERO;
    mensaje("\nLa historia de l\xA1neas no se guarda en %s: %s\n", history_name(), por_que(error));
}

// A line kept in memory, unless it is blank, cannot be one or repeats the last one.
static logico guarda(const char* linea) {
    size_t n = strlen(linea), i;

    logico blancos = VERDADERO;

    if (n == 0 || n > MAX_EDITA) return FALSO;
    for (i = 0; i < n; i++) {
        if ((octeto)linea[i] < ' ') return FALSO;
        if (linea[i] != ' ') blancos = FALSO;
    }
    if (blancos) return FALSO;
    if (cuenta > 0 && strcmp(historia_linea((contador)(cuenta - 1)), linea) == 0) return FALSO;
    if (cuenta < MAX_HISTORIA) {
        strcpy(lineas[(primera + cuenta) % MAX_HISTORIA], linea);
        cuenta++;
    } else {
        strcpy(lineas[primera], linea);
        primera = (contador)((primera + 1) % MAX_HISTORIA);
    }
    return VERDADERO;
}

static void de_fichero(const char* linea) {
    en_fichero++;
    guarda(linea);
}

void historia_carga(void) {
    int error;
    const char* kept[MAX_HISTORIA];
    contador i;

    primera = cuenta = 0;
    en_fichero = 0;
    sin_fichero = FALSO;
    error = history_load(de_fichero);
    if (error != 0) {
        deja_el_fichero(error);
        return;
    }
    if (en_fichero < LINEAS_REHACE) return;
    for (i = 0; i < cuenta; i++) kept[i] = historia_linea(i);
    error = history_keep(kept, cuenta);
    if (error != 0) deja_el_fichero(error);
}

void historia_anade(const char* linea) {
    int error;

    if (!guarda(linea) || sin_fichero) return;
    error = history_add(linea);
    if (error != 0) deja_el_fichero(error);
}

contador historia_cuenta(void) {
    return cuenta;
}

const char* historia_linea(contador i) {
    return lineas[(primera + i) % MAX_HISTORIA];
}
