// Option lists: counting, display texts, shortcuts, key-list entries, shortcut matching,
// and how an option is drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "libreria.h"
#include "menprep.h"
#include "menus_fixture.h"

namespace {

using kit::celda;
using kit::Opciones;
using kit::papel;
using kit::texto;
using kit::tinta;

const caracter* T(const char* s) {
    return reinterpret_cast<const caracter*>(s);
}

TEST(MenTotalOpcion, CountsUpToTheNullPointer) {
    Opciones vacia({});
    EXPECT_EQ(Men_TotalOpcion(vacia.lista()), 0);
    Opciones dos{"COM>1", "COM>2"};
    EXPECT_EQ(Men_TotalOpcion(dos.lista()), 2);
}

TEST(OptionPreparation, DisplayTextShortcutPositionAndKeys) {
    struct Caso {
        const char* opcion;
        const char* nombre;
        caracter atajo;
        contador lugar;
        tecla teclas[2];
    } casos[] = {
        {"COM>1", " COM1 ", '1', 4, {'1', '1'}},
        {">Salida", " Salida ", 'S', 1, {'s', 'S'}},
        {"EFORTH.BIN", " EFORTH.BIN ", 0, 0, {27, 27}},
        {"abc>", " abc ", 0, 4, {27, 27}},       // a marker at the end: no key, but a position
        {"a>b>c", " abc ", 'c', 2, {'c', 'C'}},  // the last marker decides the key
        {"", "  ", 0, 0, {27, 27}},
        {">a", " a ", 'a', 1, {'a', 'A'}},
        {">A", " A ", 'A', 1, {'a', 'A'}},
        {"Espa>\xA4"
         "a",
         " Espa\xA4"
         "a ",
         0xA4,
         5,
         {0xA4, 0xA5}},                                     // ñ and Ñ
        {">\xA0rbol", " \xA0rbol ", 0xA0, 1, {0xA0, 'A'}},  // á and plain A
        {"Ejecuta ORBITA eFORTH en R>AM", " Ejecuta ORBITA eFORTH en RAM ", 'A', 27, {'a', 'A'}},
    };
    for (auto& k : casos) {
        cadena nombre = nullptr;
        caracter atajo = 0xFF;
        contador lugar = -1;
        tecla teclas[3] = {0xFFFF, 0xFFFF, 0xFFFF};
        ASSERT_TRUE(Men_PreparaOpcion(T(k.opcion), &nombre, &atajo, &lugar, teclas));
        EXPECT_STREQ(reinterpret_cast<char*>(nombre), k.nombre) << k.opcion;
        EXPECT_EQ(atajo, k.atajo) << k.opcion;
        EXPECT_EQ(lugar, k.lugar) << k.opcion;
        EXPECT_EQ(teclas[0], k.teclas[0]) << k.opcion;
        EXPECT_EQ(teclas[1], k.teclas[1]) << k.opcion;
        EXPECT_EQ(teclas[2], 0xFFFF) << k.opcion;  // two entries, no more
        free(nombre);
    }
}

TEST(MenExamina, WritesOnlyTheDisplayText) {
    caracter aux[16];
    memset(aux, 'z', sizeof aux);
    EXPECT_EQ(Men_Examina(T("a>b>c"), aux), 'c');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(aux)), " abc ");
    EXPECT_EQ(aux[6], 'z');  // the text's length plus 3 bytes at most
}

TEST(ShortcutMatching, FoldsBothSidesAndTheUpperOptionWins) {
    // shortcuts: 'a', 'A', ñ, á, none
    const caracter atajos[] = {'a', 'A', 0xA4, 0xA0, 0};
    struct Caso {
        tecla tecla_;
        contador opcion;
    } casos[] = {
        {'a', 0},    {'A', 0},   // either case chooses the first of 'a' and 'A'
        {0xA4, 2},   {0xA5, 2},  // ñ and Ñ
        {0xA0, 0},               // á folds to A: the first option folding to A wins
        {'b', -1},   {27, -1},   // an option without a shortcut never matches
        {0x141, -1},             // an extended key is not folded: not 'A'
    };
    for (auto& k : casos)
        EXPECT_EQ(Men_BuscaAtajo(k.tecla_, atajos, 5), k.opcion) << std::hex << k.tecla_;
    // á alone: á and A reach it; a plain 'a' is not in its key list, but folds the same
    const caracter solo_a_acento[] = {0xA0};
    EXPECT_EQ(Men_BuscaAtajo('A', solo_a_acento, 1), 0);
}

using Drawing = kit::Pantalla;

// Attribute of a cell: paper * 16 + ink.
int atributo(int columna, int fila) {
    return celda(columna, fila).attribute & 0x7F;
}

TEST_F(Drawing, NormalAndHighlightedLooks) {
    Men_EscribeNormal(4, 10, T(" Salida "), 1);
    EXPECT_EQ(texto(4, 10, 17), " Salida ");
    EXPECT_EQ(atributo(10, 4), 0x07);  // light grey on black
    EXPECT_EQ(atributo(11, 4), 0x0A);  // the shortcut: green with the bright bit
    for (int c = 12; c <= 17; c++) EXPECT_EQ(atributo(c, 4), 0x07);

    Men_EscribeResaltado(5, 10, T(" COM1 "), 4);
    EXPECT_EQ(texto(5, 10, 15), " COM1 ");
    for (int c = 10; c <= 15; c++)
        EXPECT_EQ(atributo(c, 5), c == 14 ? 0x7A : 0x70) << c;  // black on grey, '1' green
    EXPECT_EQ(atributo(16, 5), 0x07);  // the bar is as wide as the display text
}

TEST_F(Drawing, ShortcutPositionCases) {
    // no marker: nothing emphasised
    Men_EscribeNormal(0, 0, T(" EFORTH.BIN "), 0);
    for (int c = 0; c <= 11; c++) EXPECT_EQ(atributo(c, 0), 0x07);
    // a marker at the end: the trailing space is drawn emphasised
    Men_EscribeNormal(1, 0, T(" abc "), 4);
    EXPECT_EQ(celda(4, 1).character, ' ');
    EXPECT_EQ(atributo(4, 1), 0x0A);
    // a>b>c: 'b' is drawn emphasised (the first marker places it)
    Men_EscribeResaltado(2, 0, T(" abc "), 2);
    EXPECT_EQ(celda(2, 2).character, 'b');
    EXPECT_EQ(atributo(2, 2), 0x7A);
    // an empty option highlighted: a bar of two columns
    Men_EscribeResaltado(3, 0, T("  "), 0);
    EXPECT_EQ(atributo(0, 3), 0x70);
    EXPECT_EQ(atributo(1, 3), 0x70);
    EXPECT_EQ(atributo(2, 3), 0x07);
    // a position beyond a cut text draws nothing outside it
    Men_EscribeNormal(4, 0, T(" ABC"), 6);
    EXPECT_EQ(texto(4, 0, 6), " ABC   ");
    for (int c = 4; c <= 7; c++) EXPECT_EQ(atributo(c, 4), 0x07);
}

TEST_F(Drawing, ClippedToTheScreen) {
    kit::llena('.', 0x1E);
    Men_EscribeNormal(3, -2, T(" COM1 "), 4);  // two columns off the left edge
    EXPECT_EQ(texto(3, 0, 4), "OM1 .");
    EXPECT_EQ(atributo(2, 3), 0x0A);              // the '1' at column -2 + 4
    Men_EscribeResaltado(4, 76, T(" COM2 "), 4);  // runs past column 79
    EXPECT_EQ(texto(4, 76, 79), " COM");
    EXPECT_EQ(texto(5, 0, 1), "..");  // nothing wrapped onto the next row
    // the screen's last cell is not written: the console would scroll the screen up
    Men_EscribeNormal(24, 76, T(" AB "), 3);
    EXPECT_EQ(texto(24, 75, 79), ". AB.");
    EXPECT_EQ(texto(0, 0, 79), std::string(80, '.'));
    Men_EscribeResaltado(25, 0, T(" X "), 1);  // a row below the screen
    Men_EscribeNormal(-1, 0, T(" X "), 1);
    Men_EscribeNormal(7, 80, T(" X "), 1);
    for (int f = 0; f < 25; f++)
        for (int c = 0; c < 80; c++)
            if (f != 3 && f != 4 && f != 24) {
                EXPECT_EQ(celda(c, f).character, '.') << c << "," << f;
            }
}

}  // namespace
