// PC Terminal ORBITA eFORTH: the main screen. Title, the port, one action, the end.
#include <pc/conio.h>
#include <pc/fault.h>
#include <pc/wiring.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "argumentos.h"
#include "fallos_pc.h"
#include "lotes.h"
#include "orbita.h"
#include "termina.h"
#include "transmit.h"

#define VERSION "0.01"

// A failure of the PC itself (a device that cannot be opened, lost or stopped, a
// quit signal, no font): said, and the program ends with the PC's status.
static void al_fallar_el_pc(const struct pc_report* informe) {
    fallos_dice(informe);
    // The PC is off: the link's close in termina_programa would switch it on again.
    // The status is never 0 here, and the log and the batch end at exit as ever.
    exit(informe->status);
}

int main(int argc, char* argv[]) {
    cadena puerto_serie[] = {(cadena) "COM>1", (cadena) "COM>2", NULL};
    cadena principal[] = {(cadena) ">Salida a MS-DOS",
                          (cadena) "Ejecuta ORBITA eFORTH en R>AM",
                          (cadena) "Ejecuta ORBITA eFORTH en R>OM",
                          (cadena) "Ejecuta A>PLICACION en RAM",
                          (cadena) ">Terminal",
                          NULL};
    contador opcion;
    logico arrancado = VERDADERO;  // FALSO: the board did not confirm the start
    int salida;

    abre_estandar();
    // The PC reports its failures and notices as facts; the program words them.
    pc_on_fault(al_fallar_el_pc);
    line_notices(fallos_aviso);
    wire_program_name("orbita");
    salida = argumentos(argc, argv, VERSION);
    if (salida >= 0) termina_programa(salida);
    if (por_lotes) termina_programa(lotes(puerto_de_lotes));

    Pan_Define(0);
    estado("");
    Pan_BorraPantalla();
    Prg_Presenta((const caracter*)"PC Terminal ORBITA eFORTH", (const caracter*)VERSION,
                 (const caracter*)"Equipo ORBITA", (const caracter*)"Diciembre 2026");

    Pan_Papel(0);
    Pan_Tinta(7);
    Pan_Mueve(3, 0);
    Pan_Escribe((const caracter*)"ORBITA 535 conectado al puerto serie");

    opcion = Men_Horizontal(3, 40, 56, puerto_serie, 1);
    if (opcion == 2) {
        InitCom(2, 9600);
        estado_puerto(2);
    } else {
        InitCom(1, 9600);
        estado_puerto(1);
    }

    Pan_Papel(0);
    Pan_Tinta(7);
    Cdr_Dibuja(0, 0, 1, 5, 1, 31, 5, 0);
    opcion = Men_Vertical(6, 1, 10, 31, principal, 2);

    Pan_Papel(0);
    Pan_Tinta(7);
    Pan_Mueve(13, 0);
    Pan_CursorVisible(1);

    switch (opcion) {
        case 2:
            strcpy(fich, "eforth.bin");
            arrancado = ejecuta_eforth();
            break;
        case 3:
            reseteo();
            arrancado = ejecuta(0x0100);
            break;
        case 4:
            arrancado = abrir_fichero();
            break;
        case 5:
            terminal_eforth();
            break;
        default:  // 1, ">Salida a MS-DOS", and 0, ESC
            break;
    }

    termina_programa(arrancado ? ESTADO_BIEN : ESTADO_FALLO);
}
