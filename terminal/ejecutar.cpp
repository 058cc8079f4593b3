// EJECUTAR: loading an image into the board's memory and starting a program on it,
// through the board monitor's write memory (0x83) and execute (0x86) commands, which
// monitor.cpp puts on the line with their sums and whose answers it reads.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <pc/dos.h>

#include "orbita.h"
#include "termina.h"
#include "transmit.h"

octeto buffer[TAM_BUFFER];
char fich[255];

#define DIR_CARGA 0x8000     // images are loaded into the board's RAM here
#define DIR_ARRANQUE 0x8100  // and started 256 bytes further on

logico ejecuta(uint16_t direccion) {
    const octeto cabecera[2] = {(octeto)(direccion >> 8), (octeto)(direccion & 0xFF)};
    contador respuesta;

    printf("Contador de Programa (PC): %05u - $%04X\n\r", (unsigned)direccion, (unsigned)direccion);
    envia_monitor(0x86, cabecera, sizeof cabecera, NULL, 0, NULL);
    respuesta = recibe_monitor();
    if (respuesta == 0x86) {
        terminal_eforth();
        return VERDADERO;
    }
    printf("ERROR: El programa no pudo ejecutarse\n\r");
    printf("       El microcontrolador no responde\n\r");
    return FALSO;
}

const char* por_que_no_se_lee(int error) {
    switch (error) {
        case ENOENT:
            return "no existe";
        case EISDIR:
            return "es una carpeta";
        case ENXIO:
            return "no es un fichero ordinario";
        case EACCES:
        case EPERM:
            return "no tiene permiso para leerlo";
        default:
            return strerror(error);
    }
}

// The binary to load, open; one that cannot be opened (or that is the session's log)
// is said with the DOS error and, on the line after it, the file, the folder and why;
// the program ends.
static FILE* abre_binario(const char* fichero) {
    char carpeta[256];
    const char* razon;
    FILE* f = _dos_fopen(fichero, "rb");
    int error_dos = _doserrno;

    if (f != NULL && !registro_es(f)) return f;
    if (f != NULL) {
        fclose(f);
        error_dos = 5;  // access denied
        razon = "es el registro (--log)";
    } else {
        razon = por_que_no_se_lee(errno);
    }
    if (_dos_getcwd(carpeta, sizeof carpeta) == NULL) snprintf(carpeta, sizeof carpeta, ".");
    printf("No pudo abrirse el fichero binario ERROR del DOS: %d\n\r", error_dos);
    printf("%s (en la carpeta %s): %s.\n\r", fichero, carpeta, razon);
    termina_programa(ESTADO_FALLO);
}

void comprueba_binario(const char* fichero) {
    fclose(abre_binario(fichero));
}

// The time left at the line's rate: 960 bytes a second.
static void avance_carga(uint16_t i, uint16_t n) {
    if (estado_toca())
        estado("carga: %u de %u bytes (%u %%), quedan %u s", (unsigned)i, (unsigned)n,
               (unsigned)(i * 100UL / n), (unsigned)((n - i + 959) / 960));
}

void envia_binario(const char* fichero, uint16_t direccion) {
    FILE* f;
    uint16_t n;
    octeto cabecera[4];
    contador respuesta;

    f = abre_binario(fichero);
    // One byte less than the buffer: the length must fit in 15 bits.
    n = (uint16_t)fread(buffer, 1, MAX_ENVIO, f);
    fclose(f);

    printf("Fichero binario          : %s\n\r", fichero);
    printf("Longitud del fichero     : %05u - $%04X\n\r", (unsigned)n, (unsigned)n);
    printf("Direccion en ORBITA 535  : %05u - $%04X\n\r", (unsigned)direccion, (unsigned)direccion);

    cabecera[0] = (octeto)(direccion >> 8);
    cabecera[1] = (octeto)(direccion & 0xFF);
    cabecera[2] = (octeto)(n >> 8);
    cabecera[3] = (octeto)(n & 0xFF);
    envia_monitor(0x83, cabecera, sizeof cabecera, buffer, n, avance_carga);

    respuesta = recibe_monitor();
    if (respuesta == 0x83) {
        printf("\n\rLa transmision del programa fue correcta.\n\n\r");
        estado("carga correcta: %u bytes", (unsigned)n);
        // Read back when asked: a board whose memory differs is not started.
        if (verificar_carga && verifica_carga(direccion, n) != 0) termina_programa(ESTADO_FALLO);
        return;
    }
    printf("No pudo transmitirse el programa\n\r");
    termina_programa(ESTADO_FALLO);
}

logico ejecuta_eforth(void) {
    // A file that is not there is found before the board is touched.
    comprueba_binario(fich);
    reseteo();
    vacia_rs232c();
    envia_binario(fich, DIR_CARGA);
    return ejecuta(DIR_ARRANQUE);
}
