// The main module: the main screen, the board monitor commands, the terminal and
// the file services the board asks for.
//
// Texts: what goes to the PC's screen, its status row and the log is code page 437,
// its letters written as their bytes ("l\xA1nea"); what goes to the user's own
// terminal (the help, standard error before the PC is on or after it is off) is
// UTF-8, written as it reads ("línea"): argumentos.cpp, fallos_pc.cpp, termina.cpp
// and registro.cpp's complaints. scripts/textos holds the build to it.
#ifndef ORBITA_H
#define ORBITA_H

#include <stdio.h>

#include "libreria.h"

#define TAM_BUFFER 32768  // images loaded or uploaded
#define MAX_ENVIO 0x7FFF  // at most this many bytes of an image are sent
#define MAX_FUENTES 13    // source files open at once
#define MAX_FICHERO 200   // options of the file menu (">Salida" and 199 names)
#define MAX_VENTANA 255   // bytes of a source file out before their echoes, at most
#define MAX_RUTA 4096     // the path a source file was found by

#define SIN_RESPUESTA (-1)  // recibe_atento: nothing came within the receive time-out
#define CORTADO (-2)        // recibe_atento: the user typed Control-S meanwhile
#define DETENIDO (-3)       // recibe_atento_esc: Esc typed meanwhile
#define ATENCION_MUDA (-4)  // arranque_caliente: the attention byte went unanswered

extern octeto buffer[TAM_BUFFER];
extern char fich[255];
extern char buf_load_file[80];  // the name of the file the board asked for last

// A source file being sent: its stream, the path it was found by, that path as the
// messages show it (a control byte as '?') and the line going out, counted from 1.
typedef struct {
    FILE* fichero;
    char ruta[MAX_RUTA];
    char nombre[MAX_RUTA];
    unsigned linea;
} fuente;

// The chain of source files being sent, the one the board asked for first at the
// bottom: FD[k] is the file of nesting level k + 1, and INPUT_SOURCE, the files open,
// is the depth. The file whose bytes go out is always the top one.
typedef struct {
    fuente FD[MAX_FUENTES];
    contador INPUT_SOURCE;
} pila_fuentes;

extern pila_fuentes fuentes;
extern contador fin_terminal;

// MENUF, RESET, EJECUTAR. VERDADERO: the program started and its terminal ran (or
// the user left the file menu); FALSO: the board did not confirm the start.
logico abrir_fichero(void);
void reseteo(void);
extern logico placa_responde;  // the board answered the last reset
// Where the program looked for the board: "COM1: DEVICE (se elige otro con ...)".
void dice_puerto(void);
logico ejecuta(uint16_t direccion);
void envia_binario(const char* fichero, uint16_t direccion);
// The binary can be read: else said as the load would say it, and the program ends
// with status 1 before anything reaches the board.
void comprueba_binario(const char* fichero);
// Why a file the program was to read (a binary, a file to send) did not open, in words.
const char* por_que_no_se_lee(int error);
logico ejecuta_eforth(void);

// MONITOR, the board monitor's protocol. Control-S typed during a monitor command:
// the message, the program ends with 1 (abandona_monitor).
void abandona_monitor(void);
// A byte of the monitor's answer, 0 to 255, or SIN_RESPUESTA after the receive
// time-out; Control-S typed meanwhile ends the program as abandona_monitor does.
// mira_monitor is that look, for the serial driver's waits (it gives 0, or ends).
contador recibe_monitor(void);
contador mira_monitor(void);
// A command: the command byte, the n_cabecera bytes of cabecera and the n of datos,
// then the 8-bit sum of both (the command byte is not summed). What waits in the ring
// is dropped just before the sum goes, so the next read is the answer. avance, when
// not NULL, is told before each byte of datos how many went.
void envia_monitor(octeto orden, const octeto* cabecera, uint16_t n_cabecera, const octeto* datos,
                   uint16_t n, void (*avance)(uint16_t hecho, uint16_t n));
// The warm start's steps, for reseteo and reset: what waits dropped, the attention
// byte FF and one byte read, what waits dropped again, the warm start 87. The answer
// to 87 (0 to 255, or SIN_RESPUESTA); ATENCION_MUDA, 87 unsent, when
// atencion_obligada and nothing answered FF.
contador arranque_caliente(logico atencion_obligada);

// Control-S: a waiting one is taken out of the keyboard buffer (VERDADERO), the other
// keys stay. recibe_atento: the next byte from the board, 0 to 255, or SIN_RESPUESTA
// after the receive time-out, or CORTADO when Control-S was typed meanwhile.
// recibe_atento_esc, a source file's own receive, gives DETENIDO for Esc typed too.
logico pide_salir(void);
contador recibe_atento(void);
contador recibe_atento_esc(void);
// CORTADO when Control-S waits (taken out of the keyboard buffer), else DETENIDO when
// con_esc and Esc waits, else 0.
contador pide_parar(logico con_esc);

// The load read back from the board and compared with buffer: 0 when equal, -1 when
// not (said on the screen). verificar_carga asks for it after every load.
extern logico verificar_carga;
contador verifica_carga(uint16_t direccion, uint16_t n);

// The session's log, when the command line asks for one: registro_abre says on the
// user's terminal why a log cannot be opened (-1), a FIFO nobody reads and a binary
// of the folder included; the rest do nothing without one. A log that cannot be
// written is said once on the status row and again at the end (registro_perdido).
int registro_abre(const char* nombre);
// --log-time, --hex: each line with the seconds since the session began; each line
// of the board's with its bytes in hex after it. Given before registro_abre.
void registro_opciones(logico con_tiempo, logico con_hex);
void registro_cierra(void);      // the session's end noted, the log closed (at exit too)
void registro_octeto(octeto c);  // a byte the board showed
void registro_fuente(const char* nombre, contador nivel);
void registro_fin_fuente(const char* nombre, contador nivel);
void registro_vuelta(const char* nombre, contador nivel, unsigned linea);  // the one that asked
void registro_imagen(uint16_t longitud, const char* nombre);
void registro_fin(void);
void registro_nota(const char* linea);  // a line of its own, code page 437
// A message of the program during the terminal: printed (formato as printf's) and, each
// of its lines in brackets, in the log.
void mensaje(const char* formato, ...);
logico registro_perdido(void);  // lines of the session could not be written
logico registro_es(FILE* f);    // f is the log's own file
// Why a file of text cannot be written (the log, standard output), in words: plain
// ASCII, said on the screen and on the user's terminal alike.
const char* registro_razon(int error);

// The state shown in the user's terminal's title and status row: estado says it
// now; a running count asks estado_toca first, which holds a few times a second.
void estado_puerto(contador com_nr);
void estado(const char* formato, ...);
logico estado_toca(void);

// The terminal and the board's requests. ventana_eco: the bytes of a source file that
// may go out before their echoes came back (1 unless the command line says more).
extern contador ventana_eco;
// --line-timeout: how long a line's answer or an echo may keep the board silent
// before the file is given up, in seconds (1 to 86400, fractions kept); -1 for a
// text that is not one.
int plazo_de_linea(const char* segundos);
void terminal_eforth(void);
void controlador_ficheros(void);
void recibe_imagen(void);
void envia_fichero(void);
// REQUIRE's request (ESC 5): the same, unless that file was sent in this terminal.
void requiere_fichero(void);
// A source file opened by the program itself, sent as one the board asked for (and
// closed). fuentes.INPUT_SOURCE must be below MAX_FUENTES; buf_load_file names it, or
// `ruta`, the path it was opened by.
void envia_abierto(FILE* f);
void envia_abierto_como(FILE* f, const char* ruta);
void adios(void);
// A byte of the board's output: ESC begins a request, served at once; any other is
// shown (on the screen, or standard output without one) and logged.
void atiende_octeto(octeto c);
// A checked image of longitud bytes in buffer: asks for the name, saves it.
void pide_y_guarda(uint16_t longitud);

#endif
