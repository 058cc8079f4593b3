// A menu and a box drawn on the graphics display: each screen row lands on cell row
// row + 3, the emphasised shortcut letter shows as an underline.
#include <gtest/gtest.h>

#include <pc/dos.h>

#include <string>
#include <vector>

#include "libreria.h"
#include "menus_fixture.h"

namespace {

using kit::Opciones;
using kit::pulsa;

// The colour of pixel (x, y), read back plane by plane through the Read Map Select
// register (graphics controller index 4).
int pixel(int x, int y) {
    int color = 0;
    for (int plano = 0; plano < 4; plano++) {
        outportb(0x3CE, 0x04);
        outportb(0x3CF, static_cast<unsigned char>(plano));
        const unsigned char b = peekb(0xA000, static_cast<unsigned>(y * 80 + x / 8));
        color |= ((b >> (7 - x % 8)) & 1) << plano;
    }
    outportb(0x3CE, 0x04);
    outportb(0x3CF, 0x00);
    return color;
}

// Every pixel of cell (fila_celda, columna) is the glyph of car in tinta on papel, with
// the solid line 14 when subrayado.
::testing::AssertionResult celda_grafica(int fila_celda, int columna, caracter car, int tinta,
                                         int papel, bool subrayado) {
    for (int i = 0; i < 16; i++) {
        unsigned char patron =
            peekb(FP_SEG(Pan_TabCar_), static_cast<unsigned>(FP_OFF(Pan_TabCar_) + car * 16 + i));
        if (subrayado && i == 14) patron = 0xFF;
        for (int b = 0; b < 8; b++) {
            const int esperado = (patron >> (7 - b)) & 1 ? tinta : papel;
            const int visto = pixel(columna * 8 + b, fila_celda * 16 + i);
            if (visto != esperado)
                return ::testing::AssertionFailure()
                       << "cell " << fila_celda << "," << columna << " line " << i << " pixel " << b
                       << ": " << visto << " instead of " << esperado;
        }
    }
    return ::testing::AssertionSuccess();
}

using Graphics = kit::Pantalla;

TEST_F(Graphics, PortMenuAndBoxLandThreeCellRowsLower) {
    Pan_Define(2);
    ASSERT_NE(Pan_Mod_, 0);
    Cdr_Dibuja(0, 0, 1, 5, 1, 31, 5, 0);
    EXPECT_TRUE(celda_grafica(8, 0, 0xDA, 7, 0, false));  // screen row 5
    EXPECT_TRUE(celda_grafica(8, 32, 0xBF, 7, 0, false));
    EXPECT_TRUE(celda_grafica(11, 0, 0xB3, 7, 0, false));
    EXPECT_TRUE(celda_grafica(14, 1, 0xC4, 7, 0, false));  // screen row 11

    Opciones puertos{"COM>1", "COM>2"};
    pulsa({TEC_DERECHA, 0x0D});
    EXPECT_EQ(Men_Horizontal(3, 40, 56, puertos.lista(), 1), 2);
    // " COM1 " normal at columns 40-45 of cell row 6, the '1' green and underlined
    EXPECT_TRUE(celda_grafica(6, 41, 'C', 7, 0, false));
    EXPECT_TRUE(celda_grafica(6, 43, 'M', 7, 0, false));
    EXPECT_TRUE(celda_grafica(6, 44, '1', 2, 0, true));
    EXPECT_TRUE(celda_grafica(6, 45, ' ', 7, 0, false));
    // " COM2 " highlighted: black on light grey, the '2' green on grey and underlined
    EXPECT_TRUE(celda_grafica(6, 51, ' ', 0, 7, false));
    EXPECT_TRUE(celda_grafica(6, 52, 'C', 0, 7, false));
    EXPECT_TRUE(celda_grafica(6, 55, '2', 2, 7, true));
    EXPECT_TRUE(celda_grafica(6, 56, ' ', 0, 7, false));
    EXPECT_EQ(Pan_Resal_, 0);
    // nothing on the screen row 3 of the text layout's own numbering
    EXPECT_TRUE(celda_grafica(3, 44, ' ', 0, 0, false));
}

// The title's row, the prompt rows and a scrolling menu's window: each blanked,
// written and marked with arrows three cell rows lower.
TEST_F(Graphics, TitlePromptAndArrowsLandThreeCellRowsLower) {
    Pan_Define(2);
    Prg_Presenta((const caracter*)"A", (const caracter*)"1", (const caracter*)"B",
                 (const caracter*)"C");
    // "A   [ v 1 ]          B, C": 25 columns from column 27, red on black
    EXPECT_TRUE(celda_grafica(3, 27, 'A', 4, 0, false));
    EXPECT_TRUE(celda_grafica(3, 51, 'C', 4, 0, false));
    EXPECT_TRUE(celda_grafica(3, 79, ' ', 4, 0, false));

    std::vector<std::string> nombres{">Salida"};
    for (int i = 1; i < 12; i++) nombres.push_back("F" + std::to_string(i) + ".BIN");
    Opciones ficheros(nombres);
    kit::al_esperar([](int) {
        // the prompt rows, black on green from the left edge, green to the right one
        EXPECT_TRUE(celda_grafica(25, 0, 'E', 0, 2, false));
        EXPECT_TRUE(celda_grafica(25, 79, ' ', 0, 2, false));
        EXPECT_TRUE(celda_grafica(26, 0, 'A', 0, 2, false));
        EXPECT_TRUE(celda_grafica(26, 79, ' ', 0, 2, false));
        pulsa({0x0D});
    });
    EXPECT_EQ(Men_Vertical(6, 35, 10, 46, ficheros.lista(), 1), 1);
    // the current option highlighted on the window's first row, the others under it,
    // the down arrows red on black on its last row
    EXPECT_TRUE(celda_grafica(9, 36, 'S', 2, 7, true));
    EXPECT_TRUE(celda_grafica(10, 36, 'F', 7, 0, false));
    for (int columna = 35; columna <= 46; columna++)
        EXPECT_TRUE(celda_grafica(13, columna, 25, 4, 0, false)) << columna;
    // the prompt rows blanked black when the menu returns
    EXPECT_TRUE(celda_grafica(25, 0, ' ', 0, 0, false));
    EXPECT_TRUE(celda_grafica(26, 79, ' ', 0, 0, false));
}

}  // namespace
