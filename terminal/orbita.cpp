// PC Terminal ORBITA eFORTH: the main screen. Title, the port, one action, the end.
#include <pc/conio.h>
#include <stdio.h>
#include <string.h>

#include "orbita.h"
#include "pantalla_principal.h"
#include "transmit.h"

#define VERSION "0.01"

// Started with arguments: only --help and --version are understood. Printed on the
// user's terminal as it is, before the PC is switched on.
static int argumentos(int argc, char* argv[]) {
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("orbita %s\n", VERSION);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        printf(
            "Uso: orbita\n"
            "Terminal del PC para la placa ORBITA 535: reinicia la placa por su monitor,\n"
            "carga eForth o una aplicaci\xC3\xB3n (*.bin de la carpeta actual) en su RAM, "
            "la arranca\ny hace de terminal del eForth de la placa.\n\n"
            "Puertos: COM1 es ORBITA_COM1 (por omisi\xC3\xB3n /dev/ttyS0), COM2 es ORBITA_COM2\n"
            "(por omisi\xC3\xB3n /dev/ttyS1). Ejemplo: ORBITA_COM1=/dev/ttyUSB0 orbita\n"
            "En el terminal, CONTROL S termina.\n");
        return 0;
    }
    fprintf(stderr, "Uso: orbita [--help | --version]\n");
    return 2;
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

    if (argc > 1) return argumentos(argc, argv);

    Pan_Define(0);
    Pri_BorraPantalla();
    Prg_Presenta((const caracter*)"PC Terminal ORBITA eFORTH", (const caracter*)VERSION,
                 (const caracter*)"Equipo ORBITA", (const caracter*)"Diciembre 2026");

    Pri_Papel(0);
    Pri_Tinta(7);
    Pri_Mueve(3, 0);
    Pri_Escribe("ORBITA 535 conectado al puerto serie");

    opcion = Men_Horizontal(3, 40, 56, puerto_serie, 1);
    if (opcion == 2) {
        InitCom(2, 9600);
    } else {
        InitCom(1, 9600);
    }

    Pri_Papel(0);
    Pri_Tinta(7);
    Cdr_Dibuja(0, 0, 1, 5, 1, 31, 5, 0);
    opcion = Men_Vertical(6, 1, 10, 31, principal, 2);

    Pri_Papel(0);
    Pri_Tinta(7);
    Pri_Mueve(13, 0);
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

    termina_rs232c();
    return arrancado ? 0 : 1;
}
