// --edit: the line typed on the PC and sent whole at Enter, each byte after its echo;
// the history; Tab from the board's words; the line moved below what the board says
// meanwhile, with nothing of the board's lost under it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "banco.h"
#include "editor.h"
#include "orbita.h"

namespace {

using banco::Bytes;
using banco::Linea;
using ::testing::HasSubstr;

const std::string kCabecera = "**** Pulse CONTROL S para salir del terminal *****";
const std::string kInicio = "\x1b[H";  // Home, as the user's terminal sends it
const std::string kSuprime = "\x1b[3~";
constexpr int kArriba = 0x148, kAbajo = 0x150, kIzquierda = 0x14B;

// Echoes every byte but the CR (and a Control-C, which it answers with `al_3`);
// answers each line from its table, else " ok" CR LF.
struct Forth {
    std::map<std::string, std::string> tras_linea;
    std::string al_3;

    void operator()(Linea& linea) const {
        std::string actual;
        for (;;) {
            const uint8_t byte = linea.lee();
            if (byte == 3) {
                linea.escribe(al_3);
            } else if (byte == 0x13) {
            } else if (byte != '\r') {
                actual.push_back(static_cast<char>(byte));
                linea.escribe(Bytes{byte});
            } else {
                auto respuesta = tras_linea.find(actual);
                linea.escribe(respuesta == tras_linea.end() ? " ok\r\n" : respuesta->second);
                actual.clear();
            }
        }
    }
};

class Editor : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
        setenv("XDG_STATE_HOME", carpeta().c_str(), 1);
        editando = VERDADERO;
    }
    void TearDown() override {
        editando = FALSO;
        unsetenv("XDG_STATE_HOME");
        Banco::TearDown();
    }
    std::string historia() { return lee_fichero("orbita/history"); }
};

TEST_F(Editor, TheLineIsEditedOnThePcAndSentWholeAtEnter) {
    placa(Forth{});
    teclea("12 +");
    teclea(kInicio + "3 ");  // 3 12 +
    teclea(std::vector<int>{kIzquierda});
    teclea("\b7\x05 .\r");               // 7 12 + .   Control-E
    teclea("abc\x15xy\x17z\x01\x0b\r");  // Control-U, Control-W, Control-A, Control-K
    teclea("9 8" + kSuprime + "\x02" + kSuprime + "\x06" + "5\r");  // Control-B, Control-F
    teclea("\x13");
    terminal_eforth();
    EXPECT_EQ(banco::texto(recibido()), "7 12 + .\r\r9 5\r\x13");
    EXPECT_EQ(pantalla(), kCabecera + "\n\n7 12 + . ok\n ok\n9 5 ok");
    EXPECT_EQ(historia(), "7 12 + .\n9 5\n") << "an empty line is not kept";
}

// The history file's lines come first (the session before); the same line twice in a
// row is kept once; the line being typed waits while Up shows older ones.
TEST_F(Editor, UpBringsBackTheLinesTypedAndTheyOutliveTheSession) {
    std::filesystem::create_directories(carpeta() / "orbita");
    escribe_fichero("orbita/history", "viejo\n");
    placa(Forth{});
    teclea("uno\r");
    teclea("uno\r");
    teclea("dos\r");
    teclea(std::vector<int>{kArriba, kArriba});
    teclea("\r");                                                           // uno again
    teclea(std::vector<int>{kArriba, kArriba, kArriba, kArriba, kArriba});  // past viejo: a bell
    teclea("\r");
    teclea(std::vector<int>{kAbajo, kAbajo});  // past the new line: a bell
    teclea("tres");
    teclea(std::vector<int>{kArriba, kAbajo});
    teclea("\r");
    teclea("\x13");
    terminal_eforth();
    EXPECT_EQ(banco::texto(recibido()), "uno\runo\rdos\runo\rviejo\rtres\r\x13");
    EXPECT_EQ(historia(), "viejo\nuno\ndos\nuno\nviejo\ntres\n");
}

// What the board's last WORDS listed, and the names the lines sent defined; in the
// case the word was begun in; a second Tab lists what the word may be.
TEST_F(Editor, TabCompletesTheBoardsWords) {
    placa(Forth{{{"WORDS", " DUP DROP 2DROP\r\n2DUP SWAP ok\r\n"}}, ""});
    teclea("WORDS\r");
    teclea("2 dr\t\r");     // drop, the one word
    teclea("1 S\tDU\t\r");  // SWAP, then DUP (2DUP does not begin with DU)
    teclea(": CUADRADO DUP * ;\r");
    teclea("3 CUA\t\r");
    teclea("2D\t\t");      // 2DROP and 2DUP: a bell, then the list
    teclea("\x15OK\t\r");  // the prompt's ok is no word
    teclea("\x13");
    terminal_eforth();
    EXPECT_EQ(banco::texto(recibido()),
              "WORDS\r2 drop \r1 SWAP DUP \r: CUADRADO DUP * ;\r3 CUADRADO \rOK\r\x13");
    EXPECT_THAT(pantalla(), HasSubstr("\n2DROP  2DUP\n"));
}

// The board speaks while a line is being typed: the line goes, what the board says is
// drawn where it would have been without it, and the line comes back below. What the
// board showed under the line (a row it went back over with CR) is not lost.
TEST_F(Editor, TheBoardsOutputGoesAboveTheLineBeingTyped) {
    placa(Forth{{}, "1\r\n"});
    std::string con_linea;
    // The board: "....ZZZZZZ", then a CR; the line drawn over it.
    teclea("x\r");
    teclea("ab");
    teclea("\x03");  // a key the editor leaves to the board, which then speaks
    teclea("\x13", [&] {
        con_linea = pantalla();
        return true;
    });
    terminal_eforth();
    EXPECT_EQ(banco::texto(recibido()), "x\r\x03\x13");
    EXPECT_EQ(con_linea, kCabecera + "\n\nx ok\n1\nab");
    EXPECT_EQ(pantalla(), kCabecera + "\n\nx ok\n1") << "the line is gone at the end";
}

TEST_F(Editor, WhatTheLineCoveredComesBack) {
    placa(Forth{{{"x", "....ZZZZZZ\r"}}, "1"});
    std::string con_linea;
    teclea("x\r");
    teclea("ab", [&] { return pantalla().find("ZZZZZZ") != std::string::npos; });
    teclea("\x03", [&] {
        con_linea = pantalla();
        return true;
    });
    teclea("\x13");
    terminal_eforth();
    EXPECT_EQ(con_linea, kCabecera + "\n\nab...ZZZZZZ") << "drawn where the cursor stood";
    EXPECT_EQ(pantalla(), kCabecera + "\n\n1....ZZZZZZ");
}

// A line longer than the rows left below the cursor: the screen scrolls up first, as
// the board's line ends would, and the line is whole on it.
TEST_F(Editor, ALongLineAtTheBottomScrollsTheScreenAndIsWhole) {
    placa(Forth{{{"x", std::string(30, '\n')}}, ""});
    const std::string larga(170, 'q');
    std::string con_linea;
    teclea("x\r");
    teclea(larga);
    teclea("\x13", [&] {
        con_linea = pantalla();
        return true;
    });
    terminal_eforth();
    EXPECT_THAT(con_linea, HasSubstr(std::string(80, 'q') + "\n" + std::string(80, 'q') + "\n" +
                                     std::string(10, 'q')));
}

// A board that echoes nothing: the line is given up as a source file is, and no CR
// goes after what was sent.
TEST_F(Editor, ALineTheBoardDoesNotEchoIsGivenUp) {
    placa([](Linea& linea) {
        for (;;) linea.lee();
    });
    teclea("abcdefg\r");
    teclea("\x13", [&] { return pantalla().find("no contesta") != std::string::npos; });
    terminal_eforth();
    EXPECT_EQ(banco::texto(recibido()), "abcde\x13") << "five time-outs in a row";
    EXPECT_THAT(pantalla(), HasSubstr("La placa no contesta: no se env\xA1"
                                      "a el resto de la l\xA1nea"));
}

}  // namespace
