// The source files the board asks for while the terminal runs (ESC 2, the name's
// length, the name; ESC 5 for REQUIRE's "unless it was sent"): each is found as
// busca.h says and sent as one leading CR and its
// text, every line end as one CR, each byte after the echo of the one before and
// each line after the board's answer to the line before. A file may ask for another,
// up to MAX_FUENTES open at once.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <pc/bios.h>
#include <pc/dos.h>

#include "lineas.h"
#include "busca.h"
#include "orbita.h"
#include "respuesta.h"
#include "terminal.h"
#include "termina.h"
#include "transmit.h"
#include "ubica.h"

pila_fuentes fuentes;
char buf_load_file[80];

// How long a line's answer, or an echo, may keep the board silent before the file is
// given up: --line-timeout, 3 s by default, in ticks (18.2 a second). An echo is
// awaited one receive time-out at a time (11 ticks): the file is given up after as
// many of them in a row as make that time. Any byte from the board starts the count
// again. A late echo is taken as the echo of the byte sent after it: nothing the
// board sent is lost from the screen, and the line is said to be out of step.
#define TICS_POR_SEGUNDO 18.2
#define TICS_RECEPCION (CLICKS_ESPERA + 1)
static long tics_de_linea = 55;

// The silences that end a line's answer, in ticks: TICS_PAUSA (the second tick after
// the board's last byte, 0.055 to 0.11 s) after line ends alone, and after anything
// from a board without a prompt; TICS_TEXTO (the 20th, 1.04 to 1.10 s) after text
// that does not end in the prompt: a board may work for a second inside an answer
// that then ends in its prompt, and one that stops without it complains.
#define TICS_PAUSA 2
#define TICS_TEXTO 20

// After the prompt the board may still be sending (its output held the prompt's text):
// the answer ends once nothing follows for 2 ms, two bytes' time at 9600 baud (a
// board that sends on does so within one). Every silence ends with the same look, so
// that bytes already in the device (the ticks of a stop under job control all come at
// once when the program goes on) are taken before the silence is believed. It is paid
// once a line: 2 ms against the 60 a line of 26 characters takes there and back.
#define MS_TRAS_SILENCIO 2

static contador sin_eco = 0;  // receive time-outs in a row
// The line last sent, when it was answered by nothing in the line's time; 0 once any
// byte came.
static unsigned linea_sin_respuesta = 0;

// Bytes of a source file sent whose echo was not read yet: at most ventana_eco, 1
// unless the command line lets a board that buffers what it receives take more.
contador ventana_eco = 1;
// Those bytes, in the order sent: the window is at most 255, so the ring's indices,
// a byte each, never meet but when it is empty.
static octeto sin_eco_aun[256];
static octeto entrada = 0, salida = 0;
// An echo of the line came other than the byte sent, or not at all: the board lost or
// changed a byte, or took more ahead than it buffers. What comes after the line's CR
// cannot be told from echoes still on their way: the line is said and counted as out
// of step, and its answer is not judged.
static logico desfase = FALSO;

// Esc was typed: the line being sent is finished and answered, and nothing goes after it.
static logico esc_pedido = FALSO;

int plazo_de_linea(const char* texto) {
    char* fin;
    double s = strtod(texto, &fin);

    if (fin == texto || *fin != '\0' || !(s >= 1) || s > 86400) return -1;
    tics_de_linea = (long)(s * TICS_POR_SEGUNDO + 0.5);
    return 0;
}

static contador debidos(void) {
    return (octeto)(entrada - salida);
}

// The nesting level of a file of the chain, 1 for the one the board asked for first.
static contador nivel_de(const fuente* f) {
    return (contador)(f - fuentes.FD + 1);
}

// The file is still open: nothing the board asked meanwhile closed the chain under it.
static logico abierta(const fuente* f) {
    return (logico)(nivel_de(f) <= fuentes.INPUT_SOURCE);
}

void cierra_fuentes(void) {
    while (fuentes.INPUT_SOURCE != 0) {
        fuentes.INPUT_SOURCE--;
        fclose(fuentes.FD[fuentes.INPUT_SOURCE].fichero);
    }
}

// The next character of a source file as the PC's text mode reads it: CR bytes are
// dropped and Control-Z ends the file. A reading error ends it too.
static int lee_fuente(FILE* f) {
    int c;

    do {
        c = getc(f);
    } while (c == CR);
    if (c == CONTROL_Z) return EOF;
    return c;
}

// A source file given up (motivo: SIN_RESPUESTA, the board stopped answering) or
// stopped with Control-S (CORTADO): the file, its line and the nesting depth; every
// file of the chain closed. Control-S ends the terminal too.
static void fuente_detenida(contador motivo, const fuente* f) {
    const char* nombre = f->nombre;
    unsigned linea = f->linea;
    contador nivel = nivel_de(f);

    if (motivo == CORTADO) {
        mensaje("\nEnv\xA1o de %s interrumpido con CONTROL S en su l\xA1nea %u (nivel %d)\n",
                nombre, linea, nivel);
        sale_el_usuario();
    } else {
        mensaje("\nLa placa no contesta: se deja de enviar %s en su l\xA1nea %u (nivel %d)\n",
                nombre, linea, nivel);
        sesion_incompleta();
        cierra_fuentes();
    }
}

// Esc typed: stopped after the line just answered, or before the file's first line
// (antes) when Esc came while the board answered the leading CR.
static void detenido_con_esc(const fuente* f, logico antes) {
    if (antes)
        mensaje("\nEnv\xA1o de %s detenido con ESC antes de su l\xA1nea 1 (nivel %d)\n", f->nombre,
                nivel_de(f));
    else
        mensaje(
            "\nEnv\xA1o de %s detenido con ESC tras su l\xA1nea %u (nivel %d), enviada entera\n",
            f->nombre, f->linea, nivel_de(f));
    esc_pedido = FALSO;
    cierra_fuentes();
}

// "enviando FILE:LINE (nivel N)", and the errors so far: the path is shortened from
// the left to fit the status row, the line number never.
static void estado_envio(const fuente* f) {
    unsigned n = errores_cuenta();
    char resto[64];
    char lugar[ANCHO_ESTADO + 24];
    size_t ancho;

    if (n == 0)
        snprintf(resto, sizeof resto, " (nivel %d)", nivel_de(f));
    else
        snprintf(resto, sizeof resto, " (nivel %d); %u error%s de la placa", nivel_de(f), n,
                 n == 1 ? "" : "es");
    ancho = ANCHO_ESTADO - strlen("enviando ") - strlen(resto);
    ubica_ruta(lugar, ancho, f->nombre, f->linea);
    estado("enviando %s%s", lugar, resto);
}

// A receive time-out while a file is sent: VERDADERO while the board has not been
// silent for the line's time in a row; else the file is given up.
static logico otra_espera(const fuente* f) {
    if ((long)++sin_eco * TICS_RECEPCION < tics_de_linea) return VERDADERO;
    fuente_detenida(SIN_RESPUESTA, f);
    return FALSO;
}

static void nota_esc(const fuente* f) {
    if (!esc_pedido)
        estado("ESC: el env\xA1o se detiene al acabar la l\xA1nea %u de %s", f->linea, f->nombre);
    esc_pedido = VERDADERO;
}

// The echo of a byte sent, or whatever the board says in its place (a request is
// served at once). FALSO: the transfer stops here, given up, stopped, or closed by
// what the board asked meanwhile.
static logico toma_eco(const fuente* f) {
    contador dato;
    octeto enviado = sin_eco_aun[salida++];

    // Esc lets the line go on to its end; a receive time-out is believed after the last
    // look.
    for (;;) {
        dato = recibe_atento_esc();
        if (dato == DETENIDO) {
            nota_esc(f);
            continue;
        }
        if (dato != SIN_RESPUESTA) break;
        delay(MS_TRAS_SILENCIO);
        if (!seriell_rx_status()) break;
    }

    if (dato >= 0) {
        sin_eco = 0;
        linea_sin_respuesta = 0;
        if ((octeto)dato != enviado) desfase = VERDADERO;
        atiende_octeto((octeto)dato);
        return abierta(f);
    }
    desfase = VERDADERO;
    if (dato == SIN_RESPUESTA) return otra_espera(f);
    fuente_detenida(dato, f);
    return FALSO;
}

// The answer just taken: an error of the board is located, and so is a line out of
// step; with --stop-on-error nothing more is sent after either (FALSO).
static logico juzga_respuesta(const fuente* f, logico primera, logico en_paso) {
    if (primera) return VERDADERO;
    if (!en_paso)
        eco_distinto(f);
    else if (respuesta_es_error())
        error_de_la_placa(f);
    else
        return VERDADERO;
    if (!parar_al_error) return VERDADERO;
    mensaje("\nEnv\xA1o de %s detenido tras el error (--stop-on-error)\n", fuentes.FD[0].nombre);
    cierra_fuentes();
    return FALSO;
}

// The board's next byte while it is silent: 0 once one waits in the ring, SIN_RESPUESTA
// after `tics` ticks without one (and the last look), CORTADO for Control-S. Esc is
// noted and the wait goes on. The keys are looked at at every wake: a board that never
// falls silent still lets the user out.
static contador espera_octeto(const fuente* f, long tics) {
    long desde = biostime(0, 0);
    contador parar;

    for (;;) {
        while ((parar = pide_parar(VERDADERO)) == DETENIDO) nota_esc(f);
        if (parar != 0) return parar;
        if (seriell_rx_status()) return 0;
        if (biostime(0, 0) - desde >= tics) {
            delay(MS_TRAS_SILENCIO);
            if (!seriell_rx_status()) return SIN_RESPUESTA;
        } else {
            halt();
        }
    }
}

// The CR that ends a line, after the echoes still owed, and the board's answer to it,
// taken as it comes. A request in the answer is served where it comes, and what the
// line says after it is its answer. With a prompt, the answer is awaited for the
// line's time (and the next line goes after it, as the board may be waiting for its
// input); it ends with the prompt (once nothing follows it), after a pause when
// it is line ends alone, and after a second's silence when it is text without the
// prompt: the board's complaint. Without a prompt only the pause ends it, and its
// first byte is awaited for one receive time-out.
// primera: the file's leading CR, whose answer belongs to the line that asked for the
// file: it is not classified, its first byte is awaited one receive time-out, and the
// pause ends it.
static logico tras_cr(const fuente* f, logico primera) {
    contador dato;
    logico en_paso;  // every echo of the line came back as sent
    logico con_aviso = (logico)(respuesta_tiene_aviso() && !primera);
    long callado;

    while (debidos() > 0)
        if (!toma_eco(f)) return FALSO;
    envia_rs232c(CR);
    en_paso = (logico)!desfase;
    desfase = FALSO;
    respuesta_empieza();
    // The receive time-outs the board has been silent for already count.
    dato = espera_octeto(
        f, con_aviso ? tics_de_linea - (long)sin_eco * TICS_RECEPCION : TICS_RECEPCION);
    if (dato == SIN_RESPUESTA) {
        // Nothing at all in the line's time: the board may be reading the next line
        // (ACCEPT, REFILL), which goes; if it does not echo it either within a receive
        // time-out, or there is none, the file is given up.
        if (con_aviso) {
            contador una_mas =
                (contador)((tics_de_linea + TICS_RECEPCION - 1) / TICS_RECEPCION - 2);
            if (sin_eco < una_mas) sin_eco = una_mas;
            linea_sin_respuesta = f->linea;
        }
        return otra_espera(f);
    }
    for (;;) {
        if (dato < 0) {
            fuente_detenida(dato, f);
            return FALSO;
        }
        dato = recibe_rs232c();
        sin_eco = 0;
        linea_sin_respuesta = 0;
        if (dato == ESC) {
            controlador_ficheros();
            if (!abierta(f)) return FALSO;
            respuesta_empieza();
        } else {
            atiende_octeto((octeto)dato);
            respuesta_octeto((octeto)dato);
        }
        if (!con_aviso)
            callado = TICS_PAUSA;
        else if (respuesta_con_aviso())
            callado = 0;
        else
            callado = respuesta_con_texto() ? TICS_TEXTO : TICS_PAUSA;
        dato = espera_octeto(f, callado);
        if (dato == SIN_RESPUESTA) return juzga_respuesta(f, primera, en_paso);
    }
}

// One leading CR, then the text with every line end as one CR, each byte after the
// echo of the one before (or, with a window, of the ventana_eco-th before); a last
// line without its line end gets its CR too. An end request, a source file given up
// or Control-S, in this file or in one it asked for, closes this file and every
// other: the transfer stops at once. Esc stops it once the line being sent has been
// answered.
static void envia_texto(fuente* f) {
    int c = CR;
    logico primera = VERDADERO;
    logico fin_de_linea;
    logico abierta_la_linea = FALSO;  // bytes of a line went out, not yet its CR

    do {
        fin_de_linea = (logico)(c == LF);
        if (fin_de_linea) c = CR;
        if (c == CR) {
            if (!tras_cr(f, primera)) return;
            if (esc_pedido) {
                detenido_con_esc(f, primera);
                return;
            }
            primera = FALSO;
            abierta_la_linea = FALSO;
        } else {
            abierta_la_linea = VERDADERO;
            if (debidos() >= ventana_eco && !toma_eco(f)) return;
            envia_rs232c((octeto)c);
            sin_eco_aun[entrada++] = (octeto)c;
        }
        if (fin_de_linea) f->linea++;
        c = lineas_en_uso() ? lineas_lee((contador)(nivel_de(f) - 1), f->fichero, &f->linea)
                            : lee_fuente(f->fichero);
        // The title names the line being sent: never one past the file's end.
        if (fin_de_linea && c != EOF && estado_toca()) estado_envio(f);
    } while (c != EOF);
    if (abierta_la_linea) {
        if (!tras_cr(f, FALSO)) return;
        if (esc_pedido) {
            detenido_con_esc(f, FALSO);
            return;
        }
    }

    if (linea_sin_respuesta != 0) {
        f->linea = linea_sin_respuesta;
        fuente_detenida(SIN_RESPUESTA, f);
        return;
    }
    fuentes.INPUT_SOURCE--;
    fclose(f->fichero);
    registro_fin_fuente(f->nombre, nivel_de(f));
}

static void envia_fuente(octeto longitud, logico una_vez);

// The name of a request, then its file. una_vez: REQUIRE's, sent unless it was.
static void pide_fichero(logico una_vez) {
    octeto longitud = 0;
    contador i = 0;
    contador dato;

    // All the name's bytes are read, even past the 79 that fit.
    dato = recibe_atento();
    if (dato >= 0) {
        longitud = (octeto)dato;
        for (i = 0; i < longitud; i++) {
            dato = recibe_atento();
            if (dato < 0) break;
            if (i < (contador)sizeof buf_load_file - 1) buf_load_file[i] = (char)dato;
        }
    }
    buf_load_file[i < (contador)sizeof buf_load_file ? i : (contador)sizeof buf_load_file - 1] =
        '\0';
    if (dato < 0) {
        // A name cut off: nothing is opened, an enclosing transfer goes on.
        if (dato == CORTADO) {
            mensaje("\nPetici\xA2n de fichero interrumpida con CONTROL S\n");
            sale_el_usuario();
        } else if (i == 0 && longitud == 0) {
            mensaje("\nError: la placa pidi\xA2 un fichero y dej\xA2 de enviar su nombre\n");
        } else {
            mensaje("\nError: la placa dej\xA2 de enviar el nombre del fichero (%d de %u bytes)\n",
                    i, (unsigned)longitud);
        }
        sesion_incompleta();
        return;
    }
    envia_fuente(longitud, una_vez);
}

void envia_fichero(void) {
    pide_fichero(FALSO);
}

void requiere_fichero(void) {
    pide_fichero(VERDADERO);
}

// A requested name as the messages show it: a control byte (a NUL, a CR, an ESC)
// as '?', so that it neither cuts nor moves the line it is shown in.
static void nombre_visible(char* destino, size_t tam, const char* nombre, size_t longitud) {
    size_t i;

    for (i = 0; i + 1 < tam && i < longitud; i++) {
        octeto c = (octeto)nombre[i];
        destino[i] = c < 0x20 || c == 0x7F ? '?' : (char)c;
    }
    destino[i] = '\0';
}

// A file asked for and not sent: said, and with the file whose line asked (pide)
// who asked, counted as an error of the transfer at that line. `por_que` is "no
// encontrado" or "no permitido: ..."; the board's own request keeps the words it
// always had, two blanks and a full stop.
static void no_enviado(const char* nombre, const char* por_que, fuente* pide) {
    char texto[MAX_RUTA + 96];

    sesion_incompleta();
    if (pide == NULL) {
        mensaje("\n%s  %s.\n", nombre, por_que);
        return;
    }
    mensaje("\n%s %s (pedido en %s, l\xA1nea %u)\n", nombre, por_que, pide->nombre, pide->linea);
    snprintf(texto, sizeof texto, "%s %s", nombre, por_que);
    fichero_no_enviado(pide, texto);
}

// The file named in buf_load_file, longitud bytes long as the board sent it (a name
// longer than buf_load_file takes is not looked for).
static void envia_fuente(octeto longitud, logico una_vez) {
    char nombre[sizeof buf_load_file];  // as the messages show it
    char ruta[MAX_RUTA];                // where it was found, or the look that failed
    char visible[MAX_RUTA];
    char por_que[160];
    const char* motivo = NULL;  // why it is refused
    fuente* pide = fuentes.INPUT_SOURCE > 0 ? &fuentes.FD[fuentes.INPUT_SOURCE - 1] : NULL;
    FILE* f;

    if (fuentes.INPUT_SOURCE == MAX_FUENTES) {
        mensaje("\nError: Demasiados ficheros fuente abiertos.\n");
        sesion_incompleta();
        if (pide != NULL) fichero_no_enviado(pide, "demasiados ficheros fuente abiertos");
        return;
    }
    // A name cut to fit, or one with a NUL byte in it, is not the file the board
    // asked for: it is not looked for. The board reads ordinary files only, and only
    // those beneath this folder (or one the user allowed): an absolute name or one
    // that leads out is refused, and so is the session's log, which would be sent
    // back to the board and grow with what the board shows of it.
    nombre_visible(nombre, sizeof nombre, buf_load_file, longitud);
    errno = ENOENT;
    ruta[0] = '\0';
    f = longitud < sizeof buf_load_file && strlen(buf_load_file) == longitud
            ? busca_abre(buf_load_file, pide ? pide->ruta : NULL, ruta, sizeof ruta)
            : NULL;
    if (f != NULL && registro_es(f)) {
        fclose(f);
        f = NULL;
        motivo = "es el registro de la sesi\xA2n (--log)";
    } else if (errno == EPERM && ruta[0] == '/') {
        motivo =
            "nombre absoluto (v\x82"
            "ase ORBITA_CARPETAS y --path)";
    } else if (errno == EPERM) {
        motivo =
            "sale de la carpeta de trabajo (v\x82"
            "ase ORBITA_CARPETAS y --path)";
    } else if (errno == EXDEV) {
        motivo =
            "un enlace lleva fuera de su carpeta (v\x82"
            "ase ORBITA_CARPETAS y --path)";
    }
    if (f == NULL) {
        if (motivo == NULL) {
            no_enviado(nombre, "no encontrado", pide);
            return;
        }
        // A refusal names the path that was refused: beside the file that asked it
        // may not be the name the board gave.
        snprintf(por_que, sizeof por_que, "no permitido: %s", motivo);
        nombre_visible(visible, sizeof visible, ruta, strlen(ruta));
        no_enviado(ruta[0] != '\0' ? visible : nombre, por_que, pide);
        return;
    }
    if (una_vez && busca_enviado(f)) {
        fclose(f);
        nombre_visible(visible, sizeof visible, ruta, strlen(ruta));
        snprintf(por_que, sizeof por_que,
                 "[%.100s ya se envi\xA2: no se env\xA1"
                 "a otra vez]",
                 visible);
        registro_nota(por_que);
        return;
    }
    envia_abierto_como(f, ruta);
}

void envia_abierto(FILE* fichero) {
    envia_abierto_como(fichero, buf_load_file);
}

void envia_abierto_como(FILE* fichero, const char* ruta) {
    fuente* f = &fuentes.FD[fuentes.INPUT_SOURCE++];
    contador nivel = nivel_de(f);

    f->fichero = fichero;
    sin_eco = 0;
    snprintf(f->ruta, sizeof f->ruta, "%s", ruta);
    nombre_visible(f->nombre, sizeof f->nombre, ruta, strlen(ruta));
    busca_anota(fichero);
    f->linea = 1;
    lineas_empieza((contador)(nivel - 1));
    if (nivel == 1) {
        errores_empieza();
        entrada = salida = 0;
        desfase = FALSO;
        esc_pedido = FALSO;
        linea_sin_respuesta = 0;
    }
    registro_fuente(f->nombre, nivel);
    estado_envio(f);

    envia_texto(f);

    // Back in the file that asked, which goes on after its line; or the transfer's end.
    if (nivel > 1 && fuentes.INPUT_SOURCE == nivel - 1) {
        registro_vuelta(f[-1].nombre, (contador)(nivel - 1), f[-1].linea);
        estado_envio(f - 1);
    }
    if (nivel == 1) errores_resumen();
}
