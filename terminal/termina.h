// The program's one way out. Every end of either mode passes termina_programa with
// the status it knows; what the end itself finds (a log or a standard output that
// lost lines) can make it worse, never better:
//
//   ESTADO_BIEN   0  the action went, everything was sent, seen and written
//   ESTADO_FALLO  1  something was not done or not seen
//   ESTADO_USO    2  a wrong command line
//   128 + n          signal n (the PC's own end, not this one)
#ifndef TERMINA_H
#define TERMINA_H

#include "libreria.h"

enum estado_programa {
    ESTADO_BIEN = 0,
    ESTADO_FALLO = 1,
    ESTADO_USO = 2,
};

// The link closed, the batch's last line written, then the checks above; the log's
// end and its losses are said by the exit that follows (registro_cierra), once the
// user's terminal is back. A plain function of an int, so that the PC's failures can
// be handed to it.
[[noreturn]] void termina_programa(int estado);

// Descriptors 0, 1 and 2 open, on /dev/null where they were closed: the first thing
// the program does, so that no device or file it opens takes their place and gets
// what is written to standard output or standard error.
void abre_estandar(void);

// Something the session was to do was not done or not seen (a source file given up,
// one the board asked for that was not there or was refused): a batch ends with 1.
void sesion_incompleta(void);
logico sesion_completa(void);

#endif
