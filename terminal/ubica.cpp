// A located error: its GNU lines for the log and a batch's standard error, and its
// short form for the title and the status row.
#include "ubica.h"

#include <stdio.h>
#include <string.h>

#include "busca.h"
#include "lotes.h"

#define PUNTOS "..."
#define MIN_TEXTO 12  // what is left of the text before the path is shortened

static void linea_gnu(const char* linea) {
    if (por_lotes) printf("%s\n", linea);
    registro_nota(linea);
}

void ubica_error(const fuente* f, const char* texto) {
    char linea[MAX_RUTA + 128];
    const fuente* g;

    snprintf(linea, sizeof linea, "%s:%u: error: %s", f->nombre, f->linea, texto);
    linea_gnu(linea);
    for (g = f - 1; g >= fuentes.FD; g--) {
        snprintf(linea, sizeof linea, "%s:%u: note: incluido desde aqu\xA1", g->nombre, g->linea);
        linea_gnu(linea);
    }
}

void ubica_ruta(char* destino, size_t ancho, const char* ruta, unsigned linea) {
    char numero[16];
    size_t n_ruta = strlen(ruta), puntos = strlen(PUNTOS);
    size_t sitio;

    snprintf(numero, sizeof numero, ":%u", linea);
    sitio = ancho > strlen(numero) ? ancho - strlen(numero) : 0;
    if (n_ruta <= sitio)
        sprintf(destino, "%s%s", ruta, numero);
    else
        sprintf(destino, "%s%s%s", PUNTOS, ruta + n_ruta - (sitio > puntos ? sitio - puntos : 0),
                numero);
}

void ubica_corto(char* destino, size_t ancho, const char* ruta, unsigned linea, const char* texto) {
    char numero[16];
    size_t n_ruta = strlen(ruta), n_texto = strlen(texto), puntos = strlen(PUNTOS);
    size_t sitio, t, r;
    const char* fin_texto = "";
    const char* antes_ruta = "";

    snprintf(numero, sizeof numero, ":%u: ", linea);
    sitio = ancho > strlen(numero) ? ancho - strlen(numero) : 0;
    if (n_ruta + n_texto > sitio) {
        // The text first, down to a few characters, then the path from the left.
        t = sitio > n_ruta ? sitio - n_ruta : 0;
        if (t < MIN_TEXTO) t = n_texto < MIN_TEXTO ? n_texto : MIN_TEXTO;
        if (t < n_texto) {
            n_texto = t > puntos ? t - puntos : 0;
            fin_texto = PUNTOS;
        }
        r = sitio > t ? sitio - t : 0;
        if (r < n_ruta) {
            n_ruta = r > puntos ? r - puntos : 0;
            antes_ruta = PUNTOS;
        }
    }
    // The line number whole, even past `ancho`: the caller's buffer holds the path and
    // the text as given, and the number.
    sprintf(destino, "%s%s%s%.*s%s", antes_ruta, ruta + strlen(ruta) - n_ruta, numero, (int)n_texto,
            texto, fin_texto);
}
