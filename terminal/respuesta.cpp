// The board's answer to a line of a source file, and the errors it reports.
//
// What the board sends after the CR that ends a line is its answer. It ends with the
// prompt (" ok" CR LF unless the command line names another): the line went well. It
// is only line ends (a line inside a definition): no error either. Anything else is
// the board's complaint about that line. When an answer is over is the sender's
// business (fuentes.cpp). No word of the answer is matched, only the prompt: each Forth words its
// errors its own way. Without a prompt nothing can be told apart, and no answer is
// taken for an error.
//
// The ring keeps only the answer's last bytes: enough for the prompt and for the words
// of its last line, which is where a Forth says what went wrong.
#include <stdio.h>
#include <string.h>

#include "orbita.h"
#include "respuesta.h"
#include "busca.h"
#include "ubica.h"

#define COLA 128  // the answer's last bytes kept; a power of two

static char aviso[MAX_AVISO + 1] = " ok\r\n";
static unsigned largo_aviso = 5;

static octeto cola[COLA];
static unsigned tomados = 0;  // bytes of the answer so far
static logico con_texto;      // a byte other than a line end came

logico parar_al_error = FALSO;

// Errors of the transfer that runs, counted from its outermost file.
static unsigned errores = 0;
static char primer_error[MAX_LUGAR];
static char primer_ruta[MAX_RUTA];  // the first error's file, line and words
static unsigned primer_linea = 0;
static char primer_texto[MAX_LUGAR];
static unsigned errores_sesion = 0;  // and of the whole session
static char primer_error_sesion[MAX_LUGAR];

int respuesta_aviso(const char* texto) {
    unsigned n = 0;
    const char* p;

    for (p = texto; *p; p++) {
        char c = *p;
        if (c == '\\') {
            p++;
            switch (*p) {
                case 'r':
                    c = CR;
                    break;
                case 'n':
                    c = LF;
                    break;
                case 't':
                    c = '\t';
                    break;
                case '\\':
                    c = '\\';
                    break;
                case 'x': {
                    unsigned valor = 0;
                    int k;
                    for (k = 0; k < 2; k++) {
                        char d = p[1];
                        if (d >= '0' && d <= '9')
                            valor = valor * 16 + (unsigned)(d - '0');
                        else if (d >= 'a' && d <= 'f')
                            valor = valor * 16 + (unsigned)(d - 'a' + 10);
                        else if (d >= 'A' && d <= 'F')
                            valor = valor * 16 + (unsigned)(d - 'A' + 10);
                        else
                            return -1;
                        p++;
                    }
                    if (valor == 0) return -1;  // a NUL ends nothing the board says
                    c = (char)valor;
                    break;
                }
                default:
                    return -1;
            }
        }
        if (n == MAX_AVISO) return -1;
        aviso[n++] = c;
    }
    aviso[n] = '\0';
    largo_aviso = n;
    return 0;
}

void respuesta_empieza(void) {
    tomados = 0;
    con_texto = FALSO;
}

void respuesta_octeto(octeto c) {
    cola[tomados % COLA] = c;
    tomados++;
    if (c != CR && c != LF) con_texto = VERDADERO;
}

logico respuesta_tiene_aviso(void) {
    return (logico)(largo_aviso != 0);
}

logico respuesta_con_texto(void) {
    return con_texto;
}

logico respuesta_con_aviso(void) {
    unsigned i;

    if (largo_aviso == 0 || tomados < largo_aviso) return FALSO;
    for (i = 0; i < largo_aviso; i++)
        if (cola[(tomados - largo_aviso + i) % COLA] != (octeto)aviso[i]) return FALSO;
    return VERDADERO;
}

logico respuesta_es_error(void) {
    return (logico)(largo_aviso != 0 && con_texto && !respuesta_con_aviso());
}

// The words of the answer's last line that holds any, blanks and control codes at its
// ends left out, those inside it made blanks.
static void palabras(char* texto, size_t tam) {
    unsigned primero = tomados > COLA ? tomados - COLA : 0;
    unsigned fin = tomados;
    unsigned inicio;
    size_t n = 0;

    while (fin > primero && cola[(fin - 1) % COLA] <= ' ') fin--;
    inicio = fin;
    while (inicio > primero && cola[(inicio - 1) % COLA] != CR && cola[(inicio - 1) % COLA] != LF)
        inicio--;
    while (inicio < fin && cola[inicio % COLA] <= ' ') inicio++;
    for (; inicio < fin && n + 1 < tam; inicio++) {
        octeto c = cola[inicio % COLA];
        texto[n++] = (char)(c < ' ' ? ' ' : c);
    }
    texto[n] = '\0';
}

void errores_empieza(void) {
    errores = 0;
    primer_error[0] = '\0';
    primer_ruta[0] = '\0';
    primer_texto[0] = '\0';
    primer_linea = 0;
}

void errores_primero_corto(char* destino, size_t ancho) {
    ubica_corto(destino, ancho, primer_ruta, primer_linea, primer_texto);
}

unsigned errores_cuenta(void) {
    return errores;
}

const char* errores_primero(void) {
    return primer_error;
}

unsigned errores_de_sesion(void) {
    return errores_sesion;
}

const char* primer_error_de_sesion(void) {
    return primer_error_sesion;
}

// One more error of the transfer and of the session at f's line, located by `lugar`
// (the first of each kept), said in the log by `dicho` when there is one, on the
// status row and the title as "FILE:LINE: en_estado", and in the GNU form with
// `palabras` as its text.
static void cuenta_error(const fuente* f, const char* lugar, const char* dicho,
                         const char* en_estado, const char* texto) {
    char nota[MAX_LUGAR + 32];
    char corto[ANCHO_ESTADO + 24];

    if (errores++ == 0) {
        snprintf(primer_error, sizeof primer_error, "%s", lugar);
        snprintf(primer_ruta, sizeof primer_ruta, "%s", f->nombre);
        snprintf(primer_texto, sizeof primer_texto, "%s", en_estado);
        primer_linea = f->linea;
    }
    if (errores_sesion++ == 0)
        snprintf(primer_error_sesion, sizeof primer_error_sesion, "%s", lugar);
    ubica_corto(corto, ANCHO_ESTADO, f->nombre, f->linea, en_estado);
    estado("%s", corto);
    if (dicho != NULL) {
        snprintf(nota, sizeof nota, "[%s]", dicho);
        registro_nota(nota);
    }
    ubica_error(f, texto);
}

static contador nivel_de(const fuente* f) {
    return (contador)(f - fuentes.FD + 1);
}

void error_de_la_placa(const fuente* f) {
    char lugar[MAX_LUGAR];
    char dicho[MAX_LUGAR + 24];
    char dichas[64];
    char en_estado[96];

    palabras(dichas, sizeof dichas);
    snprintf(lugar, sizeof lugar, "%s, l\xA1nea %u, nivel %d: %s", f->nombre, f->linea, nivel_de(f),
             dichas);
    snprintf(dicho, sizeof dicho, "error de la placa en %s", lugar);
    snprintf(en_estado, sizeof en_estado, "error de la placa: %s", dichas);
    cuenta_error(f, lugar, dicho, en_estado, dichas);
}

void eco_distinto(const fuente* f) {
    char dicho[MAX_LUGAR];

    snprintf(dicho, sizeof dicho, "eco distinto en %s, l\xA1nea %u", f->nombre, f->linea);
    cuenta_error(f, dicho, dicho, "eco distinto", "eco distinto");
}

void fichero_no_enviado(const fuente* f, const char* texto) {
    char lugar[MAX_LUGAR];

    snprintf(lugar, sizeof lugar, "%s, l\xA1nea %u, nivel %d: %s", f->nombre, f->linea, nivel_de(f),
             texto);
    cuenta_error(f, lugar, NULL, texto, texto);
}

// Said on the screen and in the log when a transfer with errors ends or stops.
void errores_resumen(void) {
    char texto[MAX_LUGAR + 64];
    char nota[MAX_LUGAR + 68];

    if (errores == 0) return;
    if (errores == 1)
        snprintf(texto, sizeof texto,
                 "La placa se\xA4"
                 "al\xA2 un error: %s",
                 primer_error);
    else
        snprintf(texto, sizeof texto,
                 "La placa se\xA4"
                 "al\xA2 errores en %u l\xA1neas; la primera: %s",
                 errores, primer_error);
    printf("\n%s\n", texto);
    snprintf(nota, sizeof nota, "[%s]", texto);
    registro_nota(nota);
}
