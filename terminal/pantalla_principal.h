// The main module's own drawing steps, each taken on the display in use: the text
// console, or the graphics display through the library.
#ifndef PANTALLA_PRINCIPAL_H
#define PANTALLA_PRINCIPAL_H

#include "libreria.h"

void Pri_Papel(contador Color);
void Pri_Tinta(contador Color);
void Pri_Mueve(contador Fil, contador Col);
void Pri_Escribe(const char* Texto);
void Pri_BorraPantalla(void);

#endif
