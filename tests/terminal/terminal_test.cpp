// The terminal loop: keys to the board, the board's bytes to the screen, the ends.
#include <gtest/gtest.h>

#include <string>

#include "banco.h"
#include "in_process_line.h"
#include "orbita.h"
#include "pc/console/keyboard.h"
#include "pc/serial/serial.h"
#include "transmit.h"

namespace {

using banco::Bytes;
using banco::Linea;

const std::string kCabecera = "**** Pulse CONTROL S para salir del terminal *****";

class Terminal : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
    }
};

TEST_F(Terminal, KeysGoToTheBoardWithoutLocalEchoAndControlSEnds) {
    placa([](Linea&) {});
    teclea("ab");
    teclea(std::vector<int>{0x148});  // the up arrow: 0, then its scan code
    teclea(
        "\x13"
        "c");
    terminal_eforth();
    // The 19 goes out before the loop ends; the key after it stays unread.
    EXPECT_EQ(recibido(), (Bytes{'a', 'b', 0x00, 0x48, 0x13}));
    EXPECT_EQ(pantalla(), kCabecera);
    EXPECT_EQ(fin_terminal, 0);
}

struct Salida {
    const char* nombre;
    std::string placa;  // what the board sends, then it falls silent
    std::string pantalla;
};

class OutputTable : public Terminal, public ::testing::WithParamInterface<Salida> {};

TEST_P(OutputTable, TheBoardsBytesAreShownAndItsRequestsAreNot) {
    const std::string enviado = GetParam().placa;
    placa([enviado](Linea& linea) { linea.escribe(enviado); });
    teclea("\x13");  // once all of it has been taken in
    terminal_eforth();
    EXPECT_EQ(pantalla(), kCabecera + "\n\n" + GetParam().pantalla);
}

INSTANTIATE_TEST_SUITE_P(Board, OutputTable,
                         ::testing::Values(Salida{"Text", "hola\r\n 1 2 + . 3 ok",
                                                  "hola\n 1 2 + . 3 ok"},
                                           Salida{"UnknownEscape",
                                                  "a\x1b\x04"
                                                  "b",
                                                  "ab"},
                                           Salida{"EscapeWithNothing", "a\x1b", "a"},
                                           Salida{"EscapeWithTwoBytes",
                                                  "a\x1b\x1b"
                                                  "b",
                                                  "ab"},
                                           Salida{"CodePage437", "\xB0\xE1\xFF", "\xB0\xE1\xFF"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Terminal, AnEndRequestEndsItWithNoKeySent) {
    placa([](Linea& linea) { linea.escribe("adios\x1b\x03"); });
    terminal_eforth();
    EXPECT_EQ(recibido(), Bytes{});
    EXPECT_EQ(pantalla(), kCabecera + "\n\nadios");
    EXPECT_EQ(fin_terminal, 0);
}

// A board that sends faster than the screen shows (the backlog after a long question):
// the loop still reads the keyboard after a few bytes, so Control-S ends it at once.
class FloodedTerminal : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        pc::serial::attach(1, &linea_);
        abre_com1();
    }
    kit::InProcessLine linea_;
};

TEST_F(FloodedTerminal, TheKeysAreReadWhileTheBoardFloodsTheLine) {
    linea_.push(Bytes(100000, 'x'));
    pc::keyboard::type_keys("\x13");
    terminal_eforth();
    EXPECT_EQ(linea_.take_sent(), Bytes{0x13});
    // Besides the ring's 511 bytes, only the few shown before the keyboard was read.
    EXPECT_GT(linea_.waiting(), 100000u - 1024);
}

}  // namespace
