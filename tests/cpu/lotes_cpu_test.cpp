// A Forth project's CI in one command: the firmware built here on s51, orbita --batch
// as the command orbita-board --cpu --run starts with the board's line as COM1, and
// the command's status as the board's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "placa_cpu.h"
#include "tmux_session.h"
#include "texts.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class S51Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        folder_ =
            e2e::fresh_folder(std::string("cpu_lotes_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        file("cuadrados.f",
             "\\ cuadrados.f: a few words and their checks; a check that fails aborts its\n"
             "\\ line, and the board's answer is then not the prompt\n"
             ": CUADRADO ( n -- n*n ) DUP * ;\n"
             ": CUBO ( n -- n*n*n ) DUP CUADRADO * ;\n"
             ": ESPERA ( real esperado -- ) <> ABORT\" no es lo esperado\" ;\n"
             "3 CUADRADO 9 ESPERA\n"
             "2 CUBO 8 ESPERA\n"
             "-4 CUADRADO 16 ESPERA\n"
             "-3 CUBO .\n");
    }
    void file(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    std::string contents(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The one command of a project's CI; its status. The board has answered every
    // line before the final silence begins, so a short one (--idle) ends it sooner.
    int run(const std::string& files) {
        const std::string command =
            "cd " + e2e::quote(folder_.string()) + " && " +
            e2e::quote(e2e::binary("orbita-board").string()) + " --cpu --free-running --run -- " +
            e2e::quote(e2e::binary("orbita").string()) + " --batch rom --idle 0.2 " + files +
            " >salida 2>errores; echo $?";
        return std::stoi(e2e::run(command));
    }
    fs::path folder_;
};

TEST_F(S51Batch, AFileOfChecksThatPassEndsWithZero) {
    EXPECT_EQ(run("--send cuadrados.f"), 0) << contents("errores");
    EXPECT_THAT(contents("salida"), HasSubstr("-3 CUBO .-27  ok\n"));
    EXPECT_THAT(contents("errores"), HasSubstr("El Microcontrolador ha sido reinicializado."));
}

TEST_F(S51Batch, AWrongDefinitionFailsWithOneAtItsFileAndLine) {
    file("mal.f", ": DOBLE ( n -- 2n ) 2 * ;\n: CUADRUPLE DOBLE DOBEL ;\n5 CUADRUPLE .\n");
    EXPECT_EQ(run("--send cuadrados.f --send mal.f"), 1) << contents("errores");
    EXPECT_THAT(contents("errores"),
                HasSubstr("La placa señaló errores en 2 líneas; la primera: mal.f, línea 2, "
                          "nivel 1: DOBEL ?"));
    EXPECT_THAT(contents("salida"), HasSubstr("-3 CUBO .-27  ok\n"));
}

TEST_F(S51Batch, ACheckThatFailsEndsWithOneAtItsLine) {
    file("falla.f", "INCLUDE cuadrados.f\n5 CUADRADO 24 ESPERA\n");
    EXPECT_EQ(run("--send falla.f"), 1) << contents("errores");
    EXPECT_THAT(
        contents("errores"),
        HasSubstr("La placa señaló un error: falla.f, línea 2, nivel 1: no es lo esperado"));
}

// The monitor's write and read over the whole RAM, the Forth's buffers and stacks at
// its top included, after the ROM's Forth has run there: the RAM test passes every
// bank, and the Forth starts again after it.
class S51RamTestSlow : public S51Batch {};

TEST_F(S51RamTestSlow, TheFirmwarePassesEveryBankAfterTheForthRanAndStartsAgain) {
    const std::string orbita = e2e::quote(e2e::binary("orbita").string());
    const std::string forth = orbita + " --batch rom --idle 0.2 </dev/null";
    const std::string command =
        "cd " + e2e::quote(folder_.string()) + " && " +
        e2e::quote(e2e::binary("orbita-board").string()) + " --cpu --free-running --run -- sh -c " +
        e2e::quote(forth + " >antes 2>&1 && " + orbita + " --batch ramtest 2>prueba && " + forth +
                   " >despues 2>&1") +
        "; echo $?";
    EXPECT_EQ(std::stoi(e2e::run(command)), 0) << contents("antes") << contents("prueba");
    const std::string prueba = contents("prueba");
    for (unsigned k = 0; k < 16; ++k) EXPECT_THAT(prueba, HasSubstr(e2e::banco_bien(k)));
    EXPECT_THAT(contents("despues"), HasSubstr("ORBITA 535 eFORTH 1.0 en ROM"));
}

// What was not done or not seen fails the run too, as the firmware shows it: a file it
// asks for that is not there, a session stopped at its first error, a board that never
// falls silent, past the time limit.
TEST_F(S51Batch, WhatWasNotDoneOrNotSeenEndsWithOne) {
    file("pide.f", "INCLUDE nada.f\n1 .\n");
    file("falla.f", "INCLUDE cuadrados.f\n5 CUADRADO 24 ESPERA\n6 CUADRADO .\n");
    file("luego.f", "7 7 * .\n");
    file("sigue.f", ": SIGUE BEGIN 1 . AGAIN ;\nSIGUE\n");
    const struct {
        const char* files;
        const char* said;
    } cases[] = {
        {"--send pide.f", "nada.f no encontrado (pedido en pide.f, l\xC3\xADnea 1)"},
        {"--stop-on-error --send falla.f --send luego.f",
         "No se env\xC3\xAD"
         "a nada m\xC3\xA1s (--stop-on-error)"},
        {"--send sigue.f --timeout 1.5", "Tiempo agotado: la sesi\xC3\xB3n pasa de 1.5 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        EXPECT_EQ(run(c.files), 1) << contents("errores");
        EXPECT_THAT(contents("errores"), HasSubstr(c.said));
    }
    EXPECT_THAT(contents("salida"), Not(HasSubstr("7 7 *"))) << "nothing after the error";
}

}  // namespace
