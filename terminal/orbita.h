// The main module: the main screen, the board monitor commands, the terminal and
// the file services the board asks for.
#ifndef ORBITA_H
#define ORBITA_H

#include <stdio.h>

#include "libreria.h"

#define TAM_BUFFER 32768  // images loaded or uploaded
#define MAX_ENVIO 0x7FFF  // at most this many bytes of an image are sent
#define MAX_FUENTES 13    // source files open at once
#define MAX_FICHERO 200   // options of the file menu (">Salida" and 199 names)

extern octeto buffer[TAM_BUFFER];
extern char fich[255];
extern FILE* FD[15];
extern contador INPUT_SOURCE;
extern contador este_fichero;
extern char buf_load_file[80];
extern contador fin_terminal;

// MENUF, RESET, EJECUTAR
void abrir_fichero(void);
void reseteo(void);
void ejecuta(uint16_t direccion);
void envia_binario(const char* fichero, uint16_t direccion);
void ejecuta_eforth(void);

// The load read back from the board and compared with buffer: 0 when equal, -1 when
// not (said on the screen). verificar_carga asks for it after every load.
extern logico verificar_carga;
contador verifica_carga(uint16_t direccion, uint16_t n);

// The session's log, when the command line asks for one: registro_abre says on the
// user's terminal why a log cannot be opened (-1); the rest do nothing without one.
int registro_abre(const char* nombre);
void registro_octeto(octeto c);  // a byte the board showed
void registro_fuente(const char* nombre, contador nivel);
void registro_imagen(uint16_t longitud, const char* nombre);
void registro_fin(void);

// The terminal and the board's requests.
void terminal_eforth(void);
void controlador_ficheros(void);
void recibe_imagen(void);
void envia_fichero(void);
void adios(void);
// A checked image of longitud bytes in buffer: asks for the name, saves it.
void pide_y_guarda(uint16_t longitud);

#endif
