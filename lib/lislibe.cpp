// LISLIBE: frees a list whose strings are its own, as Fch_ListaNombre makes them:
// every node and the string it points at. The null list is no list: nothing to do.
#include <stdlib.h>

#include "libreria.h"

void Lis_Libera(lista L) {
    lista Siguiente;

    while (L != NULL) {
        Siguiente = L->Siguiente;
        free(L->Contenido);
        free(L);
        L = Siguiente;
    }
}
