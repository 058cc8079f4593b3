// Where a file the board asks for is found, and whether it was sent already.
//
// A relative name is looked for, in this order, beside the file whose line asked for
// it (a nested request), in the working folder, and in each folder of --path, then of
// ORBITA_PATH; an absolute name only as it is. Every look goes through the folder
// rules of _dos_fopen_beneath: ordinary files only, and only beneath the working
// folder or a folder the user allowed (ORBITA_CARPETAS, and the folders of --path
// and ORBITA_PATH, which are allowed by being named). REQUIRE's "unless it was sent"
// compares files by their device and inode, not by the name's text.
#ifndef BUSCA_H
#define BUSCA_H

#include <stdio.h>

#include "orbita.h"

#define MAX_CARPETAS 64  // folders of --path and ORBITA_PATH

// One more folder to look in (--path), allowed to the board too before the PC is on
// (wire_reading_folder). -1 when there are MAX_CARPETAS already, or it cannot be
// allowed any more.
int busca_carpeta(const char* carpeta);
// ORBITA_PATH's folders, separated by ':', after those of --path.
int busca_variable(const char* texto);
// A folder looked in without allowing it (a test allows it with ORBITA_CARPETAS), and
// every folder forgotten.
int busca_en(const char* carpeta);
void busca_carpetas_olvida(void);

// The file named `nombre` (code page 437), asked for by a line of the file at path
// `pide` (NULL: the board's own request, no file asked): the stream, and in `ruta` the
// path it was found by. NULL when no look found it, errno telling why: ENOENT when
// nothing was there, else the first other failure (a name led out of its folder, a
// folder, a device), whose path is then in `ruta`.
FILE* busca_abre(const char* nombre, const char* pide, char* ruta, size_t tam);

// The files sent in this terminal: busca_olvida at its start, busca_anota for each
// file sent, busca_enviado for REQUIRE's question.
void busca_olvida(void);
void busca_anota(FILE* f);
logico busca_enviado(FILE* f);

#endif
