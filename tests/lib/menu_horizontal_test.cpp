// The horizontal menu: the port menu as the program calls it, the layout, the keys.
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
using kit::tinta;

int atributo(int columna, int fila) {
    return celda(columna, fila).attribute & 0x7F;
}

using HorizontalMenu = kit::Pantalla;

TEST_F(HorizontalMenu, PortMenuAsTheProgramCallsIt) {
    Opciones puertos{"COM>1", "COM>2"};
    pulsa({0x0D});
    EXPECT_EQ(Men_Horizontal(3, 40, 56, puertos.lista(), 1), 1);

    EXPECT_EQ(texto(3, 40, 56), " COM1       COM2 ");
    for (int c = 40; c <= 45; c++) EXPECT_EQ(atributo(c, 3), c == 44 ? 0x7A : 0x70) << c;
    for (int c = 46; c <= 50; c++) EXPECT_EQ(papel(c, 3), 0) << c;
    for (int c = 51; c <= 56; c++) EXPECT_EQ(atributo(c, 3), c == 55 ? 0x0A : 0x07) << c;
    // prompt lines cleared to black, cursor hidden
    for (int f = 22; f <= 23; f++)
        for (int c = 0; c < 80; c++) {
            EXPECT_EQ(celda(c, f).character, ' ');
            EXPECT_EQ(papel(c, f), 0);
        }
    EXPECT_FALSE(pc::video::text_screen().cursor_visible());
}

TEST_F(HorizontalMenu, PortMenuKeys) {
    Opciones puertos{"COM>1", "COM>2"};
    struct Caso {
        std::vector<unsigned> teclas;
        contador esperado;
        int resaltada;  // column of the option left highlighted
    } casos[] = {
        {{0x0D}, 1, 40},
        {{'2'}, 2, 51},
        {{'1'}, 1, 40},
        {{TEC_DERECHA, 0x0D}, 2, 51},
        {{TEC_IZQUIERDA, TEC_ESC}, 0, 51},  // Left wraps to the last; ESC keeps the highlight
        {{TEC_DERECHA, TEC_DERECHA, 0x0D}, 1, 40},  // Right wraps to the first
        {{0x1B}, 0, 40},
        // refused: Up, Down, paging, Home, End, Tab, an unknown letter
        {{TEC_ARRIBA, TEC_ABAJO, TEC_REPAG, TEC_AVPAG, 0x147, 0x14F, 0x09, 'x', 0x0D}, 1, 40},
    };
    for (auto& k : casos) {
        kit::llena(' ', 0x07);
        for (unsigned t : k.teclas) pulsa({t});
        EXPECT_EQ(Men_Horizontal(3, 40, 56, puertos.lista(), 1), k.esperado);
        EXPECT_EQ(papel(k.resaltada, 3), 7) << k.esperado;
        EXPECT_EQ(papel(k.resaltada == 40 ? 51 : 40, 3), 0) << k.esperado;
    }
}

TEST_F(HorizontalMenu, RefusedKeysBeepWhenSoundIsOn) {
    Opciones puertos{"COM>1", "COM>2"};
    Son_Encendido = VERDADERO;
    pulsa({TEC_ARRIBA, '3', 0x0D});
    EXPECT_EQ(Men_Horizontal(3, 40, 56, puertos.lista(), 1), 1);
    EXPECT_EQ(pc::speaker::record().sounds, 2u);
}

// Display texts of the given lengths (letters, so each start shows), Col1-Col2, the
// expected start columns.
struct Distribucion {
    std::vector<int> largos;
    int col1, col2;
    std::vector<int> comienzos;
    std::vector<int> blancas;  // columns of the span that stay blank
};

TEST_F(HorizontalMenu, LayoutTable) {
    const Distribucion casos[] = {
        {{4, 4, 4, 4}, 0, 29, {1, 9, 17, 25}, {0, 29}},
        {{4, 4, 4, 4, 4}, 0, 26, {1, 6, 11, 16, 21}, {0, 25, 26}},
        {{5, 6, 7}, 0, 24, {0, 8, 17}, {24}},
        {{4}, 0, 29, {13}, {0, 12, 17, 29}},                 // one option: centred
        {{4, 4, 4, 4, 4}, 10, 22, {9, 12, 15, 18, 21}, {}},  // too narrow: they overlap
    };
    for (auto& k : casos) {
        kit::llena('.', 0x07);
        std::vector<std::string> textos;
        for (size_t i = 0; i < k.largos.size(); i++)
            textos.push_back(std::string(k.largos[i] - 2, static_cast<char>('A' + i)));
        Opciones opciones(textos);
        pulsa({0x1B});
        EXPECT_EQ(Men_Horizontal(5, k.col1, k.col2, opciones.lista(), 1), 0);
        for (size_t i = 0; i < k.comienzos.size(); i++) {
            const int c = k.comienzos[i];
            EXPECT_EQ(celda(c + 1, 5).character, 'A' + i) << "option " << i;
            EXPECT_EQ(celda(c, 5).character, ' ') << "option " << i;
        }
        for (int c : k.blancas) EXPECT_EQ(celda(c, 5).character, ' ') << c;
    }
    // (the last case) the last too-narrow option ends at column 24, two past the span
    EXPECT_EQ(texto(5, 21, 25), " EE .");
}

TEST_F(HorizontalMenu, SameFoldedShortcutChoosesTheLeftOne) {
    Opciones opciones{"Uno >a", "Dos >A", "Tres >\xA0"};
    pulsa({'A'});
    EXPECT_EQ(Men_Horizontal(3, 0, 60, opciones.lista(), 3), 1);
    pulsa({0xA0});  // á folds to A too
    EXPECT_EQ(Men_Horizontal(3, 0, 60, opciones.lista(), 3), 1);
    Opciones enie{"Ni>\xA4o", ">Otro"};
    pulsa({0xA5});  // Ñ
    EXPECT_EQ(Men_Horizontal(3, 0, 60, enie.lista(), 2), 1);
}

TEST_F(HorizontalMenu, OptionsAfterThe25thAreNotShown) {
    std::vector<std::string> textos;
    for (int i = 0; i < 26; i++) textos.push_back(std::string(">") + static_cast<char>('a' + i));
    Opciones opciones(textos);
    pulsa({'z', 'y', 0x0D});  // 'z' is the 26th: refused
    EXPECT_EQ(Men_Horizontal(3, 0, 79, opciones.lista(), 1), 25);
    for (int c = 0; c < 80; c++) EXPECT_NE(celda(c, 3).character, 'z');
}

TEST_F(HorizontalMenu, NothingWrittenOffTheScreen) {
    Opciones puertos{"COM>1", "COM>2"};
    // the span runs past the right edge: the second option lies off the screen
    kit::llena('.', 0x07);
    pulsa({'2'});
    EXPECT_EQ(Men_Horizontal(3, 70, 85, puertos.lista(), 1), 2);
    EXPECT_EQ(texto(3, 70, 79), " COM1     ");
    EXPECT_EQ(texto(4, 0, 9), "..........");  // nothing wrapped onto the next row
    EXPECT_EQ(texto(2, 60, 79), "....................");
    // too narrow at the left edge: the first option starts at column -1
    kit::llena('.', 0x07);
    Opciones cinco{"AA", "BB", "CC", "DD", "EE"};
    pulsa({0x1B});
    EXPECT_EQ(Men_Horizontal(3, 0, 12, cinco.lista(), 1), 0);
    EXPECT_EQ(texto(3, 0, 14), "AA BB CC DD EE ");
    EXPECT_EQ(texto(2, 70, 79), "..........");
}

TEST_F(HorizontalMenu, EmptyListAndResaltadoOutOfRange) {
    Opciones vacia({});
    EXPECT_EQ(Men_Horizontal(3, 0, 79, vacia.lista(), 1), 0);  // no key read
    Opciones puertos{"COM>1", "COM>2"};
    pulsa({0x0D});
    EXPECT_EQ(Men_Horizontal(3, 40, 56, puertos.lista(), 7), 2);  // taken as the last
    pulsa({0x0D});
    EXPECT_EQ(Men_Horizontal(3, 40, 56, puertos.lista(), 0), 1);  // taken as the first
}

}  // namespace

namespace {

// The screen as the menu leaves it while it waits for each key.
TEST_F(HorizontalMenu, WhileWaitingForKeys) {
    Opciones puertos{"COM>1", "COM>2"};
    const std::string linea1 = "Elige una opci\xA2n con IZQUIERDA y DERECHA";
    const std::string linea2 = "Ac\x82ptala con ENTER o pulsando su tecla. ESC para salir";
    std::vector<std::string> filas22, filas23;
    std::vector<int> resaltada;  // column of the highlighted option at each wait
    bool cursor_visible = true;
    bool verde = true;
    kit::al_esperar([&](int n) {
        filas22.push_back(texto(22, 0, 79));
        filas23.push_back(texto(23, 0, 79));
        resaltada.push_back(papel(40, 3) == 7 ? 40 : papel(51, 3) == 7 ? 51 : -1);
        cursor_visible = cursor_visible && pc::video::text_screen().cursor_visible();
        for (int c = 0; c < 80; c++) verde = verde && papel(c, 22) == 2 && papel(c, 23) == 2;
        verde = verde && tinta(0, 22) == 0 && tinta(0, 23) == 0;
        const unsigned teclas[] = {TEC_IZQUIERDA, TEC_IZQUIERDA, 0x0D};
        pulsa({teclas[n < 2 ? n : 2]});
    });
    EXPECT_EQ(Men_Horizontal(3, 40, 56, puertos.lista(), 1), 1);
    ASSERT_EQ(filas22.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(filas22[i], linea1 + std::string(80 - linea1.size(), ' '));
        EXPECT_EQ(filas23[i], linea2 + std::string(80 - linea2.size(), ' '));
    }
    EXPECT_EQ(resaltada, (std::vector<int>{40, 51, 40}));  // Left from the first: the last
    EXPECT_FALSE(cursor_visible);
    EXPECT_TRUE(verde);
}

}  // namespace
