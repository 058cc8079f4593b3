// Boxes and grids: the rows as strings, the boxes of the main screen, single lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libreria.h"
#include "menus_fixture.h"

namespace {

using kit::celda;
using kit::papel;
using kit::texto;
using kit::tinta;

// Builds an expected row from its left edge, n copies of the fill and its right edge: n = 31 gives
// 33 characters, one for each column. With n at 0 or below only the two edges remain.
std::string fila(const char* a, int n, const char* b, const char* c) {  // a b..b c
    std::string s(a);
    for (int i = 0; i < n; i++) s += b;
    return s + c;
}

// Copies the row, up to its terminating zero, out of the pointer the call returns, so a wrong
// return value or a missing terminator fails the comparison as surely as a wrong character.
std::string linea(cadena buffer, contador fuera, contador dentro, contador pos, contador hueco,
                  contador ancho) {
    return reinterpret_cast<char*>(Cdr_LineaVariada(buffer, fuera, dentro, pos, hueco, ancho));
}

// Row kinds 0-3 for every Tipo, two cells of width 1: Inicio Medio Corte Medio Fin.
TEST(CdrLineaVariada, EveryTableEntry) {
    // Indexed by Tipo, then by row kind. Tipo packs both line styles, outer x 2 + inner, so Tipo 2
    // is a double frame (2 / 2 = 1) with single inner lines (2 % 2 = 0).
    const char* esperado[4][4] = {
        // top, interior, separator, bottom
        {"\xDA\xC4\xC2\xC4\xBF", "\xB3 \xB3 \xB3", "\xC3\xC4\xC5\xC4\xB4", "\xC0\xC4\xC1\xC4\xD9"},
        {"\xDA\xC4\xD2\xC4\xBF", "\xB3 \xBA \xB3", "\xC6\xCD\xCE\xCD\xB5", "\xC0\xC4\xD0\xC4\xD9"},
        {"\xC9\xCD\xD1\xCD\xBB", "\xBA \xB3 \xBA", "\xC7\xC4\xC5\xC4\xB6", "\xC8\xCD\xCF\xCD\xBC"},
        {"\xC9\xCD\xCB\xCD\xBB", "\xBA \xBA \xBA", "\xCC\xCD\xCE\xCD\xB9", "\xC8\xCD\xCA\xCD\xBC"},
    };
    caracter buffer[16];
    for (int tipo = 0; tipo < 4; tipo++)
        for (int pos = 0; pos < 4; pos++)
            EXPECT_EQ(linea(buffer, tipo / 2, tipo % 2, pos, 2, 1), esperado[tipo][pos])
                << "Tipo " << tipo << " PosRel " << pos;
}

TEST(CdrLineaVariada, LengthsAndReturn) {
    caracter buffer[64];
    // The filler makes a write past the terminator visible. Three cells of width 4 take 3 x 5 + 1
    // = 16 characters at 0 to 15, the zero goes to 16, and 17 must still hold the filler.
    memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(Cdr_LineaVariada(buffer, 0, 0, 0, 3, 4), buffer);
    EXPECT_EQ(strlen(reinterpret_cast<char*>(buffer)), 3u * 5 + 1);
    EXPECT_EQ(buffer[17], 'z');  // Hueco x (Ancho + 1) + 2 bytes, no more
    EXPECT_EQ(linea(buffer, 0, 0, 2, 3, 0), "\xC3\xC5\xC5\xB4");  // Ancho 0: junctions only
    EXPECT_EQ(linea(buffer, 1, 1, 1, 1, 3), "\xBA   \xBA");
}

using Boxes = kit::Pantalla;

// Two boxes side by side, each one cell of 5 rows: edges on rows 5 and 11, interior on 6 to 10.
// The first spans columns 0 to 32 (31 + 2 edges), the second 34 to 47 (12 + 2), so column 33 and
// rows 4 and 12 must keep the dots.
TEST_F(Boxes, MainScreenBoxes) {
    kit::llena('.', 0x07);
    Cdr_Dibuja(0, 0, 1, 5, 1, 31, 5, 0);
    Cdr_Dibuja(0, 0, 1, 5, 1, 12, 5, 34);
    EXPECT_EQ(texto(5, 0, 33), fila("\xDA", 31, "\xC4", "\xBF") + ".");
    for (int f = 6; f <= 10; f++) EXPECT_EQ(texto(f, 0, 32), fila("\xB3", 31, " ", "\xB3"));
    EXPECT_EQ(texto(11, 0, 32), fila("\xC0", 31, "\xC4", "\xD9"));
    EXPECT_EQ(texto(5, 34, 47), fila("\xDA", 12, "\xC4", "\xBF"));
    for (int f = 6; f <= 10; f++) EXPECT_EQ(texto(f, 34, 47), fila("\xB3", 12, " ", "\xB3"));
    EXPECT_EQ(texto(11, 34, 47), fila("\xC0", 12, "\xC4", "\xD9"));
    EXPECT_EQ(texto(4, 0, 47), std::string(48, '.'));
    EXPECT_EQ(texto(12, 0, 47), std::string(48, '.'));
    // celda, tinta and papel take the column first and then the row, while texto takes the row and
    // then its first and last columns.
    EXPECT_EQ(celda(33, 8).character, '.');
    EXPECT_EQ(tinta(0, 5), 7);
    EXPECT_EQ(papel(10, 8), 0);
}

// Neighbouring cells share a line: 2 x (1 + 1) + 1 = 5 rows and 2 x (3 + 1) + 1 = 9 columns.
// Nothing fills the screen first, so the row below is expected as blanks.
TEST_F(Boxes, DoubleGridTwoByTwo) {
    Cdr_Dibuja(1, 0, 2, 1, 2, 3, 0, 0);
    EXPECT_EQ(texto(0, 0, 8), "\xC9\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xBB");
    EXPECT_EQ(texto(1, 0, 8), "\xBA   \xB3   \xBA");
    EXPECT_EQ(texto(2, 0, 8), "\xC7\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB6");
    EXPECT_EQ(texto(3, 0, 8), "\xBA   \xB3   \xBA");
    EXPECT_EQ(texto(4, 0, 8), "\xC8\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xBC");
    EXPECT_EQ(texto(5, 0, 8), std::string(9, ' '));
}

TEST_F(Boxes, SingleFrameDoubleInnerJunctions) {
    Cdr_Dibuja(0, 1, 2, 0, 2, 1, 0, 0);  // Alto 0: edges and separators on consecutive rows
    EXPECT_EQ(texto(0, 0, 4), "\xDA\xC4\xD2\xC4\xBF");
    EXPECT_EQ(texto(1, 0, 4), "\xC6\xCD\xCE\xCD\xB5");
    EXPECT_EQ(texto(2, 0, 4), "\xC0\xC4\xD0\xC4\xD9");
    EXPECT_EQ(texto(3, 0, 4), "     ");
}

TEST_F(Boxes, RowCountsAndWidths) {
    struct Caso {
        contador numf, alto, numc, ancho;
        std::vector<std::string> filas;
    } casos[] = {
        {1, 1, 1, 2, {"\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"}},
        {0, 1, 1, 2, {"\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"}},  // as NumF 1
        {-3, 1, 1, 2, {"\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"}},
        {1, 0, 1, 2, {"\xDA\xC4\xC4\xBF", "\xC0\xC4\xC4\xD9"}},
        {1, 1, 3, 0, {"\xDA\xC2\xC2\xBF", "\xB3\xB3\xB3\xB3", "\xC0\xC1\xC1\xD9"}},  // Ancho 0
        // no cell across is taken as one, a negative width or height as 0: the row then
        // fits its buffer, which it would otherwise overrun
        {1, 1, 0, 2, {"\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"}},
        {1, 1, 2, -3, {"\xDA\xC2\xBF", "\xB3\xB3\xB3", "\xC0\xC1\xD9"}},
        {1, -2, 1, 2, {"\xDA\xC4\xC4\xBF", "\xC0\xC4\xC4\xD9"}},
    };
    // The dots are laid again for each case, so what a larger box left behind cannot pass for, or
    // spoil, the next one. Drawing at row 2, column 3 also shows that the origin is honoured.
    for (auto& k : casos) {
        kit::llena('.', 0x07);
        Cdr_Dibuja(0, 0, k.numf, k.alto, k.numc, k.ancho, 2, 3);
        const int largo = static_cast<int>(k.filas[0].size());
        for (size_t i = 0; i < k.filas.size(); i++)
            EXPECT_EQ(texto(2 + static_cast<int>(i), 3, 3 + largo - 1), k.filas[i])
                << k.numf << " " << k.alto << " " << k.ancho << " row " << i;
        // The row under the box and the cell right of its top edge must still be dots, which
        // catches a size taken one too large.
        EXPECT_EQ(texto(2 + static_cast<int>(k.filas.size()), 3, 3 + largo - 1),
                  std::string(largo, '.'));
        EXPECT_EQ(celda(3 + largo, 2).character, '.');
    }
}

TEST_F(Boxes, CdrLinea) {
    kit::llena('.', 0x07);
    Cdr_Linea(0, 1, 2, 1, 5);  // horizontal, single
    EXPECT_EQ(texto(1, 1, 6), ".\xC4\xC4\xC4\xC4.");
    Cdr_Linea(1, 3, 10, 5, 10);  // vertical, double
    for (int f = 3; f <= 5; f++) EXPECT_EQ(celda(10, f).character, 0xBA);
    EXPECT_EQ(celda(10, 2).character, '.');
    EXPECT_EQ(celda(10, 6).character, '.');
    Cdr_Linea(0, 8, 5, 8, 3);   // C2 < C1: nothing
    Cdr_Linea(0, 9, 1, 12, 4);  // neither horizontal nor vertical: nothing
    for (int f = 8; f <= 12; f++) EXPECT_EQ(texto(f, 0, 6), ".......");
    // With both ends equal the line counts as horizontal and as vertical, so the character left in
    // the cell tells which was drawn last.
    Cdr_Linea(1, 14, 4, 14, 4);  // one cell: the vertical character last
    EXPECT_EQ(celda(4, 14).character, 0xBA);
    EXPECT_EQ(tinta(4, 14), 7);
}

}  // namespace
