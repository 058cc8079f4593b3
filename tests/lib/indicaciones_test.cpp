// The prompt lines and the title line.
#include <gtest/gtest.h>

#include <string>

#include "libreria.h"
#include "menus_fixture.h"

namespace {

using kit::celda;
using kit::papel;
using kit::texto;
using kit::tinta;

// The pointer is cast and nothing is copied, so the string must live as long as the result is
// used.
const caracter* T(const char* s) {
    return reinterpret_cast<const caracter*>(s);
}

// Every cell outside rows [desde, hasta] still holds what llena() put there.
void intacta_fuera_de(int desde, int hasta) {
    // ASSERT_EQ leaves only this helper, at the first cell that differs; the calling test carries
    // on. The 0x1E below has to match the attribute the tests hand to llena().
    for (int f = 0; f < 25; f++) {
        if (f >= desde && f <= hasta) continue;
        for (int c = 0; c < 80; c++) {
            ASSERT_EQ(celda(c, f).character, '.') << c << "," << f;
            ASSERT_EQ(celda(c, f).attribute, 0x1E) << c << "," << f;
        }
    }
}

using Prompts = kit::Pantalla;

TEST_F(Prompts, PromptLinesBlackOnGreen) {
    kit::llena('.', 0x1E);
    // A hex escape swallows every hex digit after it; n and p are none, so both escapes stay
    // single bytes and strlen() counts columns.
    const char* l1 = "Elige una opci\xA2n con ARRIBA y ABAJO";
    const char* l2 = "Ac\x82ptala con ENTER o pulsando su tecla. ESC para salir";
    Usr_Indica(T(l1), T(l2));
    // The 35 characters are followed by 45 blanks, so the old dots have to be gone up to the edge.
    EXPECT_EQ(texto(22, 0, 79), std::string(l1) + std::string(80 - strlen(l1), ' '));
    EXPECT_EQ(texto(23, 0, 79), std::string(l2) + std::string(80 - strlen(l2), ' '));
    for (int f = 22; f <= 23; f++)
        for (int c = 0; c < 80; c++) EXPECT_EQ(papel(c, f), 2) << c << "," << f;
    EXPECT_EQ(tinta(0, 22), 0);
    EXPECT_EQ(tinta(53, 23), 0);  // the last of the 54 characters
    intacta_fuera_de(22, 23);

    Usr_BorraZona(0);
    for (int f = 22; f <= 23; f++)
        for (int c = 0; c < 80; c++) {
            EXPECT_EQ(celda(c, f).character, ' ');
            EXPECT_EQ(papel(c, f), 0);
        }
    intacta_fuera_de(22, 23);
}

TEST_F(Prompts, EmptyPromptLinesLeaveGreenRows) {
    kit::llena('.', 0x1E);
    Usr_Indica(T(""), T(""));
    for (int f = 22; f <= 23; f++)
        for (int c = 0; c < 80; c++) {
            EXPECT_EQ(celda(c, f).character, ' ');
            EXPECT_EQ(papel(c, f), 2);
        }
    intacta_fuera_de(22, 23);
}

TEST_F(Prompts, TitleCentredRedOnBlack) {
    const char* nombre = "PC Terminal ORBITA eFORTH";  // 25 + 7 + 4 + 12 + 2 = 50 columns
    struct Caso {
        int largo;    // of the joined line
        int columna;  // where it starts
    } casos[] = {{80, 0}, {79, 0}, {78, 1}, {60, 10}, {61, 9}};
    // The start is half the free columns, rounded down: 61 leaves 19, so column 9, and 79 leaves
    // 1, so column 0.
    for (auto& k : casos) {
        kit::llena('.', 0x1E);
        // 50 columns are fixed and 4 are the year, so the author fills the rest: 26 letters for
        // 80, 6 for 60.
        const std::string autor(k.largo - 50 - 4, 'a');
        Prg_Presenta(T(nombre), T("0.01"), T(autor.c_str()), T("1999"));
        const std::string linea =
            std::string(nombre) + "   [ v 0.01 ]          " + autor + ", 1999";
        ASSERT_EQ(static_cast<int>(linea.size()), k.largo);
        EXPECT_EQ(texto(0, k.columna, k.columna + k.largo - 1), linea) << k.largo;
        for (int c = 0; c < 80; c++) {
            EXPECT_EQ(papel(c, 0), 0) << c;
            if (c >= k.columna && c < k.columna + k.largo) {
                EXPECT_EQ(tinta(c, 0), 4) << c;
            } else {
                EXPECT_EQ(celda(c, 0).character, ' ') << c;
            }
        }
        intacta_fuera_de(0, 0);
    }
}

TEST_F(Prompts, TitleWiderThanTheRowIsCut) {
    kit::llena('.', 0x1E);
    // 50 + 40 + 4 makes 94 columns, 14 too many. The author starts at column 48, so the last
    // column shows one of its letters and the year is lost.
    const std::string autor(40, 'a');
    Prg_Presenta(T("PC Terminal ORBITA eFORTH"), T("0.01"), T(autor.c_str()), T("1999"));
    EXPECT_EQ(texto(0, 0, 24), "PC Terminal ORBITA eFORTH");
    EXPECT_EQ(celda(79, 0).character, 'a');
    intacta_fuera_de(0, 0);
}

}  // namespace
