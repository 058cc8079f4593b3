// The source files' lines, read whole: see lineas.h. A line longer than the buffer
// is sent as the file has it, never cut or stripped in pieces.
#include "lineas.h"

#include <string.h>

#include "despoja.h"
#include "editor.h"
#include "orbita.h"

#define MAX_LINEA 1024  // four times the board's input line

logico despojar = FALSO;

static struct {
    char texto[MAX_LINEA];
    size_t largo, dado;
    logico fin_de_linea;  // the line's LF is still to go
    logico larga;         // a line that did not fit: the rest goes as it is read
    logico fin;           // the file's end was read
} leida[MAX_FUENTES];

logico lineas_en_uso(void) {
    return (logico)(despojar || editando);
}

void lineas_empieza(contador nivel) {
    memset(&leida[nivel], 0, sizeof leida[nivel]);
}

// As the PC's text mode reads: CR dropped, Control-Z the end.
static int lee_texto(FILE* f) {
    int c;

    do {
        c = getc(f);
    } while (c == CR);
    return c == CONTROL_Z ? EOF : c;
}

int lineas_lee(contador nivel, FILE* f, unsigned* linea) {
    char despojada[MAX_LINEA];
    int c;

    if (nivel < 0 || nivel >= MAX_FUENTES) return lee_texto(f);
    for (;;) {
        if (leida[nivel].dado < leida[nivel].largo)
            return (unsigned char)leida[nivel].texto[leida[nivel].dado++];
        if (leida[nivel].fin_de_linea) {
            leida[nivel].fin_de_linea = FALSO;
            return LF;
        }
        if (leida[nivel].fin) return EOF;
        if (leida[nivel].larga) {
            c = lee_texto(f);
            if (c == LF) leida[nivel].larga = FALSO;
            if (c == EOF) leida[nivel].fin = VERDADERO;
            return c;
        }
        leida[nivel].largo = leida[nivel].dado = 0;
        while ((c = lee_texto(f)) != EOF && c != LF && leida[nivel].largo < MAX_LINEA)
            leida[nivel].texto[leida[nivel].largo++] = (char)c;
        if (c != EOF && c != LF) {
            // Full: this line and what follows of it go as they are.
            ungetc(c, f);
            leida[nivel].larga = VERDADERO;
            continue;
        }
        leida[nivel].fin = (logico)(c == EOF);
        leida[nivel].fin_de_linea = (logico)(c == LF);
        if (editando) editor_aprende(leida[nivel].texto, leida[nivel].largo);
        if (!despojar) continue;
        leida[nivel].largo = despoja_linea(leida[nivel].texto, leida[nivel].largo, despojada);
        memcpy(leida[nivel].texto, despojada, leida[nivel].largo);
        if (leida[nivel].largo == 0) {
            // Nothing for the board: no line end either; the next line is the next.
            if (leida[nivel].fin_de_linea) ++*linea;
            leida[nivel].fin_de_linea = FALSO;
        }
    }
}
