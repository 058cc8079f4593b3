// The terminal to the program on the board, and the services the board asks for
// while it runs. The board's requests begin with ESC (0x1B):
//   ESC 1  image upload: length (high, low), the data bytes, their 8-bit sum
//   ESC 2  source file request: name length, the name (no terminator)
//   ESC 3  end of the terminal
// ESC with any other byte (or none within the receive time-out) is dropped.
#include <stdio.h>

#include <pc/bios.h>
#include <pc/conio.h>
#include <pc/dos.h>
#include <pc/line.h>

#include "orbita.h"
#include "transmit.h"

FILE* FD[15];
contador INPUT_SOURCE;
contador este_fichero;
char buf_load_file[80];
contador fin_terminal;

#define ESC 0x1B
#define CONTROL_S 19
#define CONTROL_Z 0x1A
#define CR 13
#define LF 10

// A byte from the board; a receive time-out (-1) reads as 255.
static octeto recibe_octeto(void) {
    return (octeto)recibe_rs232c();
}

// A byte the board sent while its output is shown: a request or a character.
static void atiende_octeto(octeto c) {
    if (c == ESC)
        controlador_ficheros();
    else
        printf("%c", c);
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

// The pacing pause: ends once 0.1 s have passed on the tick count (18.2 a second),
// that is on the second tick after it began.
static void pausa(void) {
    real inicio = (real)(biostime(0, 0) / 18.2);

    while ((real)(biostime(0, 0) / 18.2) - inicio < 0.1) halt();
}

void terminal_eforth(void) {
    octeto ultima = 0;  // the last key byte sent
    logico ocupado;

    clrscr();
    printf("**** Pulse CONTROL S para salir del terminal *****\n\n");
    line_wait(1);  // in the terminal a lost line is waited for
    fin_terminal = 1;
    while (ultima != CONTROL_S && fin_terminal) {
        ocupado = FALSO;
        while (seriell_rx_status()) {
            atiende_octeto(recibe_octeto());
            ocupado = VERDADERO;
        }
        // No local echo: the screen shows what the board sends back. A special key
        // comes as 0 and its code, sent in two turns.
        if (kbhit()) {
            ultima = (octeto)getch();
            envia_rs232c(ultima);
            ocupado = VERDADERO;
        }
        // Nothing from either side: wait for the next byte, key or tick.
        if (!ocupado) halt();
    }
    line_wait(0);
    adios();
}

void controlador_ficheros(void) {
    switch (recibe_octeto()) {
        case 1:
            recibe_imagen();
            break;
        case 2:
            envia_fichero();
            break;
        case 3:
            adios();
            break;
        default:
            break;
    }
}

void adios(void) {
    fin_terminal = 0;
    while (INPUT_SOURCE != 0) {
        INPUT_SOURCE--;
        fclose(FD[INPUT_SOURCE]);
    }
}

void recibe_imagen(void) {
    uint16_t longitud;
    uint16_t i;
    octeto dato;
    octeto suma = 0;

    longitud = (uint16_t)(recibe_octeto() << 8);
    longitud |= recibe_octeto();
    // Every announced byte is read, even those that do not fit, so that the line
    // stays in step with the board.
    for (i = 0; i < longitud; i++) {
        dato = recibe_octeto();
        if (i < TAM_BUFFER) buffer[i] = dato;
        suma += dato;
    }
    if (recibe_octeto() != suma) {
        printf("\nError en la transmisi\xA2n\n");
        return;
    }
    if (longitud > TAM_BUFFER) {
        printf("\nError: la imagen de %u bytes no cabe en la memoria (m\xA0ximo %u bytes)\n",
               (unsigned)longitud, (unsigned)TAM_BUFFER);
        return;
    }

    pide_y_guarda(longitud);
}

void envia_fichero(void) {
    octeto longitud;
    contador i;
    contador nivel;
    octeto dato;
    int c;

    longitud = recibe_octeto();
    // All the name's bytes are read, even past the 79 that fit.
    for (i = 0; i < longitud; i++) {
        dato = recibe_octeto();
        if (i < (contador)sizeof buf_load_file - 1) buf_load_file[i] = (char)dato;
    }
    buf_load_file[longitud < sizeof buf_load_file ? longitud : sizeof buf_load_file - 1] = '\0';

    este_fichero = INPUT_SOURCE;
    if (INPUT_SOURCE == MAX_FUENTES) {
        printf("\nError: Demasiados ficheros fuente abiertos.\n");
        este_fichero = INPUT_SOURCE - 1;
        return;
    }
    // A name cut to fit is not the file the board asked for: it is not looked for.
    FD[INPUT_SOURCE] = longitud < sizeof buf_load_file ? fopen(buf_load_file, "rb") : NULL;
    INPUT_SOURCE++;
    if (FD[INPUT_SOURCE - 1] == NULL) {
        printf("\n%s  no encontrado.\n", buf_load_file);
        INPUT_SOURCE--;
        este_fichero = INPUT_SOURCE - 1;
        return;
    }
    nivel = este_fichero;

    // One leading CR, then the text with every line end as one CR. After a byte
    // other than CR the board's echo is awaited; after a CR the board works on the
    // line, and the next one goes out once it has been silent for a pause.
    c = CR;
    do {
        if (c == LF) c = CR;
        envia_rs232c((octeto)c);
        if (c == CR) {
            do {
                atiende_octeto(recibe_octeto());
                // An end request closed this file and every other: stop at once.
                if (INPUT_SOURCE <= nivel) return;
                pausa();
            } while (seriell_rx_status());
        } else {
            atiende_octeto(recibe_octeto());
            if (INPUT_SOURCE <= nivel) return;
        }
        c = lee_fuente(FD[este_fichero]);
    } while (c != EOF);

    INPUT_SOURCE--;
    fclose(FD[INPUT_SOURCE]);
    este_fichero = INPUT_SOURCE - 1;
}
