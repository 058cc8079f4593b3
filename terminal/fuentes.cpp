// The source files the board asks for while the terminal runs (ESC 2, the name's
// length, the name): each is sent from the current folder as one leading CR and its
// text, every line end as one CR, each byte after the echo of the one before and
// each line after the board's answer to the line before. A file may ask for another,
// up to MAX_FUENTES open at once.
#include <stdio.h>
#include <string.h>

#include <pc/bios.h>
#include <pc/dos.h>

#include "orbita.h"
#include "respuesta.h"
#include "terminal.h"
#include "transmit.h"

pila_fuentes fuentes;
char buf_load_file[80];

#define CONTROL_Z 0x1A
#define CR 13
#define LF 10

// Receive time-outs in a row before a source file is given up: 5, 2.75 to 3 s of a
// silent board, whether it owed an echo or the answer to a line. Any byte from the
// board starts the count again. A late echo is taken as the echo of the byte sent
// after it: nothing the board sent is lost from the screen, and the answer after the
// next CR, which takes all that waits, brings the exchange back in step.
#define ESPERAS_ECO 5

// The pause of silence that ends a line's answer without the prompt: the second tick
// after the board's last byte, 0.055 to 0.11 s at 18.2 ticks a second.
#define TICS_PAUSA 2

static contador sin_eco = 0;  // receive time-outs in a row

// Bytes of a source file sent whose echo was not read yet: at most ventana_eco, 1
// unless the command line lets a board that buffers what it receives take more.
contador ventana_eco = 1;
// Those bytes, in the order sent: the window is at most 255, so the ring's indices,
// a byte each, never meet but when it is empty.
static octeto sin_eco_aun[256];
static octeto entrada = 0, salida = 0;
// An echo of the line came other than the byte sent, or not at all: the board is
// out of step (a late answer taken for echoes, a slow board), and what comes after
// the line's CR cannot be told from echoes still on their way. Its answer is not
// judged.
static logico desfase = FALSO;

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

// A source file given up (motivo: SIN_RESPUESTA, the board stopped answering), stopped
// with Esc (DETENIDO) or with Control-S (CORTADO): the file, its line and the nesting
// depth; every file of the chain closed. Control-S ends the terminal too.
static void fuente_detenida(contador motivo, const fuente* f) {
    const char* nombre = f->nombre;
    unsigned linea = f->linea;
    contador nivel = nivel_de(f);

    if (motivo == CORTADO) {
        mensaje("\nEnv\xA1o de %s interrumpido con CONTROL S en su l\xA1nea %u (nivel %d)\n",
                nombre, linea, nivel);
        sale_el_usuario();
    } else if (motivo == DETENIDO) {
        mensaje("\nEnv\xA1o de %s detenido con ESC en su l\xA1nea %u (nivel %d)\n", nombre, linea,
                nivel);
        cierra_fuentes();
    } else {
        mensaje("\nLa placa no contesta: se deja de enviar %s en su l\xA1nea %u (nivel %d)\n",
                nombre, linea, nivel);
        cierra_fuentes();
    }
}

static void estado_envio(const fuente* f) {
    unsigned n = errores_cuenta();

    if (n == 0)
        estado("enviando %s, l\xA1nea %u, nivel %d", f->nombre, f->linea, nivel_de(f));
    else
        estado("enviando %s, l\xA1nea %u, nivel %d; %u error%s de la placa", f->nombre, f->linea,
               nivel_de(f), n, n == 1 ? "" : "es");
}

// A receive time-out while a file is sent: VERDADERO while the board has not been
// silent for ESPERAS_ECO of them in a row; else the file is given up.
static logico otra_espera(const fuente* f) {
    if (++sin_eco < ESPERAS_ECO) return VERDADERO;
    fuente_detenida(SIN_RESPUESTA, f);
    return FALSO;
}

// The echo of a byte sent, or whatever the board says in its place (a request is
// served at once). FALSO: the transfer stops here, given up, stopped, or closed by
// what the board asked meanwhile.
static logico toma_eco(const fuente* f) {
    contador dato = recibe_atento_esc();
    octeto enviado = sin_eco_aun[salida++];

    if (dato >= 0) {
        sin_eco = 0;
        if ((octeto)dato != enviado) desfase = VERDADERO;
        atiende_octeto((octeto)dato);
        return abierta(f);
    }
    desfase = VERDADERO;
    if (dato == SIN_RESPUESTA) return otra_espera(f);
    fuente_detenida(dato, f);
    return FALSO;
}

// The answer just taken: an error of the board is located, and with --stop-on-error
// nothing more is sent (FALSO).
static logico juzga_respuesta(const fuente* f, logico primera, logico en_paso) {
    if (primera || !en_paso || !respuesta_es_error()) return VERDADERO;
    error_de_la_placa(f->nombre, f->linea, nivel_de(f));
    if (!parar_al_error) return VERDADERO;
    mensaje("\nEnv\xA1o de %s detenido tras el error (--stop-on-error)\n", fuentes.FD[0].nombre);
    cierra_fuentes();
    return FALSO;
}

// The CR that ends a line, after the echoes still owed, and the board's answer to it,
// taken as it comes: it ends at once with the prompt, or once the board has been
// silent for a pause. Its first byte is awaited for a receive time-out. A request in
// the answer is served where it comes, and what the line says after it is its answer.
// primera: the file's leading CR, whose answer belongs to the line that asked for the
// file: it is not classified, and only the pause ends it. Nor is the answer of a line
// whose echoes were out of step.
static logico tras_cr(const fuente* f, logico primera) {
    contador dato;
    long silencio;
    logico en_paso;  // every echo of the line came back as sent

    while (debidos() > 0)
        if (!toma_eco(f)) return FALSO;
    envia_rs232c(CR);
    en_paso = (logico)!desfase;
    desfase = FALSO;
    respuesta_empieza();
    dato = recibe_atento_esc();
    if (dato == SIN_RESPUESTA) return otra_espera(f);
    for (;;) {
        if (dato < 0) {
            fuente_detenida(dato, f);
            return FALSO;
        }
        sin_eco = 0;
        if (dato == ESC) {
            controlador_ficheros();
            if (!abierta(f)) return FALSO;
            respuesta_empieza();
        } else {
            atiende_octeto((octeto)dato);
            respuesta_octeto((octeto)dato);
        }
        // The keys are looked at for every byte too: a board that never falls silent
        // still lets the user out.
        silencio = biostime(0, 0);
        while ((dato = pide_parar(VERDADERO)) == 0 && !seriell_rx_status()) {
            if ((!primera && respuesta_con_aviso()) || biostime(0, 0) - silencio >= TICS_PAUSA)
                return juzga_respuesta(f, primera, en_paso);
            halt();
        }
        if (dato == 0) dato = recibe_rs232c();
    }
}

// One leading CR, then the text with every line end as one CR, each byte after the
// echo of the one before (or, with a window, of the ventana_eco-th before). An end
// request, a source file given up, Esc or Control-S, in this file or in one it asked
// for, closes this file and every other: the transfer stops at once.
static void envia_texto(fuente* f) {
    int c = CR;
    logico primera = VERDADERO;
    logico fin_de_linea;

    do {
        fin_de_linea = (logico)(c == LF);
        if (fin_de_linea) c = CR;
        if (c == CR) {
            if (!tras_cr(f, primera)) return;
            primera = FALSO;
        } else {
            if (debidos() >= ventana_eco && !toma_eco(f)) return;
            envia_rs232c((octeto)c);
            sin_eco_aun[entrada++] = (octeto)c;
        }
        if (fin_de_linea) f->linea++;
        c = lee_fuente(f->fichero);
        // The title names the line being sent: never one past the file's end.
        if (fin_de_linea && c != EOF && estado_toca()) estado_envio(f);
    } while (c != EOF);
    while (debidos() > 0)
        if (!toma_eco(f)) return;

    fuentes.INPUT_SOURCE--;
    fclose(f->fichero);
    registro_fin_fuente(f->nombre, nivel_de(f));
}

static void envia_fuente(octeto longitud);

void envia_fichero(void) {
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
        return;
    }
    envia_fuente(longitud);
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

// The file named in buf_load_file, longitud bytes long as the board sent it (a name
// longer than buf_load_file takes is not looked for).
static void envia_fuente(octeto longitud) {
    char nombre[sizeof buf_load_file];  // as the messages show it
    const char* motivo = NULL;          // why it is refused
    FILE* f;

    if (fuentes.INPUT_SOURCE == MAX_FUENTES) {
        mensaje("\nError: Demasiados ficheros fuente abiertos.\n");
        return;
    }
    // A name cut to fit, or one with a NUL byte in it, is not the file the board
    // asked for: it is not looked for. The board reads ordinary files only, and only
    // those beneath this folder (or one the user allowed): an absolute name or one
    // that leads out is refused, and so is the session's log, which would be sent
    // back to the board and grow with what the board shows of it.
    nombre_visible(nombre, sizeof nombre, buf_load_file, longitud);
    errno = 0;
    f = longitud < sizeof buf_load_file && strlen(buf_load_file) == longitud
            ? _dos_fopen_beneath(buf_load_file, "rb")
            : NULL;
    if (f != NULL && registro_es(f)) {
        fclose(f);
        f = NULL;
        motivo = "es el registro de la sesi\xA2n (--log)";
    } else if (errno == EPERM && buf_load_file[0] == '/') {
        motivo =
            "nombre absoluto (v\x82"
            "ase ORBITA_CARPETAS)";
    } else if (errno == EPERM) {
        motivo =
            "sale de la carpeta de trabajo (v\x82"
            "ase ORBITA_CARPETAS)";
    } else if (errno == EXDEV) {
        motivo =
            "un enlace lleva fuera de su carpeta (v\x82"
            "ase ORBITA_CARPETAS)";
    }
    if (f == NULL) {
        if (motivo != NULL)
            mensaje("\n%s  no permitido: %s.\n", nombre, motivo);
        else
            mensaje("\n%s  no encontrado.\n", nombre);
        return;
    }
    envia_abierto(f);
}

void envia_abierto(FILE* fichero) {
    fuente* f = &fuentes.FD[fuentes.INPUT_SOURCE++];
    contador nivel = nivel_de(f);

    f->fichero = fichero;
    sin_eco = 0;
    nombre_visible(f->nombre, sizeof f->nombre, buf_load_file, strlen(buf_load_file));
    f->linea = 1;
    if (nivel == 1) {
        errores_empieza();
        entrada = salida = 0;
        desfase = FALSO;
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
