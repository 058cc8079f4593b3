// MENVERT: the options of a list one per row inside a window, fixed or scrolling.
#include <stdlib.h>
#include <string.h>

#include "libreria.h"
#include "menprep.h"

#define MAX_OPCIONES 256

static const caracter Men_AyudaFijo_[] = "Elige una opci\xA2n con ARRIBA y ABAJO";
static const caracter Men_AyudaMovil_[] = "Elige una opci\xA2n con ARRIBA, ABAJO o por p\xA0ginas";
static const caracter Men_AyudaAcepta_[] =
    "Ac\x82ptala con ENTER o pulsando su tecla. ESC para salir";

// A row of Ancho arrows (character 24 up, 25 down) in red on black from row Fil,
// column Col; the columns off the screen are skipped.
static void Men_IndicaFlechas(contador Fil, contador Col, contador Ancho, caracter Flecha) {
    Pan_Papel(0);
    Pan_Tinta(4);
    for (contador k = 0; k < Ancho; k++) Men_EscribeCar(Fil, Col + k, Flecha);
}

static void Men_IndicaArriba(contador Fil, contador Col, contador Ancho) {
    Men_IndicaFlechas(Fil, Col, Ancho, 24);
}

static void Men_IndicaAbajo(contador Fil, contador Col, contador Ancho) {
    Men_IndicaFlechas(Fil, Col, Ancho, 25);
}

// The slice of Alto options around option Resaltado (from 0), which stands on the
// window's middle row (the upper of the two when Alto is even) unless the slice meets
// an end of the list. A row of arrows replaces the first row when options lie above
// the slice, the last when options lie below it.
static void Men_EscribeTrozo(cadena* Nombre, contador* LugarAtajo, contador Total,
                             contador Resaltado, contador Fil, contador Col, contador Ancho,
                             contador Alto) {
    contador Primero = Resaltado - (Alto - 1) / 2;
    contador Ultimo = Resaltado + Alto / 2;
    if (Primero < 0) {
        Ultimo = Ultimo - Primero;
        Primero = 0;
    }
    if (Ultimo >= Total) {
        Primero = Primero - (Ultimo - Total + 1);
        Ultimo = Total - 1;
    }
    Men_Borra(Fil, Col, Fil + Alto - 1, Col + Ancho - 1);
    contador Pos = Fil;
    for (contador i = Primero; i <= Ultimo; i++, Pos++) {
        if (i == Primero && Primero != 0)
            Men_IndicaArriba(Pos, Col, Ancho);
        else if (i == Ultimo && Ultimo != Total - 1)
            Men_IndicaAbajo(Pos, Col, Ancho);
        else if (i == Resaltado)
            Men_EscribeResaltado(Pos, Col, Nombre[i], LugarAtajo[i]);
        else
            Men_EscribeNormal(Pos, Col, Nombre[i], LugarAtajo[i]);
    }
}

// Every option on its own row; Up and Down wrap round the list.
static contador Men_VerticalFijo(cadena* Nombre, caracter* Atajo, contador* LugarAtajo,
                                 tecla* ListaTecla, contador Total, contador Resaltado,
                                 contador Fil, contador Col) {
    contador Fila[MAX_OPCIONES];
    contador Columna[MAX_OPCIONES];
    for (contador i = 0; i < Total; i++) {
        Fila[i] = Fil + i;
        Columna[i] = Col;
    }
    Men_EscribeOpciones(Nombre, LugarAtajo, Total, Resaltado - 1, Fila, Columna);
    Usr_Indica(Men_AyudaFijo_, Men_AyudaAcepta_);
    contador Respuesta = Men_Elige(Nombre, Atajo, LugarAtajo, ListaTecla, Total, Resaltado - 1,
                                   Fila, Columna, TEC_ARRIBA, TEC_ABAJO);
    return Respuesta + 1;
}

// A slice of the list; the highlight stops at both ends, Page Up and Page Down move by
// the window's height. The whole window is redrawn before every key.
static contador Men_VerticalMovil(cadena* Nombre, caracter* Atajo, contador* LugarAtajo,
                                  tecla* ListaTecla, contador Total, contador Resaltado,
                                  contador Fil, contador Col, contador Ancho, contador Alto) {
    contador Respuesta = Resaltado - 1;
    Usr_Indica(Men_AyudaMovil_, Men_AyudaAcepta_);

    logico Decidido = FALSO;
    while (!Decidido) {
        Men_EscribeTrozo(Nombre, LugarAtajo, Total, Respuesta, Fil, Col, Ancho, Alto);
        tecla Tecla = Tec_Validada(ListaTecla);
        if (Men_Acaba(Tecla, &Respuesta)) {
            Decidido = VERDADERO;
        } else if (Tecla == TEC_ARRIBA || Tecla == TEC_REPAG) {
            Respuesta = Respuesta - (Tecla == TEC_ARRIBA ? 1 : Alto);
            if (Respuesta < 0) Respuesta = 0;
        } else if (Tecla == TEC_ABAJO || Tecla == TEC_AVPAG) {
            Respuesta = Respuesta + (Tecla == TEC_ABAJO ? 1 : Alto);
            if (Respuesta >= Total) Respuesta = Total - 1;
        } else {
            contador Nuevo = Men_BuscaAtajo(Tecla, Atajo, Total);
            if (Nuevo >= 0) {
                Respuesta = Nuevo;
                Men_EscribeTrozo(Nombre, LugarAtajo, Total, Nuevo, Fil, Col, Ancho, Alto);
                Decidido = VERDADERO;
            }
        }
    }
    return Respuesta + 1;
}

// Fil1, Col1 - Fil2, Col2: the window's corners (screen positions from 0, included).
// Returns the number from 1 of the chosen option, 0 after ESC. Display texts wider than
// the window are cut to its width; options after the 256th are ignored.
contador Men_Vertical(contador Fil1, contador Col1, contador Fil2, contador Col2,
                      cadena* ListaOpcion, contador Resaltado) {
    cadena Nombre[MAX_OPCIONES];
    caracter Atajo[MAX_OPCIONES];
    contador LugarAtajo[MAX_OPCIONES];
    tecla ListaTecla[2 * MAX_OPCIONES + 7];

    contador Total = Men_TotalOpcion(ListaOpcion);
    if (Total > MAX_OPCIONES) Total = MAX_OPCIONES;
    contador Ancho = Col2 - Col1 + 1;
    contador Alto = Fil2 - Fil1 + 1;
    // nothing to choose from, or a window with no room for a character
    if (Total < 1 || Ancho < 1 || Alto < 1) return 0;

    // no memory for a display text: the menu cannot be shown, nothing is chosen
    if (!Men_PreparaOpciones(ListaOpcion, Total, Nombre, Atajo, LugarAtajo, ListaTecla)) return 0;
    for (contador i = 0; i < Total; i++)
        if (strlen((const char*)Nombre[i]) > (size_t)Ancho) Nombre[i][Ancho] = 0;
    logico Cabe = Total <= Alto;
    contador n = 2 * Total;
    ListaTecla[n++] = TEC_ARRIBA;
    ListaTecla[n++] = TEC_ABAJO;
    ListaTecla[n++] = TEC_ENTER;
    ListaTecla[n++] = TEC_ESC;
    if (!Cabe) {
        ListaTecla[n++] = TEC_AVPAG;
        ListaTecla[n++] = TEC_REPAG;
    }
    ListaTecla[n] = 0;

    Men_Borra(Fil1, Col1, Fil2, Col2);
    Pan_CursorVisible(0);

    if (Resaltado < 1) Resaltado = 1;
    if (Resaltado > Total) Resaltado = Total;
    contador Respuesta;
    if (Cabe)
        Respuesta =
            Men_VerticalFijo(Nombre, Atajo, LugarAtajo, ListaTecla, Total, Resaltado, Fil1, Col1);
    else
        Respuesta = Men_VerticalMovil(Nombre, Atajo, LugarAtajo, ListaTecla, Total, Resaltado, Fil1,
                                      Col1, Ancho, Alto);

    for (contador i = 0; i < Total; i++) free(Nombre[i]);
    Usr_BorraZona(0);
    return Respuesta;
}
