// The board's answer to each line of a source file it was sent, and the errors it
// reports: which line of which file, at which nesting level, in the board's words.
#ifndef RESPUESTA_H
#define RESPUESTA_H

#include <stddef.h>

#include "orbita.h"

#define MAX_AVISO 32                // the prompt's bytes
#define MAX_LUGAR (MAX_RUTA + 128)  // "b.f, línea 7, nivel 2: NADA ?"

// The board's prompt, with \r \n \t \\ and \xHH for its control bytes (" ok\r\n" at
// start; "" for a board that has none): -1 for a text that cannot be one.
int respuesta_aviso(const char* texto);

// One line's answer: begun after its CR, fed every byte shown of it.
void respuesta_empieza(void);
void respuesta_octeto(octeto c);
logico respuesta_tiene_aviso(void);  // the board has a prompt
logico respuesta_con_aviso(void);    // it ends with the prompt
logico respuesta_con_texto(void);    // a byte other than a line end came
logico respuesta_es_error(void);     // neither the prompt, nor line ends, nor nothing

// The errors of a transfer, from its outermost file on, each at the line being sent
// of f, a file of the chain. error_de_la_placa locates the answer just taken (title,
// status row, log, and the GNU form of ubica.h); errores_resumen says on the screen
// how many there were and where the first one was (nothing when there was none).
extern logico parar_al_error;  // --stop-on-error: nothing more is sent after one
void errores_empieza(void);
unsigned errores_cuenta(void);
const char* errores_primero(void);
void error_de_la_placa(const fuente* f);
// A line whose echoes came back other than sent: an error too, "eco distinto en ...".
void eco_distinto(const fuente* f);
// A file that f's line asked for and that was not sent (already said on the screen
// and in the log): an error too, in the board's words' place `texto`
// ("lib/x.fth no encontrado").
void fichero_no_enviado(const fuente* f, const char* texto);
// The first error of the transfer as the title shows it: "FILE:LINE: TEXT" in at
// most `ancho` characters (ubica_corto); destino holds ancho + 24 bytes.
void errores_primero_corto(char* destino, size_t ancho);
void errores_resumen(void);
// Every transfer's errors since the program started, and the first of them.
unsigned errores_de_sesion(void);
const char* primer_error_de_sesion(void);

#endif
