// orbita --batch: a session run from a script, with no screen and nobody at the keys.
// The action runs as on the main screen (reset, load, start), then the terminal sends
// the files named with --send and the lines of standard input as source files the
// board asked for, serves the board's requests, and ends at the board's end request,
// once everything went and the board has been silent for a moment, or at the time
// limit. What the board shows goes to standard output, what the program says to
// standard error; the status says how it went.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <pc/batch.h>
#include <pc/bios.h>
#include <pc/dos.h>

#include "lotes.h"
#include "orbita.h"
#include "respuesta.h"
#include "termina.h"
#include "transmit.h"

#define TICS_POR_SEGUNDO 18.2

logico por_lotes = FALSO;

static contador accion = LOTES_TERMINAL;
static char aplicacion[sizeof fich];
static const char* envios[MAX_ENVIOS];
static int n_envios = 0;
static long tics_de_silencio = 18;    // 1 s: everything went and the board said it all
static double segundos_de_plazo = 0;  // --timeout; 0: none
static long fin_de_plazo = 0;         // the tick count at which the session ends

int lotes_accion(const char* texto) {
    if (strcmp(texto, "rom") == 0)
        accion = LOTES_ROM;
    else if (strcmp(texto, "ram") == 0)
        accion = LOTES_RAM;
    else if (strcmp(texto, "terminal") == 0)
        accion = LOTES_TERMINAL;
    else if (strcmp(texto, "reset") == 0)
        accion = LOTES_RESET;
    else if (strcmp(texto, "ramtest") == 0)
        accion = LOTES_PRUEBA_RAM;
    else if (strncmp(texto, "app=", 4) == 0 && texto[4] != '\0' &&
             strlen(texto + 4) < sizeof aplicacion)
        accion = LOTES_APLICACION;
    else
        return -1;
    if (accion == LOTES_APLICACION) snprintf(aplicacion, sizeof aplicacion, "%s", texto + 4);
    por_lotes = VERDADERO;
    return 0;
}

logico lotes_sin_terminal(void) {
    return (logico)(accion == LOTES_RESET || accion == LOTES_PRUEBA_RAM);
}

// reset and ramtest: the monitor alone. 0 when the board passed, 1 when it did not
// (said by reset or hw_test, a line a bank).
static int prueba_placa(void) {
    if (reset() != 0) {
        dice_puerto();
        return ESTADO_FALLO;
    }
    if (accion == LOTES_RESET) return ESTADO_BIEN;
    printf(
        "Prueba de la RAM de la placa: 16 bancos de 2048 bytes de $8000 a $ffff, unos 70 s "
        "a 9600 baudios\n");
    return hw_test() == 0 ? ESTADO_BIEN : ESTADO_FALLO;
}

// The user's own path, as long as the system takes: the 79 bytes of buf_load_file
// are for the names the board asks for.
int lotes_envia(const char* fichero) {
    if (n_envios == MAX_ENVIOS) return -1;
    envios[n_envios++] = fichero;
    return 0;
}

// Seconds as "1", "0.5": 0 or more, at most a day.
static int segundos(const char* texto, double* valor) {
    char* fin;
    double s = strtod(texto, &fin);

    if (fin == texto || *fin != '\0' || !(s >= 0) || s > 86400) return -1;
    *valor = s;
    return 0;
}

int lotes_plazo(const char* texto) {
    double s;

    if (segundos(texto, &s) != 0 || s < 1) return -1;
    segundos_de_plazo = s;
    return 0;
}

int lotes_silencio(const char* texto) {
    double s;

    if (segundos(texto, &s) != 0) return -1;
    tics_de_silencio = (long)(s * TICS_POR_SEGUNDO + 0.5);
    return 0;
}

logico plazo_agotado(void) {
    return (logico)(fin_de_plazo != 0 && biostime(0, 0) - fin_de_plazo >= 0);
}

void fin_por_plazo(void) {
    printf("\nTiempo agotado: la sesi\xA2n pasa de %g s (--timeout)\n", segundos_de_plazo);
    termina_programa(ESTADO_FALLO);
}

// What the board sends, shown until it has been silent for `tics` ticks (or the end
// request came). Nothing is typed here: no key is waited for.
static void atiende_hasta_silencio(long tics) {
    long desde = biostime(0, 0);

    while (fin_terminal) {
        if (pide_salir()) return;
        if (seriell_rx_status()) {
            atiende_octeto((octeto)recibe_rs232c());
            desde = biostime(0, 0);
            continue;
        }
        if (biostime(0, 0) - desde >= tics) return;
        halt();
    }
}

// The name a file is shown by (its messages, the errors located in it): the path as
// given, or its last bytes after "..." when it is longer than the names the board
// asks for.
static void envia_nombrado(const char* nombre, FILE* f) {
    size_t largo = strlen(nombre);
    size_t cabe = sizeof buf_load_file - 1;

    if (largo <= cabe)
        snprintf(buf_load_file, sizeof buf_load_file, "%s", nombre);
    else
        snprintf(buf_load_file, sizeof buf_load_file, "...%s", nombre + largo - (cabe - 3));
    atiende_hasta_silencio(2);
    if (fin_terminal) envia_abierto_como(f, nombre);
}

// A file named on the command line: any path the user may read, an ordinary file
// only, opened without waiting (a FIFO nobody writes is refused at once).
static FILE* abre_envio(const char* nombre) {
    FILE* f = batch_open(nombre);

    if (f != NULL && registro_es(f)) {
        fclose(f);
        mensaje("\n%s  no permitido: es el registro de la sesi\xA2n (--log).\n", nombre);
    } else if (f == NULL && errno == ENOENT) {
        mensaje("\n%s  no encontrado.\n", nombre);
    } else if (f == NULL) {
        mensaje(
            "\n%s  no se env\xA1"
            "a: %s.\n",
            nombre, por_que_no_se_lee(errno));
    } else {
        return f;
    }
    sesion_incompleta();
    return NULL;
}

// What standard input's wait looks at: the time limit.
static int mira_plazo(void) {
    return pide_salir() ? 1 : 0;
}

// With --stop-on-error the first error of the board ends what is sent: no later file,
// no standard input.
static logico parada_por_error(void) {
    return (logico)(parar_al_error && errores_de_sesion() != 0);
}

void terminal_por_lotes(void) {
    int i;
    int c;
    FILE* f;

    fin_terminal = 1;
    for (i = 0; i < n_envios && fin_terminal && !parada_por_error(); i++) {
        f = abre_envio(envios[i]);
        if (f != NULL) envia_nombrado(envios[i], f);
    }
    if (fin_terminal && parada_por_error()) {
        mensaje(
            "\nNo se env\xA1"
            "a nada m\xA0s (--stop-on-error)\n");
    } else if (fin_terminal && (f = batch_input(mira_plazo)) != NULL) {
        // Nothing on standard input, nothing sent: not even the leading CR. What the
        // board says meanwhile waits in the ring: what it said before is shown first.
        atiende_hasta_silencio(2);
        c = getc(f);
        if (c == EOF) {
            fclose(f);
        } else {
            ungetc(c, f);
            envia_nombrado("entrada est\xA0ndar", f);
        }
    }
    atiende_hasta_silencio(tics_de_silencio);
    adios();
}

int lotes(contador com_nr) {
    logico arrancado = VERDADERO;
    long inicio;

    atexit(batch_end);
    // The clock read switches the PC on: from here what the program says goes to
    // standard error with its other words.
    inicio = biostime(0, 0);
    if (segundos_de_plazo != 0)
        fin_de_plazo = inicio + (long)(segundos_de_plazo * TICS_POR_SEGUNDO + 0.5);
    if (accion == LOTES_RAM || accion == LOTES_APLICACION) {
        snprintf(fich, sizeof fich, "%s", accion == LOTES_RAM ? "eforth.bin" : aplicacion);
        // A binary that cannot be read is found before the board is touched.
        comprueba_binario(fich);
    }
    InitCom(com_nr, 9600);
    estado_puerto(com_nr);
    if (lotes_sin_terminal()) return prueba_placa();
    switch (accion) {
        case LOTES_ROM:
            reseteo();
            arrancado = placa_responde && ejecuta(0x0100);
            break;
        case LOTES_RAM:
        case LOTES_APLICACION:
            reseteo();
            if (!placa_responde) {
                arrancado = FALSO;
                break;
            }
            vacia_rs232c();
            envia_binario(fich, 0x8000);
            arrancado = ejecuta(0x8100);
            break;
        default:
            terminal_eforth();
            break;
    }
    termina_rs232c();
    // Each transfer has said how many errors the board reported and where the first was.
    if (!arrancado || errores_de_sesion() != 0 || !sesion_completa()) return ESTADO_FALLO;
    return ESTADO_BIEN;
}
