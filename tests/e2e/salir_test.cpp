// The user always gets out: Control-S during a long load or a long INCLUDE ends it
// at once; a board that dies in an INCLUDE is given up and the terminal goes on; a
// board that does not answer ends the program with status 1, naming the port's
// device. The built orbita in tmux against orbita-board or a pty of the test.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "linea.h"
#include "folder.h"
#include "tmux_session.h"
#include "texts.h"
#include "wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::kActionMenuHelp;
using e2e::kPortMenuHelp;

// Control-S ends what runs within 0.2 s. Measured here from the key sent to tmux to
// the status the pane's shell wrote after orbita ended, which adds tmux, the exit and
// the shell's own steps: the bound checked is this, five times 0.2 s.
constexpr auto kMargen = 1000ms;

const char* const kRom = "eForth stand-in at $0100";

// The bytes a load has sent, as the title says ("orbita COM1: carga: N de M bytes ..."),
// or -1 before it says so.
long loaded(const std::string& title) {
    const size_t at = title.find("carga: ");
    return at == std::string::npos ? -1 : std::strtol(title.c_str() + at + 7, nullptr, 10);
}

class GettingOut : public e2e::InFolder {
  protected:
    std::unique_ptr<e2e::Session> start(const std::string& device) { return start_com1(device); }
    // Control-S, and the time until the program has ended: its status written in the
    // folder (a safety net of 20 s).
    std::chrono::milliseconds control_s(e2e::Session& s) {
        kit::FileWatch written(folder_, IN_CLOSE_WRITE | IN_MODIFY);
        const auto sent = std::chrono::steady_clock::now();
        s.keys("C-s");
        written.wait_until([&] { return s.ended(); }, 20s);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - sent);
    }
    // 400 lines; line k is "k DROP ( a long source )".
    void long_source() {
        std::string source;
        for (int i = 1; i <= 400; ++i) source += std::to_string(i) + " DROP ( a long source )\n";
        file("largo.f", source);
    }
};

TEST_F(GettingOut, ControlSEndsA34SecondLoadAtOnceWithStatusOne) {
    file("eforth.bin", std::string(32767, '\x5a'));
    e2e::BoardProcess placa({"--hold-9600"});
    auto s = start(placa.device());
    action(*s, "a");
    ASSERT_TRUE(s->wait_for("Direccion en ORBITA 535")) << s->screen();
    // Into the load: a quarter of a second of the line's bytes sent, as the title says.
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return loaded(s->title()) >= 240; }))
        << s->title();
    const auto took = control_s(*s);
    ASSERT_TRUE(s->ended()) << s->screen();
    EXPECT_LT(took, kMargen);
    std::cerr << "Control-S to the end of the load: " << took.count() << " ms\n";
    EXPECT_EQ(s->exit_status(), 1);
    EXPECT_TRUE(s->wait_for("Operación interrumpida con CONTROL S.")) << s->screen();
    EXPECT_EQ(s->screen().find("fue correcta"), std::string::npos);
}

TEST_F(GettingOut, ControlSEndsALongIncludeAtOnce) {
    long_source();
    e2e::BoardProcess placa({"--hold-9600"});
    auto s = start(placa.device());
    action(*s, "o");
    ASSERT_TRUE(s->wait_for(kRom)) << s->screen();
    line(*s, "INCLUDE largo.f");
    ASSERT_TRUE(s->wait_for("3 DROP ( a long source ) ok")) << s->screen();
    const auto took = control_s(*s);
    ASSERT_TRUE(s->ended()) << s->screen();
    EXPECT_LT(took, kMargen);
    std::cerr << "Control-S to the end of the INCLUDE: " << took.count() << " ms\n";
    EXPECT_EQ(s->exit_status(), 0);
    EXPECT_TRUE(s->wait_for("interrumpido con CONTROL S en su línea")) << s->screen();
    EXPECT_NE(s->screen().find("Envío de largo.f"), std::string::npos) << s->screen();
}

// The board dies in line 3 of the file: the ROM start takes 6 bytes from the PC, the
// typed line 16, the file's leading CR 1 and its first two lines 25 each, so the
// 83rd byte is the tenth of line 3 and the last one the board takes in.
TEST_F(GettingOut, ABoardThatDiesInAnIncludeIsGivenUpAndTheTerminalGoesOn) {
    long_source();
    e2e::BoardProcess placa({"--hold-9600", "--silent-after", "83"});
    auto s = start(placa.device());
    action(*s, "o");
    ASSERT_TRUE(s->wait_for(kRom)) << s->screen();
    line(*s, "INCLUDE largo.f");
    ASSERT_TRUE(s->wait_for("3 DROP ( a")) << s->screen();
    const auto echoed = std::chrono::steady_clock::now();
    // 5 receive time-outs: 3 s at most, and a second for tmux and a busy machine.
    ASSERT_TRUE(
        s->wait_for("La placa no contesta: se deja de enviar largo.f en su línea 3 (nivel 1)", 10s))
        << s->screen();
    EXPECT_LT(std::chrono::steady_clock::now() - echoed, 4s);
    EXPECT_FALSE(s->ended()) << "the terminal goes on";
    control_s(*s);
    ASSERT_TRUE(s->ended()) << s->screen();
    EXPECT_EQ(s->exit_status(), 0);
}

struct Fallida {
    const char* nombre;
    const char* accion;
    const char* mensaje;
};

void PrintTo(const Fallida& f, std::ostream* os) {
    *os << f.nombre;
}

class FailedActionTable : public GettingOut, public ::testing::WithParamInterface<Fallida> {};

// A board that answers nothing: the reset says where the program looked, and the
// failed load or start ends the program with status 1.
TEST_P(FailedActionTable, ASilentBoardEndsTheProgramWithStatusOne) {
    file("eforth.bin", std::string(100, '\x5a'));
    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, GetParam().accion);
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); })) << s->screen();
    EXPECT_EQ(s->exit_status(), 1);
    const std::string screen = s->screen();
    const size_t aviso = screen.find("El Microcontrolador no responde.");
    EXPECT_NE(aviso, std::string::npos) << screen;
    EXPECT_NE(screen.find("COM1: " + linea.device() +
                              " (se elige otro con --com1 DISPOSITIVO o ORBITA_COM1)",
                          aviso),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(GetParam().mensaje), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    GettingOut, FailedActionTable,
    ::testing::Values(Fallida{"ResetAndLoad", "a", "No pudo transmitirse el programa"},
                      Fallida{"ResetAndStart", "o", "ERROR: El programa no pudo ejecutarse"}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace

namespace {

// Stopped with SIGTSTP and continued while a file is sent, its lines each answered
// after a moment of work: the ticks of the time it stood still come all at once, and
// no answer is judged before what the board said meanwhile was read. Every line is
// answered " ok" and no error is said.
TEST_F(GettingOut, StoppedAndContinuedInATransferItJudgesOnlyWhatItSaw) {
    std::string source;
    for (int i = 0; i < 20; ++i) source += ".( a) 300 MS .( b)\n";
    file("trabajo.f", source + "BYE\n");
    e2e::BoardProcess placa({"--hold-9600"});
    auto s = start(placa.device());
    action(*s, "o");
    ASSERT_TRUE(s->wait_for(kRom)) << s->screen();
    line(*s, "INCLUDE trabajo.f");
    ASSERT_TRUE(s->wait_for("ab ok")) << s->screen();
    const pid_t pid = s->command_pid();
    ASSERT_GT(pid, 0);
    for (const auto parada : {600ms, 900ms, 700ms, 950ms}) {
        ASSERT_EQ(kill(pid, SIGTSTP), 0);
        std::this_thread::sleep_for(parada);
        ASSERT_EQ(kill(pid, SIGCONT), 0);
        std::this_thread::sleep_for(400ms);
    }
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }, 40s)) << s->screen();
    EXPECT_EQ(s->screen().find("se\xC3\xB1"
                               "al\xC3\xB3"),
              std::string::npos)
        << s->screen();
    EXPECT_EQ(s->screen().find("eco distinto"), std::string::npos) << s->screen();
}

}  // namespace
