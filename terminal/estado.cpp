// The program's state for the user's terminal, outside the PC's screen: its window
// title and, in a taller window, the row under the screen. "orbita COM1: carga: ..."
#include <stdarg.h>
#include <stdio.h>

#include <pc/bios.h>
#include <pc/status.h>

#include "orbita.h"

#define TICS_ESTADO 4  // about 0.22 s between two updates of a running count

static contador puerto = 0;  // 0 before the port is chosen
static long ultimo = -TICS_ESTADO;

void estado_puerto(contador com_nr) {
    puerto = com_nr;
    estado("");
}

void estado(const char* formato, ...) {
    char texto[160];
    char linea[192];  // the title takes it whole; the status row cuts it at 80 columns
    va_list argumentos;

    va_start(argumentos, formato);
    vsnprintf(texto, sizeof texto, formato, argumentos);
    va_end(argumentos);
    if (puerto == 0)
        snprintf(linea, sizeof linea, "orbita");
    else if (texto[0] == '\0')
        snprintf(linea, sizeof linea, "orbita COM%d", puerto);
    else
        snprintf(linea, sizeof linea, "orbita COM%d: %s", puerto, texto);
    status_show(linea);
    ultimo = biostime(0, 0);
}

logico estado_toca(void) {
    return (logico)(biostime(0, 0) - ultimo >= TICS_ESTADO);
}
