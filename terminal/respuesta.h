// The board's answer to each line of a source file it was sent, and the errors it
// reports: which line of which file, at which nesting level, in the board's words.
#ifndef RESPUESTA_H
#define RESPUESTA_H

#include "libreria.h"

#define MAX_AVISO 32   // the prompt's bytes
#define MAX_LUGAR 160  // "b.f, línea 7, nivel 2: NADA ?"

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

// The errors of a transfer, from its outermost file on. error_de_la_placa locates the
// answer just taken (title, status row, log); errores_resumen says on the screen how
// many there were and where the first one was (nothing when there was none).
extern logico parar_al_error;  // --stop-on-error: nothing more is sent after one
void errores_empieza(void);
unsigned errores_cuenta(void);
const char* errores_primero(void);
void error_de_la_placa(const char* nombre, unsigned linea, contador nivel);
// A line whose echoes came back other than sent: an error too, "eco distinto en ...".
void eco_distinto(const char* nombre, unsigned linea);
void errores_resumen(void);
// Every transfer's errors since the program started, and the first of them.
unsigned errores_de_sesion(void);
const char* primer_error_de_sesion(void);

#endif
