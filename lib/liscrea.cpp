// LISCREA: a new node of a string list, both fields empty.
#include <stdlib.h>

#include "libreria.h"

lista Lis_Crea(void) {
    lista Nodo = (lista)malloc(sizeof(Lis_st));
    if (Nodo != NULL) {
        Nodo->Contenido = NULL;
        Nodo->Siguiente = NULL;
    }
    return Nodo;
}
