// Where the files the board asks for are found (beside the file that asked, here, in
// the folders of --path), REQUIRE's "unless it was sent" by the file itself, a file
// not found named with who asked for it, and the short form of a place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <string>

#include <pc/wiring.h>

#include "banco.h"
#include "busca.h"
#include "orbita.h"
#include "respuesta.h"
#include "ubica.h"

namespace {

using banco::Linea;
using banco::pide;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// A board that echoes every byte but the CR and answers each line " ok" CR LF, after
// the request its table gives for the line: "INCLUDE x" asks for x (ESC 2), "REQUIRE x"
// asks for it unless it was sent (ESC 5), "NADA" is not known.
struct Forth {
    std::string inicio;
    void operator()(Linea& linea) const {
        linea.escribe(inicio);
        for (;;) {
            const std::string actual = linea.lee_linea();
            std::string respuesta = " ok\r\n";
            if (actual.rfind("INCLUDE ", 0) == 0)
                respuesta = "\x1b\x02" + pide(actual.substr(8)) + respuesta;
            if (actual.rfind("REQUIRE ", 0) == 0)
                respuesta = "\x1b\x05" + pide(actual.substr(8)) + respuesta;
            if (actual == "NADA") respuesta = " NADA ?\r\n";
            linea.escribe(respuesta);
        }
    }
};

class Lookup : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
        estado_puerto(1);
        busca_olvida();
        fs::create_directories(carpeta() / "lib");
        ASSERT_EQ(registro_abre("sesion.log"), 0);
    }
    void TearDown() override {
        registro_cierra();
        busca_carpetas_olvida();
        wire_reading_folders(nullptr);
        Banco::TearDown();
    }
    std::string registro() {
        registro_cierra();
        std::ifstream f(carpeta() / "sesion.log");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

// A relative name is looked for beside the file that asked, then here, then in each
// folder of --path; the log's mark names the path it was found by. The board's own
// request (main.f) is looked for here.
TEST_F(Lookup, ANameIsFoundBesideTheFileThatAskedThenHereThenInThePath) {
    const fs::path otra = carpeta().string() + "-path";
    fs::create_directories(otra);
    std::ofstream(otra / "util.fth") << "path\n";
    wire_reading_folders(otra.c_str());
    ASSERT_EQ(busca_en(otra.c_str()), 0);
    escribe_fichero("main.f", "INCLUDE lib/ring.fth\n");
    escribe_fichero("lib/ring.fth",
                    "INCLUDE check.fth\nINCLUDE top.fth\nINCLUDE util.fth\nINCLUDE ../up.fth\n");
    escribe_fichero("lib/check.fth", "beside\n");
    escribe_fichero("check.fth", "nunca\n");  // beside the asker comes first
    escribe_fichero("top.fth", "here\n");
    escribe_fichero("up.fth", "up\n");
    placa(Forth{pide("main.f")});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()),
              "\rINCLUDE lib/ring.fth\r\rINCLUDE check.fth\r\rbeside\rINCLUDE top.fth\r\rhere\r"
              "INCLUDE util.fth\r\rpath\rINCLUDE ../up.fth\r\rup\r");
    EXPECT_EQ(errores_cuenta(), 0u);
    const std::string log = registro();
    for (const std::string& marca : std::vector<std::string>{
             "[envío del fichero fuente main.f, nivel 1]",
             "[envío del fichero fuente lib/ring.fth, nivel 2]",
             "[envío del fichero fuente lib/check.fth, nivel 3]",
             "[envío del fichero fuente top.fth, nivel 3]",
             "[envío del fichero fuente " + (otra / "util.fth").string() + ", nivel 3]",
             "[envío del fichero fuente lib/../up.fth, nivel 3]"})
        EXPECT_THAT(log, HasSubstr(marca));
    fs::remove_all(otra);
}

// The folder rules hold for every look: a --path folder the user did not allow (here:
// not in ORBITA_CARPETAS, as argumentos does) is refused, named by the path refused.
TEST_F(Lookup, ALookOutsideTheAllowedFoldersIsRefusedAndNamesThePath) {
    const fs::path otra = carpeta().string() + "-fuera";
    fs::create_directories(otra);
    std::ofstream(otra / "util.fth") << "nunca\n";
    ASSERT_EQ(busca_en(otra.c_str()), 0);
    escribe_fichero("main.f", "uno\nINCLUDE util.fth\n");
    placa(Forth{pide("main.f")});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\runo\rINCLUDE util.fth\r");
    EXPECT_EQ(errores_cuenta(), 1u);
    EXPECT_THAT(registro(), HasSubstr("[" + (otra / "util.fth").string() +
                                      " no permitido: nombre absoluto (véase ORBITA_CARPETAS y "
                                      "--path) (pedido en main.f, línea 2)]"));
    fs::remove_all(otra);
}

// REQUIRE sends a file once, however it is named (two spellings, a link); INCLUDE
// always sends, and what it sent counts for a later REQUIRE.
TEST_F(Lookup, RequireSendsAFileOnceWhateverItsNameAndIncludeAlways) {
    escribe_fichero("lib/check.fth", "check\n");
    fs::create_symlink("lib/check.fth", carpeta() / "alias.fth");
    escribe_fichero("otro.fth", "otro\n");
    escribe_fichero(
        "main.f",
        "REQUIRE ./lib/check.fth\nREQUIRE lib/check.fth\nREQUIRE lib/../lib/check.fth\n"
        "REQUIRE alias.fth\nINCLUDE lib/check.fth\nINCLUDE otro.fth\nREQUIRE otro.fth\n");
    placa(Forth{pide("main.f")});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()),
              "\rREQUIRE ./lib/check.fth\r\rcheck\rREQUIRE lib/check.fth\r"
              "REQUIRE lib/../lib/check.fth\rREQUIRE alias.fth\rINCLUDE lib/check.fth\r\rcheck\r"
              "INCLUDE otro.fth\r\rotro\rREQUIRE otro.fth\r");
    EXPECT_EQ(errores_cuenta(), 0u);
    const std::string log = registro();
    EXPECT_THAT(log, HasSubstr("[envío del fichero fuente lib/check.fth, nivel 2]"));
    EXPECT_THAT(log, HasSubstr("[lib/../lib/check.fth ya se envió: no se envía otra vez]"));
    EXPECT_THAT(log, HasSubstr("[alias.fth ya se envió: no se envía otra vez]"));
}

// A file not found says who asked for it, counts as an error of the transfer at the
// line that asked, and is written in the GNU form with the include chain.
TEST_F(Lookup, AMissingIncludeSaysWhoAskedAndIsAnErrorOfTheTransfer) {
    escribe_fichero("main.f", "INCLUDE lib/ring.fth\ndos\n");
    escribe_fichero("lib/ring.fth", "uno\nINCLUDE lib/nothere.fth\n");
    placa(Forth{pide("main.f")});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()),
              "\rINCLUDE lib/ring.fth\r\runo\rINCLUDE lib/nothere.fth\rdos\r");
    EXPECT_THAT(pantalla(), HasSubstr("lib/nothere.fth no encontrado (pedido en lib/ring.fth, "
                                      "l\xA1nea 2)"));
    EXPECT_EQ(errores_cuenta(), 1u);
    EXPECT_EQ(errores_primero(),
              std::string("lib/ring.fth, l\xA1nea 2, nivel 2: lib/nothere.fth no encontrado"));
    // The GNU form is for the log (and a batch's standard error), not the screen.
    EXPECT_THAT(pantalla(), Not(HasSubstr(": error: ")));
    EXPECT_THAT(registro(),
                HasSubstr("[lib/nothere.fth no encontrado (pedido en lib/ring.fth, línea 2)]\n"
                          "lib/ring.fth:2: error: lib/nothere.fth no encontrado\n"
                          "main.f:1: note: incluido desde aquí\n"));
}

struct Corto {
    const char* nombre;
    size_t ancho;
    const char* ruta;
    unsigned linea;
    const char* texto;
    const char* dicho;
};

class ShortPlace : public ::testing::TestWithParam<Corto> {};

// The text is shortened first, then the path from the left; the number never.
TEST_P(ShortPlace, FitsTheWidthAndNeverCutsTheLineNumber) {
    const Corto& c = GetParam();
    char destino[256];
    ubica_corto(destino, c.ancho, c.ruta, c.linea, c.texto);
    EXPECT_EQ(std::string(destino), c.dicho);
    EXPECT_LE(std::string(destino).size(), std::max<size_t>(c.ancho, 20));
}

INSTANTIATE_TEST_SUITE_P(
    Places, ShortPlace,
    ::testing::Values(
        Corto{"Whole", 67, "lib/ring.fth", 12, "error de la placa: NADA ?",
              "lib/ring.fth:12: error de la placa: NADA ?"},
        Corto{"TextFirst", 40, "tests/ring.fth", 1234, "error de la placa: NADA ?",
              "tests/ring.fth:1234: error de la plac..."},
        Corto{"ThenThePathFromTheLeft", 40, "proyecto/pruebas/unidad/anillo/ring.fth", 1234,
              "error de la placa: NADA ?", "...ad/anillo/ring.fth:1234: error de ..."},
        Corto{"AShortTextIsKept", 30, "proyecto/pruebas/anillo/ring.fth", 7, "NADA ?",
              "...s/anillo/ring.fth:7: NADA ?"},
        Corto{"TheNumberEvenPastTheWidth", 8, "ring.fth", 123456, "NADA ?", "...:123456: NADA ?"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// While a file is sent the status row says "enviando FILE:LINE": the path shortened
// from the left, the number whole.
TEST(ShortPath, ThePathIsShortenedFromTheLeftAndTheNumberNever) {
    char destino[256];
    ubica_ruta(destino, 20, "lib/ring.fth", 12);
    EXPECT_EQ(std::string(destino), "lib/ring.fth:12");
    ubica_ruta(destino, 20, "proyecto/pruebas/lib/ring.fth", 1234);
    EXPECT_EQ(std::string(destino), "...lib/ring.fth:1234");
    ubica_ruta(destino, 4, "ring.fth", 123456);
    EXPECT_EQ(std::string(destino), "...:123456");
}

}  // namespace
