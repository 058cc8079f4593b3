// The option preparation and shortcut matching shared by both menus.
#include <stdlib.h>
#include <string.h>

#include "libreria.h"
#include "menprep.h"

logico Men_PreparaOpcion(const caracter* Opcion, cadena* Nombre, caracter* Atajo,
                         contador* LugarAtajo, tecla* Teclas) {
    *LugarAtajo = Cad_CarPertenece(Opcion, '>');
    // the length plus 2: the two spaces and the NUL when the text holds no marker
    *Nombre = Cad_Crea((contador)(strlen((const char*)Opcion) + 2));
    if (*Nombre == 0) {
        *Atajo = 0;
        return FALSO;
    }
    *Atajo = Men_Examina(Opcion, *Nombre);
    if (*Atajo != 0) {
        Teclas[0] = Car_Minus(*Atajo);
        Teclas[1] = Car_Mayus(*Atajo);
    } else {
        // ESC, which every menu takes anyway: the option adds no key
        Teclas[0] = TEC_ESC;
        Teclas[1] = TEC_ESC;
    }
    return VERDADERO;
}

logico Men_PreparaOpciones(cadena* ListaOpcion, contador Total, cadena* Nombre, caracter* Atajo,
                           contador* LugarAtajo, tecla* Teclas) {
    for (contador i = 0; i < Total; i++) {
        if (!Men_PreparaOpcion(ListaOpcion[i], &Nombre[i], &Atajo[i], &LugarAtajo[i],
                               &Teclas[2 * i])) {
            for (contador j = 0; j < i; j++) free(Nombre[j]);
            return FALSO;
        }
    }
    return VERDADERO;
}

// Codes below 256 fold through the upper-case table; extended keys stay as they are.
static tecla Men_Pliega(tecla Tecla) {
    return Tecla < 0x100 ? Car_Mayus((caracter)Tecla) : Tecla;
}

contador Men_BuscaAtajo(tecla Tecla, const caracter* Atajo, contador Total) {
    tecla Buscada = Men_Pliega(Tecla);
    for (contador i = 0; i < Total; i++)
        if (Atajo[i] != 0 && Men_Pliega(Atajo[i]) == Buscada) return i;
    return -1;
}

void Men_Borra(contador F1, contador C1, contador F2, contador C2) {
    if (F1 < 0) F1 = 0;
    if (C1 < 0) C1 = 0;
    if (F2 > 24) F2 = 24;
    if (C2 > 79) C2 = 79;
    if (F1 > F2 || C1 > C2) return;
    Pan_Borra(0, F1, C1, F2, C2);
}
