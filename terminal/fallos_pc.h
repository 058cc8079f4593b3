// The PC's failures and notices in the program's words: the PC reports facts (a
// port, its device, an errno), the texts are here, one a kind.
#ifndef FALLOS_PC_H
#define FALLOS_PC_H

#include <pc/fault.h>

#include "libreria.h"

// The port's device came from the command line (VERDADERO) or from ORBITA_COMn or
// the default: where a device not found is to be named again.
void fallos_com_de_ordenes(contador com_nr, logico de_ordenes);
// What the program says of a failure (UTF-8, its lines apart; "" for none: a quit
// signal), and of a notice (UTF-8: a line waited for or let go, a terminal too
// small), each valid until the next call.
const char* fallos_texto(const struct pc_report* informe);
const char* fallos_aviso(const struct pc_report* informe);
// The PC's failure said on standard error (the PC is off: the user's terminal is
// back), for the program to end with informe->status.
void fallos_dice(const struct pc_report* informe);

#endif
