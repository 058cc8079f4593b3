// The terminal to the program on the board, and the services the board asks for
// while it runs. The board's requests begin with ESC (0x1B):
//   ESC 1  image upload: length (high, low), the data bytes, their 8-bit sum
//   ESC 2  source file request: name length, the name (no terminator)
//   ESC 3  end of the terminal
// ESC with any other byte (or none within the receive time-out) is dropped.
//
// A board that stops never holds the user. A request cut off by a receive time-out
// ends at once with a message; a source file whose echoes stop is given up after
// ESPERAS_ECO time-outs in a row. Control-S typed while a service runs ends it, and
// the terminal with it, as Control-S typed in the terminal does; the program takes it
// then, it is not sent to the board. Other keys typed meanwhile stay in the keyboard
// buffer for the next reader.
#include <stdio.h>
#include <string.h>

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
#define CONTROL_Z 0x1A
#define CR 13
#define LF 10

// Bytes shown in one go before the keyboard is looked at again: a board that sends
// faster than the screen takes them (the backlog after the file-name prompt) still
// lets a key through every few milliseconds.
#define TANDA 128

// Echoes awaited in vain, in a row, before a source file is given up: 5 receive
// time-outs, 2.75 to 3 s of silence after bytes the board should have echoed. The
// wait after a CR does not count (the board may work on a line as long as it needs)
// and any byte from the board starts the count again. A late echo is taken as the
// echo of the byte sent after it: nothing the board sent is lost from the screen,
// and the pacing after the next CR, which takes all that waits, brings the exchange
// back in step.
#define ESPERAS_ECO 5

// The pacing pause after a CR ends on the second tick after it began: 0.1 s at 18.2
// ticks a second.
#define TICS_PAUSA 2

static contador sin_eco = 0;         // echo waits that ran out, in a row
static logico usuario_sale = FALSO;  // Control-S ended a service: the terminal ends

// A byte from the board that is known to be waiting.
static octeto recibe_octeto(void) {
    return (octeto)recibe_rs232c();
}

// A byte the board sent while its output is shown: a request or a character.
static void atiende_octeto(octeto c) {
    if (c == ESC) {
        controlador_ficheros();
    } else {
        printf("%c", c);
        registro_octeto(c);
    }
}

// Every source file of the chain closed; the terminal goes on.
static void cierra_fuentes(void) {
    while (INPUT_SOURCE != 0) {
        INPUT_SOURCE--;
        fclose(FD[INPUT_SOURCE]);
    }
    este_fichero = -1;
}

// Control-S typed while a service ran: every source file closed, the terminal ends.
static void sale_el_usuario(void) {
    usuario_sale = VERDADERO;
    cierra_fuentes();
    adios();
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

// The pacing pause, counted in ticks. FALSO at once when Control-S is typed.
static logico pausa(void) {
    long inicio = biostime(0, 0);

    while (biostime(0, 0) - inicio < TICS_PAUSA) {
        if (pide_salir()) return FALSO;
        halt();
    }
    return VERDADERO;
}

void terminal_eforth(void) {
    octeto ultima = 0;  // the last key byte sent
    logico ocupado;
    unsigned vistos;

    clrscr();
    printf("**** Pulse CONTROL S para salir del terminal *****\n\n");
    line_wait(1);  // in the terminal a lost line is waited for
    fin_terminal = 1;
    usuario_sale = FALSO;
    estado("terminal");
    while (ultima != CONTROL_S && fin_terminal && !usuario_sale) {
        ocupado = FALSO;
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
            ultima = (octeto)getch();
            envia_rs232c(ultima);
            ocupado = VERDADERO;
        }
        // Nothing from either side: wait for the next byte or key (the ticks, which
        // nothing here waits for, do not end the wait).
        if (!ocupado) halt_for_input();
    }
    line_wait(0);
    adios();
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
        case CORTADO:
            sale_el_usuario();
            break;
        default:
            break;
    }
    // Back in the terminal: what the title showed of the request is over.
    if (fin_terminal && INPUT_SOURCE == 0) estado("terminal");
}

void adios(void) {
    fin_terminal = 0;
    while (INPUT_SOURCE != 0) {
        INPUT_SOURCE--;
        fclose(FD[INPUT_SOURCE]);
    }
}

// An image that did not come whole (motivo: SIN_RESPUESTA or CORTADO): why, and how
// many of the announced bytes came. Nothing is saved and the user is not asked.
static void imagen_incompleta(contador motivo, logico con_longitud, unsigned llegados,
                              unsigned anunciados) {
    char texto[160];
    int n;

    if (motivo == CORTADO)
        n = snprintf(texto, sizeof texto, "\nRecepci\xA2n de la imagen interrumpida con CONTROL S");
    else
        n = snprintf(texto, sizeof texto,
                     "\nError en la transmisi\xA2n: la placa dej\xA2 de enviar");
    if (!con_longitud)
        snprintf(texto + n, sizeof texto - n, " antes de la longitud.\n");
    else if (llegados < anunciados)
        snprintf(texto + n, sizeof texto - n, ".\nLlegaron %u de los %u bytes anunciados.\n",
                 llegados, anunciados);
    else
        snprintf(texto + n, sizeof texto - n,
                 ".\nLlegaron los %u bytes anunciados, pero no la suma.\n", anunciados);
    printf("%s", texto);
    registro_mensaje("%s", texto);
    if (motivo == CORTADO) sale_el_usuario();
}

void recibe_imagen(void) {
    unsigned longitud = 0;
    unsigned llegados;
    contador c;
    octeto suma = 0;

    c = recibe_atento();
    if (c >= 0) {
        longitud = (unsigned)c << 8;
        c = recibe_atento();
    }
    if (c < 0) {
        imagen_incompleta(c, FALSO, 0, 0);
        return;
    }
    longitud |= (unsigned)c;
    // Every announced byte is read, even those that do not fit, so that the line
    // stays in step with the board.
    for (llegados = 0; llegados < longitud; llegados++) {
        if (estado_toca()) estado("recibiendo una imagen: %u de %u bytes", llegados, longitud);
        c = recibe_atento();
        if (c < 0) break;
        if (llegados < TAM_BUFFER) buffer[llegados] = (octeto)c;
        suma += (octeto)c;
    }
    if (c >= 0) c = recibe_atento();  // the sum
    if (c < 0) {
        imagen_incompleta(c, VERDADERO, llegados, longitud);
        return;
    }
    if ((octeto)c != suma) {
        printf("\nError en la transmisi\xA2n\n");
        registro_mensaje("Error en la transmisi\xA2n");
        return;
    }
    if (longitud > TAM_BUFFER) {
        printf("\nError: la imagen de %u bytes no cabe en la memoria (m\xA0ximo %u bytes)\n",
               longitud, (unsigned)TAM_BUFFER);
        registro_mensaje("Error: la imagen de %u bytes no cabe en la memoria (m\xA0ximo %u bytes)",
                         longitud, (unsigned)TAM_BUFFER);
        return;
    }

    // The count stops here: the image is whole, and what waits is the user.
    estado("imagen de %u bytes recibida entera: se espera su nombre", longitud);
    pide_y_guarda((uint16_t)longitud);
}

// A source file given up (motivo: SIN_RESPUESTA, the board stopped echoing, or
// CORTADO): the file, its line and the nesting depth; every file of the chain closed.
static void fuente_detenida(contador motivo, const char* nombre, unsigned linea, contador nivel) {
    if (motivo == CORTADO) {
        printf("\nEnv\xA1o de %s interrumpido con CONTROL S en su l\xA1nea %u (nivel %d)\n", nombre,
               linea, nivel);
        registro_mensaje("Env\xA1o de %s interrumpido con CONTROL S en su l\xA1nea %u (nivel %d)",
                         nombre, linea, nivel);
        sale_el_usuario();
    } else {
        printf("\nLa placa no contesta: se deja de enviar %s en su l\xA1nea %u (nivel %d)\n",
               nombre, linea, nivel);
        registro_mensaje("La placa no contesta: se deja de enviar %s en su l\xA1nea %u (nivel %d)",
                         nombre, linea, nivel);
        cierra_fuentes();
    }
}

// A requested name as the messages show it: a control byte (a NUL, a CR, an ESC)
// as '?', so that it neither cuts nor moves the line it is shown in.
static void nombre_visible(char* destino, size_t tam, const char* nombre, octeto longitud) {
    size_t i;

    for (i = 0; i + 1 < tam && i < longitud; i++) {
        octeto c = (octeto)nombre[i];
        destino[i] = c < 0x20 || c == 0x7F ? '?' : (char)c;
    }
    destino[i] = '\0';
}

void envia_fichero(void) {
    octeto longitud = 0;
    contador i = 0;
    contador nivel;
    contador dato;
    int c;
    char nombre[sizeof buf_load_file];  // this file's, for the messages
    const char* motivo;                 // why a name is refused
    unsigned linea = 1;
    logico fin_de_linea;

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
            printf("\nPetici\xA2n de fichero interrumpida con CONTROL S\n");
            registro_mensaje("Petici\xA2n de fichero interrumpida con CONTROL S");
            sale_el_usuario();
        } else if (i == 0 && longitud == 0) {
            printf("\nError: la placa pidi\xA2 un fichero y dej\xA2 de enviar su nombre\n");
            registro_mensaje("Error: la placa pidi\xA2 un fichero y dej\xA2 de enviar su nombre");
        } else {
            printf("\nError: la placa dej\xA2 de enviar el nombre del fichero (%d de %u bytes)\n",
                   i, (unsigned)longitud);
            registro_mensaje(
                "Error: la placa dej\xA2 de enviar el nombre del fichero (%d de %u bytes)", i,
                (unsigned)longitud);
        }
        este_fichero = INPUT_SOURCE - 1;
        return;
    }
    sin_eco = 0;

    este_fichero = INPUT_SOURCE;
    if (INPUT_SOURCE == MAX_FUENTES) {
        printf("\nError: Demasiados ficheros fuente abiertos.\n");
        registro_mensaje("Error: Demasiados ficheros fuente abiertos.");
        este_fichero = INPUT_SOURCE - 1;
        return;
    }
    // A name cut to fit, or one with a NUL byte in it, is not the file the board
    // asked for: it is not looked for. The board reads ordinary files only, and only
    // those beneath this folder (or one the user allowed): an absolute name or one
    // that leads out is refused, and so is the session's log, which would be sent
    // back to the board and grow with what the board shows of it.
    nombre_visible(nombre, sizeof nombre, buf_load_file, longitud);
    errno = 0;
    FD[INPUT_SOURCE] = longitud < sizeof buf_load_file && strlen(buf_load_file) == longitud
                           ? _dos_fopen_beneath(buf_load_file, "rb")
                           : NULL;
    motivo = NULL;
    if (FD[INPUT_SOURCE] != NULL && registro_es(FD[INPUT_SOURCE])) {
        fclose(FD[INPUT_SOURCE]);
        FD[INPUT_SOURCE] = NULL;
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
    INPUT_SOURCE++;
    if (FD[INPUT_SOURCE - 1] == NULL) {
        if (motivo != NULL) {
            printf("\n%s  no permitido: %s.\n", nombre, motivo);
            registro_mensaje("%s  no permitido: %s.", nombre, motivo);
        } else {
            printf("\n%s  no encontrado.\n", nombre);
            registro_mensaje("%s  no encontrado.", nombre);
        }
        INPUT_SOURCE--;
        este_fichero = INPUT_SOURCE - 1;
        return;
    }
    nivel = este_fichero;
    registro_fuente(nombre, (contador)(nivel + 1));

    // One leading CR, then the text with every line end as one CR. After a byte
    // other than CR the board's echo is awaited; after a CR the board works on the
    // line, and the next one goes out once it has been silent for a pause. An end
    // request, a source file given up or Control-S, in this file or in one it asked
    // for, closes this file and every other: the transfer stops at once.
    c = CR;
    do {
        fin_de_linea = (logico)(c == LF);
        if (fin_de_linea) c = CR;
        envia_rs232c((octeto)c);
        if (c == CR) {
            do {
                dato = recibe_atento();
                if (dato == CORTADO) {
                    fuente_detenida(dato, nombre, linea, nivel + 1);
                    return;
                }
                if (dato >= 0) {
                    sin_eco = 0;
                    atiende_octeto((octeto)dato);
                    if (INPUT_SOURCE <= nivel) return;
                }
                if (!pausa()) {
                    fuente_detenida(CORTADO, nombre, linea, nivel + 1);
                    return;
                }
            } while (seriell_rx_status());
        } else {
            dato = recibe_atento();
            if (dato >= 0) {
                sin_eco = 0;
                atiende_octeto((octeto)dato);
                if (INPUT_SOURCE <= nivel) return;
            } else if (dato == CORTADO || ++sin_eco == ESPERAS_ECO) {
                fuente_detenida(dato, nombre, linea, nivel + 1);
                return;
            }
        }
        if (fin_de_linea) linea++;
        if (fin_de_linea && estado_toca())
            estado("enviando %s, l\xA1nea %u, nivel %d", nombre, linea, nivel + 1);
        c = lee_fuente(FD[este_fichero]);
    } while (c != EOF);

    INPUT_SOURCE--;
    fclose(FD[INPUT_SOURCE]);
    este_fichero = INPUT_SOURCE - 1;
}
