// MENHORIZ: the options of a list side by side on one row.
#include <stdlib.h>
#include <string.h>

#include "libreria.h"
#include "menprep.h"

#define MAX_OPCIONES 25

// Fila, Col1-Col2: the menu's row and span (screen positions from 0, both columns
// included). Returns the number from 1 of the chosen option, 0 after ESC. Left and Right
// move the highlight round the options, ENTER accepts, a shortcut letter chooses and
// accepts at once.
contador Men_Horizontal(contador Fila, contador Col1, contador Col2, cadena* ListaOpcion,
                        contador Resaltado) {
    cadena Nombre[MAX_OPCIONES];
    caracter Atajo[MAX_OPCIONES];
    contador LugarAtajo[MAX_OPCIONES];
    contador Lugar[MAX_OPCIONES];  // the column at which each option begins
    contador Filas[MAX_OPCIONES];  // all on the menu's row
    tecla ListaTecla[2 * MAX_OPCIONES + 5];

    contador Total = Men_TotalOpcion(ListaOpcion);
    if (Total > MAX_OPCIONES) Total = MAX_OPCIONES;
    if (Total < 1) return 0;  // nothing to choose from

    // no memory for a display text: the menu cannot be shown, nothing is chosen
    if (!Men_PreparaOpciones(ListaOpcion, Total, Nombre, Atajo, LugarAtajo, ListaTecla)) return 0;
    contador n = 2 * Total;
    ListaTecla[n++] = TEC_IZQUIERDA;
    ListaTecla[n++] = TEC_DERECHA;
    ListaTecla[n++] = TEC_ENTER;
    ListaTecla[n++] = TEC_ESC;
    ListaTecla[n] = 0;

    // The spare columns go into equal gaps between neighbours; what the gaps leave over
    // is split between the two ends, the odd column after the last option. A single
    // option has no gap and is centred.
    contador Necesario = 0;
    for (contador i = 0; i < Total; i++) Necesario += (contador)strlen((const char*)Nombre[i]);
    contador Restante = (Col2 - Col1 + 1) - Necesario;
    contador Hueco = Total > 1 ? Restante / (Total - 1) : 0;
    contador Sobra = Restante - (Total - 1) * Hueco;
    contador Comienzo = Sobra / 2;
    Lugar[0] = Col1 + Comienzo;
    for (contador i = 1; i < Total; i++)
        Lugar[i] = Lugar[i - 1] + (contador)strlen((const char*)Nombre[i - 1]) + Hueco;

    Men_Borra(Fila, Col1, Fila, Col2);

    if (Resaltado < 1) Resaltado = 1;
    if (Resaltado > Total) Resaltado = Total;
    for (contador i = 0; i < Total; i++) Filas[i] = Fila;
    Men_EscribeOpciones(Nombre, LugarAtajo, Total, Resaltado - 1, Filas, Lugar);
    Usr_Indica((const caracter*)"Elige una opci\xA2n con IZQUIERDA y DERECHA",
               (const caracter*)"Ac\x82ptala con ENTER o pulsando su tecla. ESC para salir");
    Pan_CursorVisible(0);
    contador Respuesta = Men_Elige(Nombre, Atajo, LugarAtajo, ListaTecla, Total, Resaltado - 1,
                                   Filas, Lugar, TEC_IZQUIERDA, TEC_DERECHA);

    for (contador i = 0; i < Total; i++) free(Nombre[i]);
    Usr_BorraZona(0);
    return Respuesta + 1;
}
