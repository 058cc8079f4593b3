// The workbench around the PC's screens: a load read back (--verify) and the
// session's log (--log), the built orbita in tmux against orbita-board.
#include <gtest/gtest.h>

#include <iterator>
#include <regex>

#include "carpeta.h"

namespace {

using namespace std::chrono_literals;

class Taller : public e2e::EnCarpeta {};

// An image of every byte value, a little longer than one block read back.
std::string imagen() {
    std::string bytes;
    for (int i = 0; i < 2100; ++i) bytes += static_cast<char>(i * 7);
    return bytes;
}

TEST_F(Taller, VerifyStartsALoadThatReadsBackEqualAndNotOneThatDiffers) {
    file("eforth.bin", imagen());
    {
        e2e::Placa placa;
        auto s = start(placa.device(), "--verify");
        action(*s, "a");
        ASSERT_TRUE(s->wait_for(e2e::kTerminal)) << s->screen();
        s->keys("C-s");
        ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
        EXPECT_EQ(s->exit_status(), 0);
    }
    {
        e2e::Placa placa({"--corrupt-bank", "1:0x30"});  // 0x8830
        auto s = start(placa.device(), "-v");
        action(*s, "a");
        ASSERT_TRUE(s->wait_for("ERROR: la carga difiere en 34864 - $8830")) << s->screen();
        ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
        EXPECT_EQ(s->exit_status(), 1);
        EXPECT_EQ(s->screen().find("Contador de Programa"), std::string::npos) << s->screen();
    }
}

TEST_F(Taller, TheLogHoldsWhatTheBoardShowedAndEachRequestOnALineOfItsOwn) {
    file("demo.f", ": CUBO DUP DUP * * ;\n3 CUBO .\nINCLUDE otro.f\n");
    file("otro.f", "2 CUBO .\n");
    file("sesion.log", "de antes\n");
    e2e::Placa placa;
    auto s = start(placa.device(), "--log sesion.log");
    action(*s, "o");
    ASSERT_TRUE(s->wait_for(" ok")) << s->screen();
    line(*s, "INCLUDE demo.f");
    ASSERT_TRUE(s->wait_for("2 CUBO .8  ok")) << s->screen();
    line(*s, "32768 4 UPLOAD");
    ASSERT_TRUE(s->wait_for("Introduzca el nombre de fichero:")) << s->screen();
    line(*s, "cuatro.bin");
    ASSERT_TRUE(s->wait_for("Imagen de 4 bytes guardada en cuatro.bin")) << s->screen();
    line(*s, "BYE");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); })) << s->screen();

    const std::string log = read("sesion.log");
    const std::string fecha = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";
    EXPECT_TRUE(
        std::regex_search(log, std::regex("^de antes\n\\[sesión de orbita, " + fecha + "\\]\n")))
        << log;
    for (const char* linea :
         {"\n[envío del fichero fuente demo.f, nivel 1]\n", "\n3 CUBO .27  ok\n",
          "\n[envío del fichero fuente otro.f, nivel 2]\n", "\n2 CUBO .8  ok\n",
          "\n[imagen de 4 bytes guardada en cuatro.bin]\n", "\n[la placa termina el terminal]\n"}) {
        EXPECT_NE(log.find(linea), std::string::npos) << linea << "\n" << log;
    }
    EXPECT_TRUE(std::regex_search(log, std::regex("\\[fin de la sesión, " + fecha + "\\]\n$")))
        << log;
    EXPECT_EQ(log.find('\r'), std::string::npos);
}

}  // namespace
