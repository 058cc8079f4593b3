// --strip: the comments, the indentation and the trailing blanks of a line of Forth
// source left out, as the board's own parsing reads them. A word is what lies
// between blanks (any byte up to the space). `\` as a word ends the line; `(` as a
// word runs to the next `)` or the line's end, on the board as here (a comment does
// not go on to the next line). The blanks between the words that stay are kept as
// they are: code that parses its own line (WORD, PARSE) reads them.
//
// What is never touched: the text of a string word, up to its closing quote (or `)`
// for `.(`), `\"` inside `S\"` not closing it; a word that a word before it takes as
// a name (`CHAR (`, `' \`, `: (`, ...); the rest of a line after WORD or PARSE, which
// parse it with a delimiter of their own; and a whole line that names SOURCE or >IN,
// which look at the line's text itself.
#include "despoja.h"

#include <string.h>

#include "libreria.h"

static logico blanco(char c) {
    return (logico)((unsigned char)c <= ' ');
}

// The word p[0..n) is `nombre`, case ignored (the board's names are).
static logico es(const char* p, size_t n, const char* nombre) {
    size_t i;

    if (strlen(nombre) != n) return FALSO;
    for (i = 0; i < n; i++) {
        char c = p[i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if (c != nombre[i]) return FALSO;
    }
    return VERDADERO;
}

static logico en(const char* p, size_t n, const char* const* nombres) {
    for (; *nombres; nombres++)
        if (es(p, n, *nombres)) return VERDADERO;
    return FALSO;
}

// Words followed by text of their own, up to the closing character.
static const char* const cadenas[] = {".\"", "S\"", "S\\\"", "C\"", "ABORT\"", ".(", NULL};
// Words that take the next word as a name, whatever it is.
static const char* const nombradoras[] = {
    "CHAR",       "[CHAR]",   "'",         "[']",       "POSTPONE",  "[COMPILE]", ":",
    "CREATE",     "VARIABLE", "2VARIABLE", "CONSTANT",  "2CONSTANT", "VALUE",     "2VALUE",
    "TO",         "IS",       "DEFER",     "ACTION-OF", "BUFFER:",   "MARKER",    "FORGET",
    "PARSE-NAME", "INCLUDE",  "REQUIRE",   NULL};
static const char* const analizadoras[] = {"WORD", "PARSE", NULL};
static const char* const miradoras[] = {"SOURCE", ">IN", NULL};

size_t despoja_linea(const char* linea, size_t largo, char* salida) {
    size_t i = 0, o = 0;
    size_t blancos;         // where the blanks before the word begin
    logico nombre = FALSO;  // the word before takes this one as a name
    logico tras_comentario = FALSO;

    for (;;) {
        size_t p, n;
        blancos = i;
        while (i < largo && blanco(linea[i])) i++;
        if (i == largo) break;
        p = i;
        while (i < largo && !blanco(linea[i])) i++;
        n = i - p;
        if (!nombre && es(linea + p, n, "\\")) break;
        if (!nombre && es(linea + p, n, "(")) {
            // The delimiter after the word, then up to the `)`, which goes too.
            if (i < largo) i++;
            while (i < largo && linea[i] != ')') i++;
            if (i < largo) i++;
            tras_comentario = VERDADERO;
            continue;
        }
        if (!nombre && en(linea + p, n, miradoras)) {
            memcpy(salida, linea, largo);
            return largo;
        }
        // The word, after the blanks before it (none at the line's start; one where
        // a comment stood right against the word).
        if (o > 0) {
            if (p > blancos) {
                memcpy(salida + o, linea + blancos, p - blancos);
                o += p - blancos;
            } else if (tras_comentario) {
                salida[o++] = ' ';
            }
        }
        tras_comentario = FALSO;
        memcpy(salida + o, linea + p, n);
        o += n;
        if (nombre) {
            nombre = FALSO;
            continue;
        }
        if (en(linea + p, n, analizadoras)) {
            memcpy(salida + o, linea + i, largo - i);
            return o + largo - i;
        }
        if (en(linea + p, n, nombradoras)) {
            nombre = VERDADERO;
            continue;
        }
        if (en(linea + p, n, cadenas)) {
            char cierre = linea[p + n - 1] == '(' ? ')' : '"';
            logico escapes = es(linea + p, n, "S\\\"");
            size_t desde = i;
            if (i < largo) i++;  // the one delimiter after the word
            while (i < largo && linea[i] != cierre) {
                if (escapes && linea[i] == '\\' && i + 1 < largo) i++;
                i++;
            }
            if (i < largo) i++;  // the closing character
            memcpy(salida + o, linea + desde, i - desde);
            o += i - desde;
        }
    }
    return o;
}
