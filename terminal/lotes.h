// orbita --batch: the session run from a script (lotes.cpp). The command line sets it
// up (each call -1 for a value that cannot be one); lotes runs it and gives the status.
#ifndef LOTES_H
#define LOTES_H

#include "libreria.h"

#define LOTES_ROM 1
#define LOTES_RAM 2
#define LOTES_APLICACION 3
#define LOTES_TERMINAL 4
#define LOTES_RESET 5       // the monitor's warm start alone: reset()
#define LOTES_PRUEBA_RAM 6  // reset(), then hw_test()
#define MAX_ENVIOS 64       // --send files

extern logico por_lotes;  // set by lotes_accion

int lotes_accion(const char* texto);  // rom, ram, app=NOMBRE.bin, terminal, reset, ramtest
logico lotes_sin_terminal(void);      // the action has no terminal: nothing is sent
int lotes_envia(const char* fichero);
int lotes_plazo(const char* segundos);     // --timeout: 1 s or more
int lotes_silencio(const char* segundos);  // --idle: the moment of silence at the end

// The action, the terminal, the status: 0 when everything went and the board said no
// error; 1 when the board reported one, did not answer, a load or a start failed, a
// bank of the RAM test failed or a file to send could not be opened.
int lotes(contador com_nr);
void terminal_por_lotes(void);

// The time limit: plazo_agotado once it has run out; fin_por_plazo says so and ends
// the program with status 1.
logico plazo_agotado(void);
void fin_por_plazo(void);

#endif
