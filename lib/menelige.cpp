// MENELIGE: the key loop of a menu whose options all show (the horizontal menu, the
// vertical menu's fixed variant), and the keys that end every menu.
#include "libreria.h"
#include "menprep.h"

// Moves a highlight through options already on screen, redrawing just the one left and the one
// reached, until a key settles the choice. Men_EscribeOpciones must run first with the same arrays
// and starting index, since Men_Elige draws nothing before its first key. Indexes count from 0;
// ESC makes the answer -1, so Men_Horizontal, which adds 1, returns 0.
logico Men_Acaba(tecla Tecla, contador* Respuesta) {
    if (Tecla == TEC_ESC) *Respuesta = -1;
    return Tecla == TEC_ENTER || Tecla == TEC_ESC;
}

static void Men_EscribeOpcion(cadena* Nombre, const contador* LugarAtajo, contador i,
                              logico Resaltada, const contador* Fila, const contador* Columna) {
    if (Resaltada)
        Men_EscribeResaltado(Fila[i], Columna[i], Nombre[i], LugarAtajo[i]);
    else
        Men_EscribeNormal(Fila[i], Columna[i], Nombre[i], LugarAtajo[i]);
}

void Men_EscribeOpciones(cadena* Nombre, const contador* LugarAtajo, contador Total,
                         contador Respuesta, const contador* Fila, const contador* Columna) {
    for (contador i = 0; i < Total; i++)
        Men_EscribeOpcion(Nombre, LugarAtajo, i, i == Respuesta, Fila, Columna);
}

contador Men_Elige(cadena* Nombre, const caracter* Atajo, const contador* LugarAtajo,
                   const tecla* ListaTecla, contador Total, contador Respuesta,
                   const contador* Fila, const contador* Columna, tecla Atras, tecla Adelante) {
    logico Decidido = FALSO;
    while (!Decidido) {
        tecla Tecla = Tec_Validada(ListaTecla);
        if (Men_Acaba(Tecla, &Respuesta)) {
            Decidido = VERDADERO;
        } else if (Tecla == Atras || Tecla == Adelante) {
            // Drawn normal before Respuesta changes, while the index still names the old option.
            Men_EscribeOpcion(Nombre, LugarAtajo, Respuesta, FALSO, Fila, Columna);
            if (Tecla == Atras) {
                Respuesta = Respuesta - 1;
                // The ends wrap: with Total 3, Atras at 0 gives -1, then 2; Adelante at 2 gives 3,
                // then 0.
                if (Respuesta == -1) Respuesta = Total - 1;
            } else {
                Respuesta = Respuesta + 1;
                if (Respuesta == Total) Respuesta = 0;
            }
            Men_EscribeOpcion(Nombre, LugarAtajo, Respuesta, VERDADERO, Fila, Columna);
        } else {
            contador Nuevo = Men_BuscaAtajo(Tecla, Atajo, Total);
            // A negative result keeps the highlight and loops for another key. A match moves the
            // highlight before ending, so the screen shows the option chosen without ENTER.
            if (Nuevo >= 0) {
                Men_EscribeOpcion(Nombre, LugarAtajo, Respuesta, FALSO, Fila, Columna);
                Respuesta = Nuevo;
                Men_EscribeOpcion(Nombre, LugarAtajo, Respuesta, VERDADERO, Fila, Columna);
                Decidido = VERDADERO;
            }
        }
    }
    return Respuesta;
}
