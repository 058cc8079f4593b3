// The words known for Tab: two lists of names, those of the last WORDS (made anew
// by each) and those defined by the lines sent (kept for the session).
#include "palabras.h"

#include <string.h>

#define MAX_PALABRAS 2048
#define MAX_CANDIDATAS 512

typedef struct {
    char nombre[MAX_PALABRAS][MAX_NOMBRE + 1];
    int cuenta;
} lista_palabras;

static lista_palabras listadas, definidas;

static logico oyendo = FALSO;
// A heard word is not terminated: its length is in largo_actual. With the extra byte an overlong
// word reaches a length above MAX_NOMBRE, so anade refuses it instead of keeping it cut.
static char actual[MAX_NOMBRE + 2];  // the word being heard; one more: too long
static size_t largo_actual = 0;

// Pointers into the two lists, not copies: a new WORDS overwrites the names of listadas, so a
// search's results are to be used before it.
static const char* candidatas[MAX_CANDIDATAS];
static int n_candidatas = 0;

static char mayuscula(char c) {
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Looks at exactly n bytes and at no terminator, so callers compare or check the lengths first.
static logico iguales(const char* a, const char* b, size_t n) {
    size_t i;

    for (i = 0; i < n; i++)
        if (mayuscula(a[i]) != mayuscula(b[i])) return FALSO;
    return VERDADERO;
}

static logico tiene(const lista_palabras* l, const char* nombre, size_t n) {
    int i;

    for (i = 0; i < l->cuenta; i++)
        if (strlen(l->nombre[i]) == n && iguales(l->nombre[i], nombre, n)) return VERDADERO;
    return FALSO;
}

// An empty or overlong name, a full list or a name already there in either letter case changes
// nothing; the first spelling stays.
static void anade(lista_palabras* l, const char* nombre, size_t n) {
    if (n == 0 || n > MAX_NOMBRE || l->cuenta == MAX_PALABRAS || tiene(l, nombre, n)) return;
    memcpy(l->nombre[l->cuenta], nombre, n);
    l->nombre[l->cuenta][n] = '\0';
    l->cuenta++;
}

void palabras_oye_words(void) {
    listadas.cuenta = 0;
    largo_actual = 0;
    oyendo = VERDADERO;
}

void palabras_deja_de_oir(void) {
    oyendo = FALSO;
}

// Bytes arrive one at a time: those above the space build the word, and any other ends it. Two
// separators in a row give length 0, which anade drops.
void palabras_oye(octeto c) {
    if (!oyendo) return;
    if (c > ' ') {
        if (largo_actual < sizeof actual) actual[largo_actual++] = (char)c;
        return;
    }
    // The prompt ends the list: its "ok" is no word of the board.
    if ((c == '\r' || c == '\n') && largo_actual == 2 && iguales(actual, "OK", 2)) {
        oyendo = FALSO;
        return;
    }
    anade(&listadas, actual, largo_actual);
    largo_actual = 0;
}

void palabras_aprende(const char* linea, size_t largo) {
    static const char* const definidoras[] = {":",        "CREATE",    "VARIABLE", "2VARIABLE",
                                              "CONSTANT", "2CONSTANT", "VALUE",    "2VALUE",
                                              "DEFER",    "BUFFER:",   "MARKER",   NULL};
    size_t i = 0, p, n;
    logico nombra = FALSO;
    const char* const* d;

    for (;;) {
        while (i < largo && (octeto)linea[i] <= ' ') i++;
        if (i == largo) return;
        p = i;
        while (i < largo && (octeto)linea[i] > ' ') i++;
        n = i - p;
        // Tested before the comment and the defining words, so the name is taken whatever it is:
        // ": VARIABLE" learns VARIABLE and expects no name after it.
        if (nombra) {
            anade(&definidas, linea + p, n);
            nombra = FALSO;
            continue;
        }
        // A comment is not looked into.
        if (n == 1 && linea[p] == '\\') return;
        for (d = definidoras; *d; d++)
            if (strlen(*d) == n && iguales(*d, linea + p, n)) nombra = VERDADERO;
    }
}

static void candidatas_de(const lista_palabras* l, const char* prefijo, size_t largo) {
    int i, k;

    for (i = 0; i < l->cuenta && n_candidatas < MAX_CANDIDATAS; i++) {
        const char* nombre = l->nombre[i];
        size_t n = strlen(nombre);
        if (n < largo || !iguales(nombre, prefijo, largo)) continue;
        for (k = 0; k < n_candidatas; k++)
            if (strlen(candidatas[k]) == n && iguales(candidatas[k], nombre, n)) break;
        if (k == n_candidatas) candidatas[n_candidatas++] = nombre;
    }
}

// The lines' own definitions go first, so their spelling is the one shown for a name in both
// lists. comun needs room for MAX_NOMBRE + 1 bytes.
int palabras_busca(const char* prefijo, size_t largo, char* comun) {
    size_t n;
    int k;

    n_candidatas = 0;
    candidatas_de(&definidas, prefijo, largo);
    candidatas_de(&listadas, prefijo, largo);
    comun[0] = '\0';
    if (n_candidatas == 0) return 0;
    n = strlen(candidatas[0]);
    // n only shrinks: with DUP first and DUMP next it goes from 3 to 2, and comun becomes "DU",
    // spelled as in the first candidate.
    for (k = 1; k < n_candidatas; k++) {
        size_t i = 0;
        while (i < n && candidatas[k][i] &&
               mayuscula(candidatas[k][i]) == mayuscula(candidatas[0][i]))
            i++;
        n = i;
    }
    memcpy(comun, candidatas[0], n);
    comun[n] = '\0';
    return n_candidatas;
}

const char* palabras_candidata(int k) {
    return k >= 0 && k < n_candidatas ? candidatas[k] : "";
}
