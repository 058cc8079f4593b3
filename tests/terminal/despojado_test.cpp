// --strip on the line: what the board receives of a source file, and the line numbers
// its errors are located at, which stay the file's, nested files too.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "banco.h"
#include "editor.h"
#include "lineas.h"
#include "orbita.h"
#include "respuesta.h"

namespace {

using banco::Bytes;
using banco::Linea;
using banco::pide;

// Echoes every byte but the CR; answers a line from its table, else " ok" CR LF.
struct Forth {
    std::string inicio;
    std::map<std::string, std::string> tras_linea;

    void operator()(Linea& linea) const {
        linea.escribe(inicio);
        for (;;) {
            const std::string actual = linea.lee_linea();
            auto respuesta = tras_linea.find(actual);
            linea.escribe(respuesta == tras_linea.end() ? " ok\r\n" : respuesta->second);
        }
    }
};

class Stripped : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
        ASSERT_EQ(respuesta_aviso(" ok\\r\\n"), 0);
        despojar = VERDADERO;
    }
    void TearDown() override {
        despojar = FALSO;
        Banco::TearDown();
    }
};

TEST_F(Stripped, CommentsAndEmptyLinesAreNotSentAndLineNumbersAreTheFiles) {
    escribe_fichero("a.f",
                    "\\ a.f: prueba\n"
                    "\n"
                    ": SQ ( n -- n*n )\r\n"
                    "    DUP * ;\n"
                    "( solo un comentario )\n"
                    "INCLUDE b.f   \\ el segundo\n"
                    "   \n"
                    ".\" ( esto va )\" MAL\n"
                    "ultima");
    escribe_fichero("b.f", "\n\n  NADA ( 3 )\n");
    placa(Forth{pide("a.f"),
                {{"INCLUDE b.f", "\x1b\x02" + pide("b.f") + " ok\r\n"},
                 {"NADA", " NADA ?\r\n"},
                 {".\" ( esto va )\" MAL", " MAL ?\r\n"}}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()),
              "\r: SQ\rDUP * ;\rINCLUDE b.f\r\rNADA\r.\" ( esto va )\" MAL\rultima\r");
    EXPECT_EQ(errores_cuenta(), 2u);
    EXPECT_EQ(errores_primero(), std::string("b.f, l\xA1nea 3, nivel 2: NADA ?"));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
}

// A line longer than the reader takes goes as the file has it, never stripped in part.
TEST_F(Stripped, ALineLongerThanTheReaderTakesGoesWhole) {
    const std::string larga = std::string(1500, 'x') + " ( c )";
    escribe_fichero("a.f", larga + "\n( c )\nfin\n");
    placa(Forth{pide("a.f"), {}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\r" + larga + "\rfin\r");
}

}  // namespace

namespace {

// Read a line at a time for the editor's words, without --strip: the text goes as it
// is read a byte at a time.
struct Texto {
    const char* nombre;
    std::string fichero;
    std::string linea;  // what the board receives
};

class ReadByLines : public banco::Banco, public ::testing::WithParamInterface<Texto> {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
        editando = VERDADERO;
    }
    void TearDown() override {
        editando = FALSO;
        Banco::TearDown();
    }
};

TEST_P(ReadByLines, SendsTheTextAsItIs) {
    escribe_fichero("a.f", GetParam().fichero);
    placa(Forth{pide("a.f"), {}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), GetParam().linea);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadByLines,
                         ::testing::Values(Texto{"CrLfEndings", "1 2 +\r\n.\r\n", "\r1 2 +\r.\r"},
                                           Texto{"ControlZEnds",
                                                 "ab\x1a"
                                                 "cd\n",
                                                 "\rab\r"},
                                           Texto{"LoneCrIsDropped", "a\rb", "\rab\r"},
                                           Texto{"NoLineEnd", "abc", "\rabc\r"},
                                           Texto{"EmptyLinesAndComments", "\n\n( c )\n",
                                                 "\r\r\r( c )\r"},
                                           Texto{"ALongLine", std::string(1500, 'y') + "\nz",
                                                 "\r" + std::string(1500, 'y') + "\rz\r"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
