// A board that stops at a chosen point of a request: each case ends within its
// bound with its message, writes no file and leaves the terminal usable; Control-S
// typed while it waits ends it at once, the other keys left for the next reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pc/conio.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "banco.h"
#include "orbita.h"
#include "transmit.h"

namespace {

using banco::Bytes;
using banco::Linea;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

std::string incluye(const std::string& nombre) {
    return "\x1b\x02" + std::string(1, static_cast<char>(nombre.size())) + nombre;
}

// b.f: ten lines of 8 characters. Its bytes as sent: the leading CR is byte 1, line
// k takes bytes 9k - 7 to 9k + 1, so byte 40 is the third character of line 5.
const std::string kLinea = "abcdefgh";

// An eForth that includes a.f, which includes b.f, echoes every byte and answers each
// line with CR LF, and stops dead at byte 40 of b.f: no echo of it, nothing more.
void para_en_el_byte_40(Linea& linea) {
    linea.escribe(incluye("a.f"));
    std::string actual;
    size_t de_b = 0;
    bool en_b = false;
    for (;;) {
        const uint8_t byte = linea.lee();
        if (en_b && ++de_b == 40) return;
        if (byte != '\r') {
            actual.push_back(static_cast<char>(byte));
            linea.escribe(Bytes{byte});
            continue;
        }
        linea.escribe(actual == "INCLUDE b.f" ? "\r\n" + incluye("b.f") : "\r\n");
        en_b = en_b || actual == "INCLUDE b.f";
        actual.clear();
    }
}

struct Callada {
    const char* nombre;
    std::function<void(Linea&)> hasta_parar;  // plays the board until it stops
    const char* mensaje;                      // when it is given up
    const char* interrumpido;                 // when Control-S ends it
    unsigned long receive_time_outs;          // its bound: each one 10 to 11 ticks
    unsigned long teclear_tras;               // ticks into the silence to type Control-S
    const char* cola;  // the end of what the board got, the key typed after it included
};

void PrintTo(const Callada& c, std::ostream* os) {
    *os << c.nombre;
}

const Callada kCasos[] = {
    {"UploadOfFFFFStopsAfter4",
     [](Linea& linea) {
         linea.escribe(
             std::string("\x1b\x01\xff\xff"
                         "abcd"));
     },
     "Error en la transmisi\xA2n: la placa dej\xA2 de enviar.\nLlegaron 4 de los 65535 bytes "
     "anunciados.",
     "Recepci\xA2n de la imagen interrumpida con CONTROL S.\nLlegaron 4 de los 65535 bytes "
     "anunciados.",
     1, 5, "k\x13"},
    {"UploadOf0101WithNothing",
     [](Linea& linea) { linea.escribe(std::string("\x1b\x01\x01\x01")); },
     "Error en la transmisi\xA2n: la placa dej\xA2 de enviar.\nLlegaron 0 de los 257 bytes "
     "anunciados.",
     "Recepci\xA2n de la imagen interrumpida con CONTROL S.\nLlegaron 0 de los 257 bytes "
     "anunciados.",
     1, 5, "k\x13"},
    {"NameOf255StopsAfter3",
     [](Linea& linea) {
         linea.escribe(
             std::string("\x1b\x02\xff"
                         "abc"));
     },
     "Error: la placa dej\xA2 de enviar el nombre del fichero (3 de 255 bytes)",
     "Petici\xA2n de fichero interrumpida con CONTROL S", 1, 5, "k\x13"},
    {"EchoStopsInANestedInclude", para_en_el_byte_40,
     "La placa no contesta: se deja de enviar b.f en su l\xA1nea 5 (nivel 2)",
     "Env\xA1o de b.f interrumpido con CONTROL S en su l\xA1nea 5 (nivel 2)", 5, 30,
     // line 5 as far as its 'g', the fifth byte without an echo; nothing of a.f after
     "\rabcdefgk\x13"},
};

class SilentBoardTable : public banco::Banco, public ::testing::WithParamInterface<Callada> {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
        escribe_fichero("a.f", "uno\nINCLUDE b.f\nfin\n");
        std::string b;
        for (int k = 0; k < 10; ++k) b += kLinea + "\n";
        escribe_fichero("b.f", b);
    }
    // The board as the case plays it; parada_ is the tick at which it stopped.
    void placa_que_para() {
        placa([this](Linea& linea) {
            GetParam().hasta_parar(linea);
            parada_ = static_cast<long>(tics());
        });
    }
    // No file written: the folder holds the two sources alone, as they were.
    void sin_ficheros_nuevos() {
        std::set<std::string> nombres;
        for (const auto& entry : std::filesystem::directory_iterator(carpeta()))
            nombres.insert(entry.path().filename().string());
        EXPECT_EQ(nombres, (std::set<std::string>{"a.f", "b.f"}));
        EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
        EXPECT_THAT(pantalla(), Not(HasSubstr("Introduzca el nombre")));
    }
    std::atomic<long> parada_{-1};
};

TEST_P(SilentBoardTable, EndsInItsBoundWithItsMessageTerminalGoesOn) {
    const Callada& caso = GetParam();
    placa_que_para();
    long visto = -1;  // the tick at which the message was on the screen
    teclea("k", [&] {
        if (pantalla().find(caso.mensaje) == std::string::npos) return false;
        visto = static_cast<long>(tics());
        return true;
    });
    teclea("\x13");
    terminal_eforth();

    ASSERT_GE(parada_, 0);
    ASSERT_GE(visto, 0) << pantalla();
    EXPECT_GE(static_cast<unsigned long>(visto - parada_), 10 * caso.receive_time_outs);
    EXPECT_LE(static_cast<unsigned long>(visto - parada_), 11 * caso.receive_time_outs);
    // The terminal went on: the key reached the board, then Control-S ended it.
    EXPECT_THAT(banco::texto(recibido()), EndsWith(caso.cola));
    sin_ficheros_nuevos();
}

TEST_P(SilentBoardTable, ControlSDuringItEndsItAtOnceAndOtherKeysWait) {
    const Callada& caso = GetParam();
    placa_que_para();
    long tecleado = -1;
    teclea("z\x13", [&] {
        if (parada_ < 0 || tics() < static_cast<unsigned long>(parada_) + caso.teclear_tras)
            return false;
        tecleado = static_cast<long>(tics());
        return true;
    });
    terminal_eforth();

    ASSERT_GE(tecleado, 0);
    // 0.2 s is 3.6 ticks; the key is seen as it comes, before the next tick.
    EXPECT_EQ(static_cast<long>(tics()), tecleado);
    EXPECT_THAT(pantalla(), HasSubstr(caso.interrumpido));
    EXPECT_EQ(fin_terminal, 0);
    ASSERT_TRUE(kbhit()) << "the key typed before Control-S waits for the next reader";
    EXPECT_EQ(getch(), 'z');
    EXPECT_FALSE(kbhit());
    const Bytes linea = recibido();
    EXPECT_EQ(std::count(linea.begin(), linea.end(), 0x13), 0) << "Control-S is the program's";
    sin_ficheros_nuevos();
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentBoardTable, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
