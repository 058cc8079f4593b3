// FCHLISNO: the names of the ordinary files that match a pattern, as a string list
// in the order the directory search gives them; the null pointer when none match.
// Each name is a string of its own, made as long as the name (names on this disk
// can be longer than DOS's twelve characters and are kept whole). An entry whose
// node or string cannot be made is left out.
#include <pc/dos.h>
#include <stdlib.h>
#include <string.h>

#include "libreria.h"

static cadena Fch_CopiaNombre(const char* Nombre) {
    size_t Largo = strlen(Nombre);
    cadena Copia;

    if (Largo > 0x7FFF) return NULL;
    Copia = Cad_Crea((contador)Largo);
    if (Copia != NULL) memcpy(Copia, Nombre, Largo + 1);
    return Copia;
}

lista Fch_ListaNombre(const char* Mascara) {
    struct ffblk Bloque;
    lista Lista = NULL;
    cadena Nombre;
    int Hecho;

    Fch_Inicia();
    Hecho = findfirst(Mascara, &Bloque, 0);
    while (Hecho == 0) {
        Nombre = Fch_CopiaNombre(Bloque.ff_name);
        if (Nombre != NULL) {
            if (Lista == NULL) {
                Lista = Lis_Crea();
                if (Lista != NULL) {
                    Lista->Contenido = Nombre;
                } else {
                    free(Nombre);
                }
            } else {
                Lis_AgregaFin(Lista, Nombre);
            }
        }
        Hecho = findnext(&Bloque);
    }
    return Lista;
}
