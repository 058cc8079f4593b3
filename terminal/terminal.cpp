// The terminal to the program on the board, and the requests the board makes while
// it runs. The board's requests begin with ESC (0x1B):
//   ESC 1  image upload: length (high, low), the data bytes, their 8-bit sum
//   ESC 2  source file request: name length, the name (no terminator)
//   ESC 3  end of the terminal
//   ESC [  a screen sequence: the cursor moved, the screen cleared (ansi.cpp)
//   ESC 5  REQUIRE's source file request: as ESC 2, but a file sent already in this
//          terminal (the same device and inode, whatever its name) is not sent
//          again: nothing goes back, as for a file not found
// ESC with any other byte (or none within the receive time-out) is dropped. The two
// services are the source files sent (fuentes.cpp) and the image taken (imagen.cpp).
//
// A board that stops never holds the user. A request cut off by a receive time-out
// ends at once with a message; a source file whose echoes stop is given up after
// the line's time (--line-timeout) of silence. Control-S typed while a service runs
// ends it, and the terminal with it, as Control-S typed in the terminal does; the
// program takes it then, it is not sent to the board. Other keys typed meanwhile stay
// in the keyboard buffer for the next reader.
#include <stdio.h>
#include <string.h>

#include <pc/conio.h>
#include <pc/dos.h>
#include <pc/line.h>
#include <pc/batch.h>

#include "editor.h"
#include "busca.h"
#include "orbita.h"
#include "lotes.h"
#include "respuesta.h"
#include "terminal.h"
#include "transmit.h"
#include "ubica.h"

contador fin_terminal;

// Bytes shown in one go before the keyboard is looked at again: a board that sends
// faster than the screen takes them (the backlog after the file-name prompt) still
// lets a key through every few milliseconds.
#define TANDA 128

static logico usuario_sale = FALSO;  // Control-S ended a service: the terminal ends

// A byte from the board that is known to be waiting.
static octeto recibe_octeto(void) {
    return (octeto)recibe_rs232c();
}

static void muestra_octeto(octeto c) {
    if (por_lotes)
        batch_board_byte(c);
    else
        printf("%c", c);
    registro_octeto(c);
    if (editando) editor_oye(c);
}

void atiende_octeto(octeto c) {
    if (c == ESC)
        controlador_ficheros();
    else
        muestra_octeto(c);
}

void sale_el_usuario(void) {
    usuario_sale = VERDADERO;
    cierra_fuentes();
    adios();
}

void terminal_eforth(void) {
    octeto ultima = 0;  // the last key byte sent
    logico ocupado;
    unsigned vistos;

    busca_olvida();
    // From a script nobody types: the terminal sends what it was given.
    if (por_lotes) {
        terminal_por_lotes();
        return;
    }
    clrscr();
    printf("**** Pulse CONTROL S para salir del terminal *****\n\n");
    line_wait(1);  // in the terminal a lost line is waited for
    fin_terminal = 1;
    usuario_sale = FALSO;
    estado("terminal");
    if (editando) editor_empieza();
    while (ultima != CONTROL_S && fin_terminal && !usuario_sale) {
        ocupado = FALSO;
        if (editando && seriell_rx_status()) editor_oculta();
        // After an end request what waits is still shown, all of it.
        for (vistos = 0; (vistos < TANDA || !fin_terminal) && !usuario_sale && seriell_rx_status();
             vistos++) {
            atiende_octeto(recibe_octeto());
            ocupado = VERDADERO;
        }
        if (usuario_sale) break;
        // No local echo: the screen shows what the board sends back. A special key
        // comes as 0 and its code, sent in two turns.
        if (kbhit()) {
            if (editando) {
                ultima = editor_tecla();
            } else {
                ultima = (octeto)getch();
                envia_rs232c(ultima);
            }
            ocupado = VERDADERO;
        }
        if (editando && fin_terminal && !usuario_sale) editor_muestra();
        // Nothing from either side: wait for the next byte or key (the ticks, which
        // nothing here waits for, do not end the wait).
        if (!ocupado) halt_for_input();
    }
    if (editando) editor_oculta();
    line_wait(0);
    adios();
}

// The title in the terminal: the errors of the last transfer stay in it until the next,
// the first one's place before its words, fitted to the status row.
static void estado_terminal(void) {
    unsigned n = errores_cuenta();
    char resto[48];
    char lugar[ANCHO_ESTADO + 24];

    if (n == 0) {
        estado("terminal");
        return;
    }
    if (n == 1)
        resto[0] = '\0';
    else
        snprintf(resto, sizeof resto, " (y %u error%s m\xA0s)", n - 1, n == 2 ? "" : "es");
    errores_primero_corto(lugar, ANCHO_ESTADO - strlen("terminal; ") - strlen(resto));
    estado("terminal; %s%s", lugar, resto);
}

void controlador_ficheros(void) {
    switch (recibe_atento()) {
        case 1:
            recibe_imagen();
            break;
        case 2:
            envia_fichero();
            break;
        case 3:
            registro_fin();
            adios();
            break;
        case '[':
            atiende_csi();
            break;
        case 5:
            requiere_fichero();
            break;
        case CORTADO:
            sale_el_usuario();
            break;
        default:
            break;
    }
    // Back in the terminal: what the title showed of the request is over.
    if (fin_terminal && fuentes.INPUT_SOURCE == 0) estado_terminal();
}

void adios(void) {
    fin_terminal = 0;
    cierra_fuentes();
}
