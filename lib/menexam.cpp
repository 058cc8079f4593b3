// MENEXAM: the display text and shortcut letter of an option text.
#include "libreria.h"

// Aux receives a space, the text without its '>' markers, and a space; it must hold
// the text's length plus 3 bytes. Each '>' makes the character after it the shortcut
// (the last marker decides; a '>' at the end leaves 0, no shortcut).
caracter Men_Examina(const caracter* Opcion, cadena Aux) {
    caracter Atajo = 0;
    contador j = 0;
    Aux[j++] = ' ';
    for (contador i = 0; Opcion[i] != 0; i++) {
        if (Opcion[i] == '>')
            Atajo = Opcion[i + 1];
        else
            Aux[j++] = Opcion[i];
    }
    Aux[j++] = ' ';
    Aux[j] = 0;
    return Atajo;
}
