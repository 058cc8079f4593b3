// Source files sent on the board's request: the text as the board receives it, the
// echo pacing, nesting, refusals and the end request in the middle of it all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "banco.h"
#include "orbita.h"
#include "pc/core/clock.h"
#include "transmit.h"

namespace {

using banco::Bytes;
using banco::Linea;
using banco::pide;
using ::testing::HasSubstr;

// A board that echoes every byte and, when a line ends, may add output of its own
// (a request, " ok", ...). It begins by sending `inicio`.
struct Forth {
    std::string inicio;
    std::map<std::string, std::string> tras_linea;
    std::set<uint8_t> sin_eco;  // bytes it does not echo

    void operator()(Linea& linea) const {
        linea.escribe(inicio);
        std::string actual;
        for (;;) {
            const uint8_t byte = linea.lee();
            if (byte == '\r') {
                auto respuesta = tras_linea.find(actual);
                linea.escribe("\r" + (respuesta == tras_linea.end() ? "" : respuesta->second));
                actual.clear();
            } else {
                actual.push_back(static_cast<char>(byte));
                if (!sin_eco.count(byte)) linea.escribe(Bytes{byte});
            }
        }
    }
};

std::string incluye(const std::string& nombre) {
    return "\x1b\x02" + pide(nombre);
}

size_t ficheros_abiertos() {
    size_t total = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++total;
    return total;
}

class Sources : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
        abiertos_ = ficheros_abiertos();
    }
    // Every source file closed, the index back before the first file.
    void todo_cerrado() {
        EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
        EXPECT_EQ(ficheros_abiertos(), abiertos_);
    }
    size_t abiertos_ = 0;
};

struct Texto {
    const char* nombre;
    std::string fichero;
    std::string linea;  // what the board receives
};

class TextTable : public Sources, public ::testing::WithParamInterface<Texto> {};

TEST_P(TextTable, IsSentAsTextWithOneLeadingCrAndEachLineEndAsCr) {
    escribe_fichero("a.f", GetParam().fichero);
    placa(Forth{pide("a.f"), {}, {}});
    envia_fichero();
    const std::string linea = GetParam().linea;
    EXPECT_EQ(banco::texto(recibido()), linea);
    // A board that only echoes: one pause of two ticks after each CR.
    EXPECT_EQ(tics(), 2 * static_cast<unsigned long>(std::count(linea.begin(), linea.end(), '\r')));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
    todo_cerrado();
}

INSTANTIATE_TEST_SUITE_P(Files, TextTable,
                         ::testing::Values(Texto{"LfEndings", "1 2 +\n.\n", "\r1 2 +\r.\r"},
                                           Texto{"CrLfEndings", "1 2 +\r\n.\r\n", "\r1 2 +\r.\r"},
                                           Texto{"Empty", "", "\r"},
                                           Texto{"ControlZEnds",
                                                 "ab\x1a"
                                                 "cd\n",
                                                 "\rab\r"},
                                           Texto{"LoneCrIsDropped", "a\rb", "\rab\r"},
                                           // The last line gets its CR all the same.
                                           Texto{"NoLineEnd", "abc", "\rabc\r"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Two weeks after power-on the tick count, as seconds in single precision, moves in
// steps of 0.125 s: the pause is counted in ticks, so it is two ticks all the same.
TEST_F(Sources, ThePauseIsTwoTicksAfterWeeksOfRunning) {
    pc::clock::tick(18 * 86400 * 14);
    std::string fichero;
    for (int k = 0; k < 20; ++k) fichero += "l\n";
    escribe_fichero("a.f", fichero);
    placa(Forth{pide("a.f"), {}, {}});
    envia_fichero();
    EXPECT_EQ(tics(), 2u * 21);
}

// What the board sends after a CR is taken as it comes: text without the prompt ends
// after a second's silence after its last byte (20 ticks), however many bytes it has.
TEST_F(Sources, AnAnswerWithoutThePromptEndsAfterASecondOfSilence) {
    escribe_fichero("a.f", "1 2 +\n");
    placa(Forth{pide("a.f"), {{"1 2 +", " 3 es la suma de 1 y 2"}}, {}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\r1 2 +\r");
    EXPECT_EQ(tics(), 2u + 20u);  // the leading CR's pause, then the silence after the text
}

// A missing echo shows nothing (a time-out is not a byte). A late one is shown as it
// comes, in its place, taken as the echo of the byte after it; the answer after the
// line's CR takes what waits, and the next line is in step again.
TEST_F(Sources, AMissingEchoShowsNothingAndALateOneKeepsItsPlace) {
    escribe_fichero("a.f", "axyb\ncd\n");
    placa([](Linea& linea) {
        linea.escribe(pide("a.f"));
        for (;;) {
            const uint8_t byte = linea.lee();
            if (byte == '\r')
                linea.escribe("\r\n");
            else if (byte == 'y')
                linea.escribe("x");  // x comes late; y never does
            else if (byte != 'x')
                linea.escribe(Bytes{byte});
        }
    });
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\raxyb\rcd\r");
    // The line is out of step: said when the transfer ends.
    EXPECT_EQ(pantalla(),
              "\naxb\ncd\n\nLa placa se\xA4"
              "al\xA2 un error: eco distinto en a.f, l\xA1nea 1");
    // One receive time-out (x), and a pause after each of the three CRs.
    EXPECT_EQ(tics(), 11u + 3 * 2);
    todo_cerrado();
}

TEST_F(Sources, ANameOfLengthZeroIsNotFound) {
    placa(Forth{pide(""), {}, {}});
    envia_fichero();
    EXPECT_EQ(recibido(), Bytes{});
    EXPECT_EQ(pantalla(), "\n  no encontrado.");
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
}

TEST_F(Sources, ANameTooLongIsReadWholeAndRefused) {
    const std::string largo(100, 'n');
    escribe_fichero(largo.substr(0, 79), "no debe salir\n");  // the cut name is not used
    escribe_fichero("b.f", "b\n");
    placa(Forth{pide(largo) + pide("b.f"), {}, {}});
    envia_fichero();
    envia_fichero();  // the next request is read from where the long one ended
    EXPECT_EQ(banco::texto(recibido()), "\rb\r");
    // 79 bytes and the first blank fill the row.
    EXPECT_THAT(pantalla(), HasSubstr(largo.substr(0, 79) + "\n no encontrado."));
    todo_cerrado();
}

TEST_F(Sources, ANestedFileIsSentWholeAndTheOuterGoesOn) {
    escribe_fichero("a.f", "uno\nINCLUDE b.f\ndos\n");
    escribe_fichero("b.f", "bb\n");
    placa(Forth{pide("a.f"), {{"INCLUDE b.f", incluye("b.f")}}, {}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\runo\rINCLUDE b.f\r\rbb\rdos\r");
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
    todo_cerrado();
}

TEST_F(Sources, AMissingNestedFileIsReportedAndTheOuterGoesOn) {
    escribe_fichero("a.f", "uno\nINCLUDE falta.f\ndos\n");
    placa(Forth{pide("a.f"), {{"INCLUDE falta.f", incluye("falta.f")}}, {}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\runo\rINCLUDE falta.f\rdos\r");
    EXPECT_THAT(pantalla(), HasSubstr("\nfalta.f no encontrado (pedido en a.f, l\xA1nea 2)\n"));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
    todo_cerrado();
}

TEST_F(Sources, ThirteenFilesNestAndTheFourteenthIsRefused) {
    Forth forth{pide("f1"), {}, {}};
    std::string esperado;
    for (int k = 1; k <= 13; ++k) {
        const std::string siguiente = "f" + std::to_string(k + 1);
        escribe_fichero("f" + std::to_string(k),
                        "INCLUDE " + siguiente + "\nfin" + std::to_string(k) + "\n");
        forth.tras_linea["INCLUDE " + siguiente] = incluye(siguiente);
        esperado += "\rINCLUDE " + siguiente + "\r";
    }
    escribe_fichero("f14", "catorce\n");
    for (int k = 13; k >= 1; --k) esperado += "fin" + std::to_string(k) + "\r";
    placa(forth);
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), esperado);
    EXPECT_THAT(pantalla(), HasSubstr("Error: Demasiados ficheros fuente abiertos."));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
    todo_cerrado();
}

TEST_F(Sources, AnImageUploadDuringATransferIsSavedAndTheTransferGoesOn) {
    escribe_fichero("a.f", "uno\nIMAGEN\ndos\n");
    // Length 2, the bytes 1B 02 (data, not a request), their sum.
    placa(Forth{pide("a.f"), {{"IMAGEN", std::string("\x1b\x01\x00\x02\x1b\x02\x1d", 7)}}, {}});
    teclea("img.bin\r");
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\runo\rIMAGEN\rdos\r");
    EXPECT_EQ(lee_fichero("img.bin"), "\x1b\x02");
    todo_cerrado();
}

TEST_F(Sources, AnEndRequestInANestedFileStopsEveryTransferAndTheTerminal) {
    escribe_fichero("a.f", "uno\nINCLUDE b.f\nnunca\n");
    escribe_fichero("b.f", "bb\nADIOS\nmas\n");
    placa(Forth{incluye("a.f"), {{"INCLUDE b.f", incluye("b.f")}, {"ADIOS", "\x1b\x03"}}, {}});
    terminal_eforth();
    EXPECT_EQ(banco::texto(recibido()), "\runo\rINCLUDE b.f\r\rbb\rADIOS\r");
    EXPECT_EQ(fin_terminal, 0);
    todo_cerrado();
}

}  // namespace
