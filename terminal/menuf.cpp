// MENUF: the application menu. Offers the *.bin files of the current folder and
// runs the chosen one as eForth is run: reset, load at 0x8000, start at 0x8100.
#include <pc/conio.h>
#include <stdio.h>
#include <string.h>

#include "orbita.h"

logico abrir_fichero(void) {
    cadena menuposible[MAX_FICHERO + 1];
    contador opcion;
    contador total = 1;
    lista nombres = Fch_ListaNombre("*.bin");
    lista nombre;

    menuposible[0] = (cadena) ">Salida";
    for (nombre = nombres; nombre != NULL && total < MAX_FICHERO; nombre = nombre->Siguiente) {
        menuposible[total++] = nombre->Contenido;
    }
    menuposible[total] = NULL;

    Cdr_Dibuja(0, 0, 1, 5, 1, 12, 5, 34);
    opcion = Men_Vertical(6, 35, 10, 46, menuposible, 1);

    Pan_Papel(0);
    Pan_Tinta(7);
    Pan_Mueve(13, 0);
    Pan_CursorVisible(1);

    if (opcion == 0 || opcion == 1) {
        Lis_Libera(nombres);
        return VERDADERO;
    }
    snprintf(fich, sizeof fich, "%s", (const char*)menuposible[opcion - 1]);
    Lis_Libera(nombres);  // the menu's names are the list's: fich keeps the chosen one
    return ejecuta_eforth();
}
