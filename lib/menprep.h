// What the vertical and the horizontal menu share: the option preparation and the
// shortcut matching, the key loop of a menu whose options all show, the blanking of a
// menu's area and a character drawn where it is on the screen. For the menus only.
#ifndef MENPREP_H
#define MENPREP_H

#include "libreria.h"

// Prepares one option text: *Nombre becomes its display text (allocated with Cad_Crea;
// the caller frees it), *Atajo its shortcut letter (0: none), *LugarAtajo the index of
// the shortcut within the display text (0: none), and Teclas[0], Teclas[1] its two
// key-list entries (lower and upper case of the shortcut; ESC twice when it has none).
// FALSO, and *Nombre null, when the display text cannot be allocated.
logico Men_PreparaOpcion(const caracter* Opcion, cadena* Nombre, caracter* Atajo,
                         contador* LugarAtajo, tecla* Teclas);

// Men_PreparaOpcion for the first Total options of ListaOpcion, into the same places
// of Nombre, Atajo, LugarAtajo and, two a time, of Teclas. FALSO, with every display
// text made so far freed, when one cannot be allocated: the menu cannot be shown.
logico Men_PreparaOpciones(cadena* ListaOpcion, contador Total, cadena* Nombre, caracter* Atajo,
                           contador* LugarAtajo, tecla* Teclas);

// The first option, from 0, whose shortcut folds to the same letter as Tecla; -1 when
// none does (a key taken from the menu's key list always finds one).
contador Men_BuscaAtajo(tecla Tecla, const caracter* Atajo, contador Total);

// Draws options 0 to Total - 1, option i at screen row Fila[i], column Columna[i]: the
// option Respuesta (from 0) highlighted, the others normal.
void Men_EscribeOpciones(cadena* Nombre, const contador* LugarAtajo, contador Total,
                         contador Respuesta, const contador* Fila, const contador* Columna);

// ENTER and ESC end every menu, nothing redrawn: VERDADERO for them, with *Respuesta
// (the current option) left as it is after ENTER and -1 after ESC.
logico Men_Acaba(tecla Tecla, contador* Respuesta);

// The key loop of a menu whose options all show, as Men_EscribeOpciones placed them:
// Atras and Adelante move the highlight to the option before and after, round the list;
// ENTER accepts; ESC leaves; a shortcut letter chooses and accepts at once. Nothing is
// redrawn after ENTER or ESC. Returns the option from 0 that was chosen, -1 after ESC.
contador Men_Elige(cadena* Nombre, const caracter* Atajo, const contador* LugarAtajo,
                   const tecla* ListaTecla, contador Total, contador Respuesta,
                   const contador* Fila, const contador* Columna, tecla Atras, tecla Adelante);

// Blanks screen rows F1-F2, columns C1-C2 in black on either display, cut to the
// 80 x 25 screen; nothing when no part of it is on the screen.
void Men_Borra(contador F1, contador C1, contador F2, contador C2);

// Car at screen row Fil, column Col in the ink and paper in force; nothing where that
// is off the screen or is the cell whose writing would scroll it.
void Men_EscribeCar(contador Fil, contador Col, caracter Car);

#endif
