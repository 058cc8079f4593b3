// The vertical menu: the action menu and the file menu as the program calls them, the
// fixed and the scrolling variant, the slice drawn for every current option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libreria.h"
#include "menus_fixture.h"
#include "pc/facade/speaker.h"

namespace {

using kit::celda;
using kit::Opciones;
using kit::papel;
using kit::pulsa;
using kit::texto;

int atributo(int columna, int fila) {
    return celda(columna, fila).attribute & 0x7F;
}

Opciones acciones() {
    return Opciones{">Salida a MS-DOS", "Ejecuta ORBITA eFORTH en R>AM",
                    "Ejecuta ORBITA eFORTH en R>OM", "Ejecuta A>PLICACION en RAM", ">Terminal"};
}

// ">Salida" and n file names F00.BIN, F01.BIN, ...
Opciones ficheros(int n) {
    std::vector<std::string> t{">Salida"};
    for (int i = 0; i < n; i++)
        t.push_back("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".BIN");
    return Opciones(t);
}

std::string nombre(int opcion) {  // display text of option i of ficheros(), as shown
    if (opcion == 0) return " Salida     ";
    const int i = opcion - 1;
    return " F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".BIN    ";
}

bool flechas(int fila, int c1, int ancho, int flecha) {
    for (int c = c1; c < c1 + ancho; c++)
        if (celda(c, fila).character != flecha || atributo(c, fila) != 0x04) return false;
    return true;
}

using VerticalMenu = kit::Pantalla;

TEST_F(VerticalMenu, ActionMenuAsTheProgramCallsIt) {
    Opciones a = acciones();
    pulsa({0x0D});
    EXPECT_EQ(Men_Vertical(6, 1, 10, 31, a.lista(), 2), 2);
    EXPECT_EQ(texto(6, 1, 31), " Salida a MS-DOS               ");
    EXPECT_EQ(texto(7, 1, 31), " Ejecuta ORBITA eFORTH en RAM  ");
    EXPECT_EQ(texto(8, 1, 31), " Ejecuta ORBITA eFORTH en ROM  ");
    EXPECT_EQ(texto(9, 1, 31), " Ejecuta APLICACION en RAM     ");
    EXPECT_EQ(texto(10, 1, 31), " Terminal                      ");
    // the second highlighted, as wide as its display text (30 columns), 'A' emphasised
    for (int c = 1; c <= 30; c++) EXPECT_EQ(atributo(c, 7), c == 28 ? 0x7A : 0x70) << c;
    EXPECT_EQ(papel(31, 7), 0);
    const int atajos[][2] = {{6, 2}, {8, 28}, {9, 11}, {10, 2}};  // S, O, P, T
    for (auto& a : atajos) EXPECT_EQ(atributo(a[1], a[0]), 0x0A) << a[0];
    EXPECT_EQ(atributo(3, 6), 0x07);
    EXPECT_FALSE(pc::video::text_screen().cursor_visible());
    for (int c = 0; c < 80; c++) EXPECT_EQ(papel(c, 22), 0);  // prompt lines cleared
}

TEST_F(VerticalMenu, ActionMenuKeys) {
    struct Caso {
        std::vector<unsigned> teclas;
        contador esperado;
        int fila_resaltada;
    } casos[] = {
        {{'t'}, 5, 10},
        {{'T'}, 5, 10},
        {{'s'}, 1, 6},
        {{'a'}, 2, 7},
        {{'O'}, 3, 8},
        {{'p'}, 4, 9},
        {{TEC_ARRIBA, TEC_ARRIBA, 0x1B}, 0, 10},  // wraps from the first to the last
        {{TEC_ABAJO, TEC_ABAJO, TEC_ABAJO, TEC_ABAJO, 0x0D}, 1, 6},  // and back
        // refused in the fixed variant: paging, Left, Right, Home, End, other letters
        {{TEC_AVPAG, TEC_REPAG, TEC_IZQUIERDA, TEC_DERECHA, 0x147, 0x14F, 'x', 0x0D}, 2, 7},
    };
    for (auto& k : casos) {
        Opciones a = acciones();
        for (unsigned t : k.teclas) pulsa({t});
        EXPECT_EQ(Men_Vertical(6, 1, 10, 31, a.lista(), 2), k.esperado);
        for (int f = 6; f <= 10; f++)
            EXPECT_EQ(papel(1, f), f == k.fila_resaltada ? 7 : 0) << k.esperado << " row " << f;
    }
}

TEST_F(VerticalMenu, PageDownRefusedWithOneBeep) {
    Opciones a = acciones();
    Son_Encendido = VERDADERO;
    pulsa({TEC_AVPAG, 0x0D});
    EXPECT_EQ(Men_Vertical(6, 1, 10, 31, a.lista(), 2), 2);
    EXPECT_EQ(pc::speaker::record().sounds, 1u);
}

TEST_F(VerticalMenu, FileMenuFixedWithFourFiles) {
    Opciones f = ficheros(4);
    Son_Encendido = VERDADERO;
    pulsa({TEC_REPAG, TEC_ABAJO, 0x0D});  // as many options as rows: paging refused
    EXPECT_EQ(Men_Vertical(6, 35, 10, 46, f.lista(), 1), 2);
    EXPECT_EQ(pc::speaker::record().sounds, 1u);
    for (int i = 0; i < 5; i++) EXPECT_EQ(texto(6 + i, 35, 46), nombre(i)) << i;
}

// The slice shown for every current option r of 12 options in 5 rows.
TEST_F(VerticalMenu, ScrollingSliceForEveryCurrentOption) {
    for (int r = 0; r < 12; r++) {
        Opciones f = ficheros(11);
        pulsa({0x1B});
        EXPECT_EQ(Men_Vertical(6, 35, 10, 46, f.lista(), r + 1), 0);
        // row by row: -1 up arrows, -2 down arrows, else the option shown
        std::vector<int> filas;
        if (r <= 2)
            filas = {0, 1, 2, 3, -2};
        else if (r <= 8)
            filas = {-1, r - 1, r, r + 1, -2};
        else
            filas = {-1, 8, 9, 10, 11};
        for (int i = 0; i < 5; i++) {
            const int fila = 6 + i;
            if (filas[i] == -1) {
                EXPECT_TRUE(flechas(fila, 35, 12, 24)) << "r " << r << " row " << fila;
            } else if (filas[i] == -2) {
                EXPECT_TRUE(flechas(fila, 35, 12, 25)) << "r " << r << " row " << fila;
            } else {
                EXPECT_EQ(texto(fila, 35, 46), nombre(filas[i])) << "r " << r;
                EXPECT_EQ(papel(35, fila), filas[i] == r ? 7 : 0) << "r " << r << " row " << fila;
            }
        }
    }
}

TEST_F(VerticalMenu, ScrollingKeys) {
    struct Caso {
        contador resaltado;
        std::vector<unsigned> teclas;
        contador esperado;
    } casos[] = {
        {4, {TEC_AVPAG, 0x0D}, 9},              // 3 -> 8
        {4, {TEC_AVPAG, TEC_AVPAG, 0x0D}, 12},  // 8 -> 13, cut to 11
        {12, {TEC_REPAG, 0x0D}, 7},             // 11 -> 6
        {5, {TEC_REPAG, 0x0D}, 1},              // 4 -> -1, cut to 0
        {1, {TEC_ARRIBA, 0x0D}, 1},             // the highlight stops at the top
        {12, {TEC_ABAJO, 0x0D}, 12},            // and at the bottom
        {1, {TEC_ABAJO, TEC_ABAJO, TEC_ARRIBA, 0x0D}, 2},
        {3, {'S'}, 1},
        {1,
         {TEC_IZQUIERDA, TEC_DERECHA, TEC_INICIO, TEC_FIN, 'x', TEC_ESC},
         0},  // refused, then ESC
    };
    for (auto& k : casos) {
        Opciones f = ficheros(11);
        for (unsigned t : k.teclas) pulsa({t});
        EXPECT_EQ(Men_Vertical(6, 35, 10, 46, f.lista(), k.resaltado), k.esperado) << k.resaltado;
    }
}

TEST_F(VerticalMenu, ShortcutInTheScrollingVariantRedrawsAroundTheChoice) {
    std::vector<std::string> t{">Salida"};
    for (int i = 0; i < 9; i++) t.push_back("F0" + std::to_string(i) + ".BIN");
    t.push_back("Ultimo >Z");
    t.push_back("F99.BIN");
    Opciones f(t);
    pulsa({'z'});
    EXPECT_EQ(Men_Vertical(6, 35, 10, 46, f.lista(), 1), 11);
    EXPECT_TRUE(flechas(6, 35, 12, 24));
    EXPECT_EQ(texto(7, 35, 46), " F07.BIN    ");
    EXPECT_EQ(texto(9, 35, 46), " Ultimo Z   ");
    EXPECT_EQ(papel(35, 9), 7);
    EXPECT_EQ(atributo(43, 9), 0x7A);  // Z emphasised
    EXPECT_EQ(texto(10, 35, 46), " F99.BIN    ");
}

TEST_F(VerticalMenu, EvenWindow) {
    Opciones f = ficheros(9);  // 10 options in 4 rows
    pulsa({0x1B});
    EXPECT_EQ(Men_Vertical(6, 35, 9, 46, f.lista(), 6), 0);
    EXPECT_TRUE(flechas(6, 35, 12, 24));
    EXPECT_EQ(texto(7, 35, 46), nombre(5));
    EXPECT_EQ(papel(35, 7), 7);
    EXPECT_EQ(texto(8, 35, 46), nombre(6));
    EXPECT_TRUE(flechas(9, 35, 12, 25));
}

TEST_F(VerticalMenu, WindowsOfOneAndTwoRows) {
    struct Caso {
        int filas, total;
        contador resaltado;
        std::vector<int> esperado;  // -1 up arrows, -2 down arrows, else option highlighted
    } casos[] = {
        {1, 3, 1, {-2}},    {1, 3, 2, {-1}},     {1, 3, 3, {-1}},
        {2, 5, 1, {0, -2}}, {2, 5, 3, {-1, -2}}, {2, 5, 5, {-1, 4}},
    };
    for (auto& k : casos) {
        kit::llena(' ', 0x07);
        Opciones f = ficheros(k.total - 1);
        pulsa({0x0D});
        EXPECT_EQ(Men_Vertical(6, 35, 6 + k.filas - 1, 46, f.lista(), k.resaltado), k.resaltado);
        for (size_t i = 0; i < k.esperado.size(); i++) {
            const int fila = 6 + static_cast<int>(i);
            const int e = k.esperado[i];
            if (e < 0) {
                EXPECT_TRUE(flechas(fila, 35, 12, e == -1 ? 24 : 25)) << k.resaltado << " " << i;
            } else {
                EXPECT_EQ(texto(fila, 35, 46), nombre(e));
                EXPECT_EQ(papel(35, fila), 7);
            }
        }
        EXPECT_EQ(texto(6 + k.filas, 35, 46), std::string(12, ' '));  // below the window
    }
}

TEST_F(VerticalMenu, LongFileNamesAreCutToTheWindow) {
    kit::llena('.', 0x07);
    Cdr_Dibuja(0, 0, 1, 5, 1, 12, 5, 34);
    Opciones f{">Salida", "ABCDEFGH.BIN", "ABCDEFGHIJKL>M", "ABCDEFGHIJ>KL"};
    pulsa({'m'});  // the shortcut still chooses the option whose letter was cut off
    EXPECT_EQ(Men_Vertical(6, 35, 10, 46, f.lista(), 1), 3);
    EXPECT_EQ(texto(7, 35, 46), " ABCDEFGH.BI");
    EXPECT_EQ(texto(8, 35, 46), " ABCDEFGHIJK");
    EXPECT_EQ(texto(9, 35, 46), " ABCDEFGHIJK");
    EXPECT_EQ(atributo(46, 9), 0x0A);  // K, inside the cut, emphasised
    EXPECT_EQ(atributo(46, 8), 0x70);  // M was cut off: nothing emphasised
    for (int fila = 6; fila <= 10; fila++) EXPECT_EQ(celda(47, fila).character, 0xB3) << fila;
    EXPECT_EQ(celda(48, 8).character, '.');
}

TEST_F(VerticalMenu, OddWindowsAndLists) {
    Opciones vacia({});
    EXPECT_EQ(Men_Vertical(6, 1, 10, 31, vacia.lista(), 1), 0);  // no key read
    Opciones a = acciones();
    EXPECT_EQ(Men_Vertical(6, 10, 10, 9, a.lista(), 1), 0);  // no column
    EXPECT_EQ(Men_Vertical(6, 1, 5, 31, a.lista(), 1), 0);   // no row
    pulsa({0x0D});
    EXPECT_EQ(Men_Vertical(6, 1, 10, 31, a.lista(), 9), 5);  // taken as the last
    // windows running off the right and the bottom of the screen: nothing wraps round
    Opciones f = ficheros(11);
    kit::llena('.', 0x07);
    pulsa({0x0D});
    EXPECT_EQ(Men_Vertical(10, 75, 14, 86, f.lista(), 12), 12);
    EXPECT_TRUE(flechas(10, 75, 5, 24));
    EXPECT_EQ(texto(12, 75, 79), " F08.");
    for (int fila = 0; fila < 22; fila++)
        EXPECT_EQ(texto(fila, 0, 74), std::string(75, '.')) << fila;
    kit::llena('.', 0x07);
    pulsa({0x0D});
    EXPECT_EQ(Men_Vertical(20, 0, 27, 11, f.lista(), 1), 1);
    EXPECT_EQ(texto(20, 0, 11), nombre(0));
    EXPECT_EQ(texto(24, 0, 11), nombre(4));
    for (int fila = 0; fila < 20; fila++) EXPECT_EQ(texto(fila, 0, 79), std::string(80, '.'));
    // arrows along the bottom row up to the last column: the screen does not scroll
    kit::llena('.', 0x07);
    pulsa({0x0D});
    EXPECT_EQ(Men_Vertical(20, 68, 24, 79, f.lista(), 1), 1);
    EXPECT_TRUE(flechas(24, 68, 11, 25));
    EXPECT_EQ(celda(79, 24).character, ' ');  // blanked with the window, no arrow
    EXPECT_EQ(texto(0, 0, 79), std::string(80, '.'));
}

}  // namespace

namespace {

std::string fila_de_ayuda(const std::string& texto_) {
    return texto_ + std::string(80 - texto_.size(), ' ');
}

const std::string kAcepta = "Ac\x82ptala con ENTER o pulsando su tecla. ESC para salir";

// The fixed variant draws once and then only the two options a move concerns: a
// refused key redraws nothing.
TEST_F(VerticalMenu, FixedVariantWhileWaiting) {
    Opciones a = acciones();
    std::vector<std::string> ayuda;
    std::vector<char> garabato;  // what stands where the test scribbled at the first wait
    kit::al_esperar([&](int n) {
        ayuda.push_back(texto(22, 0, 79));
        ayuda.push_back(texto(23, 0, 79));
        if (n == 0) {
            pc::video::text_screen().at(20, 9) = {'#', 0x07};  // inside option 4's row
            pulsa({TEC_AVPAG});                                // refused
        } else {
            garabato.push_back(static_cast<char>(celda(20, 9).character));
            pulsa({n == 1 ? unsigned{TEC_ABAJO} : 0x0Du});
        }
    });
    EXPECT_EQ(Men_Vertical(6, 1, 10, 31, a.lista(), 2), 3);
    EXPECT_EQ(ayuda[0], fila_de_ayuda("Elige una opci\xA2n con ARRIBA y ABAJO"));
    EXPECT_EQ(ayuda[1], fila_de_ayuda(kAcepta));
    EXPECT_EQ(garabato, (std::vector<char>{'#', '#'}));  // option 4 was never redrawn
}

// The scrolling variant redraws the whole window before every key, also after a move
// that changed nothing.
TEST_F(VerticalMenu, ScrollingVariantRedrawsBeforeEveryKey) {
    Opciones f = ficheros(11);
    std::vector<std::string> ayuda;
    std::vector<std::string> fila7;
    kit::al_esperar([&](int n) {
        ayuda.push_back(texto(22, 0, 79));
        ayuda.push_back(texto(23, 0, 79));
        fila7.push_back(texto(7, 35, 46));
        pc::video::text_screen().at(40, 7) = {'#', 0x07};
        const unsigned teclas[] = {TEC_ARRIBA, TEC_ABAJO, 0x0D};
        pulsa({teclas[n < 2 ? n : 2]});
    });
    EXPECT_EQ(Men_Vertical(6, 35, 10, 46, f.lista(), 1), 2);
    EXPECT_EQ(ayuda[0], fila_de_ayuda("Elige una opci\xA2n con ARRIBA, ABAJO o por p\xA0ginas"));
    EXPECT_EQ(ayuda[1], fila_de_ayuda(kAcepta));
    // Up on the first option moved nothing, yet the scribble is gone
    EXPECT_EQ(fila7, (std::vector<std::string>{nombre(1), nombre(1), nombre(1)}));
}

}  // namespace

namespace {

TEST_F(VerticalMenu, OptionsAfterThe256thAreIgnored) {
    std::vector<std::string> t;
    for (int i = 0; i < 299; i++) t.push_back("F" + std::to_string(i) + ".BIN");
    t.push_back("Ultima >Z");  // the 300th: its letter is not taken
    Opciones f(t);
    pulsa({'z', TEC_AVPAG, 0x0D});
    EXPECT_EQ(Men_Vertical(6, 35, 10, 46, f.lista(), 253), 256);  // 252 + 5, cut to 255
    EXPECT_EQ(texto(10, 35, 46), " F255.BIN   ");                 // the last shown, at the bottom
}

}  // namespace
