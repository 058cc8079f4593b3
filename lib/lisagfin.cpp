// LISAGFIN: appends a string at the end of a list. The list keeps no tail: the walk
// is linear. The node points at the string handed to it; it makes no copy.
#include <stddef.h>

#include "libreria.h"

lista Lis_AgregaFin(lista L, cadena C) {
    lista Nuevo = Lis_Crea();
    lista Ultimo = L;

    if (Nuevo == NULL) return L;
    Nuevo->Contenido = C;
    while (Ultimo->Siguiente != NULL) Ultimo = Ultimo->Siguiente;
    Ultimo->Siguiente = Nuevo;
    return L;
}
