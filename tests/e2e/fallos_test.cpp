// Faults a person at the terminal meets: the line lost, the program told to end, the
// window made too small, the device in use, the board talking while the program
// asks a question. The built orbita in tmux against orbita-board or a pty of the test.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <fstream>
#include <ostream>
#include <sstream>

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
using e2e::kTerminal;
using e2e::rtrim;

const char* const kRom = "eForth stand-in at $0100";
const char* const kPregunta = "Introduzca el nombre de fichero:";

std::vector<std::string> rows_of(const std::string& screen) {
    std::vector<std::string> rows;
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) rows.push_back(rtrim(line));
    return rows;
}

// The last n bytes of a file (fewer in a shorter one).
std::string tail(const fs::path& file, size_t n) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (size <= 0) return "";
    const std::streamoff from =
        size > static_cast<std::streamoff>(n) ? size - static_cast<std::streamoff>(n) : 0;
    in.seekg(from);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the process holds a descriptor of the device.
bool holds(pid_t pid, const std::string& device) {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unread;
        if (fs::read_symlink(entry.path(), unread) == device) return true;
    }
    return false;
}

class Failures : public e2e::InFolder {
  protected:
    // orbita on the device as COM1, its port menu shown. `wrapper` goes before it.
    std::unique_ptr<e2e::Session> start(const std::string& device, const std::string& wrapper = "",
                                        const std::string& options = "") {
        return start_com1(device, wrapper, options);
    }
    // From the port menu to the eForth in the board's ROM.
    static void rom_terminal(e2e::Session& s) {
        action(s, "o");
        ASSERT_TRUE(s.wait_for(kRom)) << s.screen();
    }
    // After the end: the terminal as it was before the program ran.
    static void expect_terminal_restored(e2e::Session& s) {
        ASSERT_TRUE(s.wait_for(e2e::Session::kAfterward)) << s.screen();
        EXPECT_FALSE(s.settings_before().empty());
        EXPECT_EQ(s.settings_after(), s.settings_before()) << "stty -a after and before";
        EXPECT_TRUE(s.cursor_shown());
        EXPECT_TRUE(s.afterward_in_default_colours()) << s.screen_with_colours();
    }
    void file(const std::string& name, const std::string& contents) {
        std::ofstream(folder_ / name, std::ios::binary) << contents;
    }
    // The board stops reading: the kernel's buffers between the program and the test
    // filled, and filled again whenever the kernel makes room by moving what it holds
    // along between them (once, within milliseconds of the fill), until half a second
    // passes without room. The line is looked at when it says it has room, and at
    // least every tenth of a second: a pty may make room without saying so.
    static void stop_reading(const e2e::Linea& linea) {
        EXPECT_GT(linea.fill_unread(), 0u);
        for (auto full_since = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - full_since < 500ms;) {
            pollfd room{linea.kept(), POLLOUT, 0};
            ::poll(&room, 1, 100);
            if (linea.fill_unread() > 0) full_since = std::chrono::steady_clock::now();
        }
    }
    // The folder's files, without the session's own notes (names beginning with a dot).
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name[0] != '.') names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---- The line lost: the adapter pulled, the board's end closed ----

enum class Fase { terminal, carga, fuente };

struct Perdida {
    const char* nombre;
    Fase fase;
    bool linea_de_la_prueba;  // the test's own pty, its master closed; else orbita-board killed
};

void PrintTo(const Perdida& p, std::ostream* os) {
    *os << p.nombre;
}

class LostLine : public Failures, public ::testing::WithParamInterface<Perdida> {};

TEST_P(LostLine, EndsAtOnceNamingTheDeviceWithTheTerminalRestored) {
    const Perdida& p = GetParam();
    std::unique_ptr<e2e::Linea> linea;
    std::unique_ptr<e2e::BoardProcess> placa;
    std::string device;
    if (p.linea_de_la_prueba) {
        linea = std::make_unique<e2e::Linea>();
        device = linea->device();
    } else {
        placa = std::make_unique<e2e::BoardProcess>(std::vector<std::string>{"--hold-9600"});
        device = placa->device();
    }
    std::string fuente;
    for (int i = 1; i <= 400; ++i) fuente += std::to_string(i) + " DROP ( a long source )\n";
    file("largo.f", fuente);
    file("eforth.bin", std::string(20000, '\x5a'));  // about 21 s at 9600 baud

    // In the terminal a lost line is waited for unless the user says no; a load
    // ends all the same.
    auto s = start(device, "", p.fase == Fase::carga ? "" : "--no-reconnect");
    switch (p.fase) {
        case Fase::terminal:
            if (linea) {
                action(*s, "t");
                ASSERT_TRUE(s->wait_for(kTerminal));
                linea->write("hola\r\n");
                ASSERT_TRUE(s->wait_for("hola"));
            } else {
                rom_terminal(*s);
            }
            break;
        case Fase::carga:
            action(*s, "a");
            ASSERT_TRUE(s->wait_for("Direccion en ORBITA 535")) << s->screen();
            break;
        case Fase::fuente:
            rom_terminal(*s);
            line(*s, "INCLUDE largo.f");
            ASSERT_TRUE(s->wait_for("3 DROP ( a long source ) ok")) << s->screen();
            break;
    }
    if (linea) {
        linea->hang_up();
    } else {
        placa->kill(SIGKILL);  // no clean-up: the kernel closes the pty's master
    }

    // A few seconds at most, not a spin on the dead device.
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }, 10s)) << s->screen();
    EXPECT_EQ(s->exit_status(), 1);
    EXPECT_NE(s->screen_joined().find("orbita: se ha perdido COM1 (" + device + "): "),
              std::string::npos)
        << s->screen();
    expect_terminal_restored(*s);
    if (p.fase == Fase::carga) {
        EXPECT_EQ(s->screen().find("fue correcta"), std::string::npos) << "the load was cut off";
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, LostLine,
                         ::testing::Values(Perdida{"TerminalMasterClosed", Fase::terminal, true},
                                           Perdida{"TerminalBoardKilled", Fase::terminal, false},
                                           Perdida{"LoadAt9600", Fase::carga, false},
                                           Perdida{"LongInclude", Fase::fuente, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---- A line that stops taking bytes: a stalled USB device, a bridge whose far end hangs ----

enum class Salida { control_s, sigterm, sola };

struct Parada {
    const char* nombre;
    Salida salida;
};

void PrintTo(const Parada& p, std::ostream* os) {
    *os << p.nombre;
}

class StoppedLine : public Failures, public ::testing::WithParamInterface<Parada> {};

// The test plays the board: it answers the reset, reads the start of a 32 KB load
// and stops reading, the kernel's buffers full behind it. Control-S and a signal end
// the program at once; left alone, the line is given up after 5 s, naming its
// device. Either way the terminal is put back and the device let go.
TEST_P(StoppedLine, InALoadEndsTheProgramAtOnceOrIsSaidAfterAFewSeconds) {
    const Parada& p = GetParam();
    file("eforth.bin", std::string(32767, '\x5a'));
    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, "a");
    ASSERT_EQ(linea.read(1), std::vector<uint8_t>{0xFF});
    linea.write("?");
    ASSERT_EQ(linea.read(1), std::vector<uint8_t>{0x87});
    linea.write(std::string(1, '\x87'));
    ASSERT_EQ(linea.read(5), (std::vector<uint8_t>{0x83, 0x80, 0x00, 0x7F, 0xFF}));
    ASSERT_EQ(linea.read(96).size(), 96u);  // into the load's data: a tenth of a second
    stop_reading(linea);
    ASSERT_FALSE(s->ended()) << s->screen();

    const auto sent = std::chrono::steady_clock::now();
    if (p.salida == Salida::control_s) s->keys("C-s");
    if (p.salida == Salida::sigterm) {
        ASSERT_EQ(kill(s->command_pid(), SIGTERM), 0);
    }
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }, 20s)) << s->screen();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - sent);
    std::cerr << p.nombre << ": the end " << took.count() << " ms after\n";
    switch (p.salida) {
        case Salida::control_s:
            EXPECT_LT(took, 1000ms);  // 0.2 s, and tmux's and the shell's steps
            EXPECT_EQ(s->exit_status(), 1);
            EXPECT_TRUE(s->wait_for("Operación interrumpida con CONTROL S.")) << s->screen();
            break;
        case Salida::sigterm:
            EXPECT_LT(took, 1000ms);
            EXPECT_EQ(s->exit_status(), 128 + SIGTERM);
            break;
        case Salida::sola:
            EXPECT_GT(took, 3s);
            EXPECT_EQ(s->exit_status(), 1);
            EXPECT_NE(s->screen_joined().find("orbita: COM1 (" + linea.device() +
                                              ") no acepta datos desde hace 5 s: la línea se ha "
                                              "detenido (¿ha dejado de leer la placa, o el "
                                              "puente que lleva a ella?)."),
                      std::string::npos)
                << s->screen();
            break;
    }
    expect_terminal_restored(*s);
    EXPECT_EQ(s->screen().find("fue correcta"), std::string::npos);
    const int device = ::open(linea.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(device, 0);
    EXPECT_EQ(::flock(device, LOCK_EX | LOCK_NB), 0) << "the device let go";
    ::close(device);
}

INSTANTIATE_TEST_SUITE_P(Failures, StoppedLine,
                         ::testing::Values(Parada{"ControlS", Salida::control_s},
                                           Parada{"Sigterm", Salida::sigterm},
                                           Parada{"LeftAlone", Salida::sola}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// In the terminal a line that stops taking bytes is let go after 5 s, as a lost one is
// waited for: the top row and the title say so, what is typed is lost, the board's
// side still comes. Control-S ends the terminal at once, before that or after.
class StoppedTerminal : public Failures, public ::testing::WithParamInterface<bool> {};

TEST_P(StoppedTerminal, InTheTerminalALineThatStoppedIsSaidAndControlSEndsItAtOnce) {
    const bool aviso = GetParam();
    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, "t");
    ASSERT_TRUE(s->wait_for(kTerminal));
    stop_reading(linea);
    s->literal(aviso ? "a" : "ab");  // 'a' stays in the transmitter, 'b' waits for it
    if (aviso) {
        ASSERT_TRUE(s->wait_for("COM1 detenido, no acepta datos: lo enviado se pierde", 20s))
            << s->screen();
        EXPECT_TRUE(s->title().starts_with("orbita: COM1 detenido")) << s->title();
        linea.write("sigue\r\n");
        ASSERT_TRUE(s->wait_for("sigue")) << s->screen();
    }
    // Without the notice, Control-S comes after 'b' on the same input: the program
    // meets it with 'b' waiting for the line.
    const auto sent = std::chrono::steady_clock::now();
    s->keys("C-s");
    ASSERT_TRUE(ends(*s)) << s->screen();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - sent);
    std::cerr << (aviso ? "after the notice" : "while the key waits") << ": the end "
              << took.count() << " ms after Control-S\n";
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(s->exit_status(), 0);
    expect_terminal_restored(*s);
}

INSTANTIATE_TEST_SUITE_P(Failures, StoppedTerminal, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "AfterTheNotice" : "WhileTheKeyWaits");
                         });

// ---- The line lost in the terminal and back under the same name ----

const char* const kEsperando = "COM1 perdido, esperando a que vuelva (CONTROL S termina): ";

// A name that stands for one pty and then another, as a by-id name stands for the
// adapter plugged in.
void point(const fs::path& link, const std::string& device) {
    const fs::path next = link.string() + ".nuevo";
    fs::remove(next);
    fs::create_symlink(device, next);
    fs::rename(next, link);
}

TEST_F(Failures, ALostLineIsWaitedForAndTheTerminalGoesOnWhenItIsBack) {
    const fs::path link = folder_ / ".placa";
    auto primera = std::make_unique<e2e::Linea>();
    point(link, primera->device());
    auto s = start(link.string());
    action(*s, "t");
    ASSERT_TRUE(s->wait_for(kTerminal));
    primera->write("hola\r\n");
    ASSERT_TRUE(s->wait_for("hola"));

    primera->hang_up();
    ASSERT_TRUE(s->wait_for(kEsperando)) << s->screen();  // the long name cut at 80
    s->literal("perdida");                                // sent nowhere, as on a cut cable
    // The name leads to no serial device for a try (each opens what it leads to).
    const fs::path muerto = folder_ / ".muerto";
    file(".muerto", "");
    kit::FileWatch opens(muerto, IN_OPEN);
    point(link, muerto.string());
    ASSERT_TRUE(opens.wait_until([&] { return opens.seen() >= 1; }, 20s));
    EXPECT_FALSE(s->ended());

    e2e::Linea segunda;
    point(link, segunda.device());
    ASSERT_TRUE(s->wait_until([&](const std::string& screen) {
        return screen.find("esperando") == std::string::npos;
    })) << s->screen();
    const termios settings = segunda.settings();
    EXPECT_EQ(cfgetospeed(&settings), B9600) << "the settings the program gave the port";
    segunda.write("otra vez\r\n");
    ASSERT_TRUE(s->wait_for("otra vez")) << s->screen();
    const auto rows = rows_of(s->screen());
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], kTerminal) << "the screen as it was";
    EXPECT_EQ(rows[2], "hola");
    EXPECT_EQ(rows[3], "otra vez");
    s->literal("k");
    EXPECT_EQ(segunda.read(1), std::vector<uint8_t>{'k'}) << "what was typed meanwhile is gone";
    s->keys("C-s");
    ASSERT_TRUE(ends(*s));
    EXPECT_EQ(s->exit_status(), 0);
    expect_terminal_restored(*s);
}

// The common reconnect: a bridge (socat pty,link=NAME) restarted makes a new pty,
// which gets the lowest free number, usually the lost one's, and makes its link
// anew. A link left as it was is not followed to that number (it may be anybody's
// terminal by now); the link made anew is, and the terminal goes on. While the line
// is waited for, the title says so, as the top row does.
TEST_F(Failures, ABridgeMadeAgainOnTheLostPtysNumberIsFollowedThroughItsNewLink) {
    const fs::path link = folder_ / ".puente";
    auto primera = std::make_unique<e2e::Linea>(false);  // the number is free once it goes
    const std::string numero = primera->device();
    point(link, numero);
    auto s = start(link.string());
    action(*s, "t");
    ASSERT_TRUE(s->wait_for(kTerminal));
    primera->write("hola\r\n");
    ASSERT_TRUE(s->wait_for("hola"));

    primera.reset();  // the bridge ends; its link stays behind, as after a kill -9
    ASSERT_TRUE(s->wait_for(kEsperando)) << s->screen();
    EXPECT_TRUE(s->wait_until([&](const std::string&) {
        return s->title().starts_with("orbita: COM1 perdido, esperando a que vuelva");
    })) << s->title();
    e2e::Linea segunda(false);
    if (segunda.device() != numero) GTEST_SKIP() << "the kernel gave another number";
    kit::FileWatch opens(numero, IN_OPEN);
    // Two tries on the stale link: each opens the pty under the lost number, and lets
    // it go.
    ASSERT_TRUE(opens.wait_until([&] { return opens.seen() >= 2; }, 20s));
    EXPECT_TRUE(s->screen().find(kEsperando) != std::string::npos) << s->screen();

    point(link, segunda.device());  // the bridge's link made anew
    ASSERT_TRUE(s->wait_until([&](const std::string& screen) {
        return screen.find("esperando") == std::string::npos;
    })) << s->screen();
    segunda.write("otra vez\r\n");
    ASSERT_TRUE(s->wait_for("otra vez")) << s->screen();
    s->literal("k");
    EXPECT_EQ(segunda.read(1), std::vector<uint8_t>{'k'});
    EXPECT_TRUE(s->wait_until([&](const std::string&) {
        return s->title() == "orbita COM1: terminal";
    })) << s->title();
    s->keys("C-s");
    ASSERT_TRUE(ends(*s));
    EXPECT_EQ(s->exit_status(), 0);
}

// While the line is waited for, Control-S and the signals end the program; the
// loss is told.
TEST_F(Failures, WhileTheLineIsWaitedForControlSAndSignalsEndTheProgram) {
    for (const std::string way : {"C-s", "SIGTERM"}) {
        SCOPED_TRACE(way);
        e2e::Linea linea;
        auto s = start(linea.device());
        action(*s, "t");
        ASSERT_TRUE(s->wait_for(kTerminal));
        linea.hang_up();
        ASSERT_TRUE(s->wait_for(kEsperando)) << s->screen();
        if (way == "C-s") {
            s->keys("C-s");
        } else {
            ASSERT_EQ(kill(s->command_pid(), SIGTERM), 0);
        }
        ASSERT_TRUE(ends(*s)) << s->screen();
        if (way == "C-s") {
            EXPECT_EQ(s->exit_status(), 1);
            EXPECT_NE(s->screen_joined().find("orbita: se ha perdido COM1 (" + linea.device()),
                      std::string::npos)
                << s->screen();
        } else {
            EXPECT_EQ(s->exit_status(), 128 + SIGTERM);
        }
        expect_terminal_restored(*s);
    }
}

// ---- Told to end: SIGTERM, SIGHUP, SIGINT ----

enum class Donde { menu, terminal, pregunta };

struct Senal {
    const char* nombre;
    Donde donde;
    int senal;
};

void PrintTo(const Senal& p, std::ostream* os) {
    *os << p.nombre;
}

class Signals : public Failures, public ::testing::WithParamInterface<Senal> {};

TEST_P(Signals, EndTheProgramWithTheTerminalRestoredAndNoHalfImage) {
    const Senal& p = GetParam();
    std::unique_ptr<e2e::Linea> linea;
    std::unique_ptr<e2e::BoardProcess> placa;
    std::unique_ptr<e2e::Session> s;
    switch (p.donde) {
        case Donde::menu:
            linea = std::make_unique<e2e::Linea>();
            s = start(linea->device());
            s->keys("Enter");
            ASSERT_TRUE(s->wait_for(kActionMenuHelp));
            break;
        case Donde::terminal:
            linea = std::make_unique<e2e::Linea>();
            s = start(linea->device());
            action(*s, "t");
            ASSERT_TRUE(s->wait_for(kTerminal));
            break;
        case Donde::pregunta:
            placa = std::make_unique<e2e::BoardProcess>();
            s = start(placa->device());
            rom_terminal(*s);
            line(*s, "32768 2000 UPLOAD");
            ASSERT_TRUE(s->wait_for(kPregunta)) << s->screen();
            s->literal("imagen.bin");  // typed, not yet accepted
            ASSERT_TRUE(s->wait_for("imagen.bin"));
            break;
    }
    const pid_t pid = s->command_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, p.senal), 0);
    ASSERT_TRUE(ends(*s)) << s->screen();
    EXPECT_EQ(s->exit_status(), 128 + p.senal);
    expect_terminal_restored(*s);
    EXPECT_EQ(files(), std::vector<std::string>{}) << "no image, not even part of one";
}

INSTANTIATE_TEST_SUITE_P(Failures, Signals,
                         ::testing::Values(Senal{"TermInTheMenu", Donde::menu, SIGTERM},
                                           Senal{"HupInTheMenu", Donde::menu, SIGHUP},
                                           Senal{"IntInTheMenu", Donde::menu, SIGINT},
                                           Senal{"TermInTheTerminal", Donde::terminal, SIGTERM},
                                           Senal{"HupInTheTerminal", Donde::terminal, SIGHUP},
                                           Senal{"IntInTheTerminal", Donde::terminal, SIGINT},
                                           Senal{"TermAtTheFileName", Donde::pregunta, SIGTERM},
                                           Senal{"HupAtTheFileName", Donde::pregunta, SIGHUP},
                                           Senal{"IntAtTheFileName", Donde::pregunta, SIGINT}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The window closed: the pane's terminal hangs up. With the program in a session of
// its own no SIGHUP reaches it; the keyboard's end must end it all the same, or it
// would hold the device for ever.
TEST_F(Failures, ClosingTheWindowEndsTheProgramAndSavesNoHalfImage) {
    for (const std::string wrapper : {"", "setsid -w"}) {
        SCOPED_TRACE("wrapper: " + wrapper);
        e2e::BoardProcess placa;
        auto s = start(placa.device(), wrapper);
        rom_terminal(*s);
        line(*s, "32768 2000 UPLOAD");
        ASSERT_TRUE(s->wait_for(kPregunta)) << s->screen();
        s->literal("imagen.bin");
        const pid_t pid = s->command_pid();
        ASSERT_GT(pid, 0);
        s->close_window();
        EXPECT_TRUE(kit::wait_gone(pid, 10s));
        EXPECT_EQ(files(), std::vector<std::string>{});
    }
}

// ---- The window too small, then large again ----

struct Tamano {
    int columns;
    int rows;
};

void PrintTo(const Tamano& t, std::ostream* os) {
    *os << t.columns << " x " << t.rows;
}

class SmallWindow : public Failures, public ::testing::WithParamInterface<Tamano> {};

std::string too_small(int columns, int rows) {
    return "El terminal es demasiado pequeño: orbita necesita 80 x 24 y ahora mide " +
           std::to_string(columns) + " x " + std::to_string(rows) + ". Agrándelo, por favor.";
}

TEST_P(SmallWindow, InTheMenusTheMessageThenTheWholeScreenAgain) {
    const Tamano t = GetParam();
    e2e::Linea linea;
    auto s = start(linea.device());
    s->keys("Enter");
    ASSERT_TRUE(s->wait_for(kActionMenuHelp));
    const std::string whole = s->screen_with_colours();

    s->resize(t.columns, t.rows);
    ASSERT_TRUE(s->wait_until([&](const std::string&) {
        return s->screen_joined().find(too_small(t.columns, t.rows)) != std::string::npos;
    })) << s->screen();
    s->keys("Down");  // the menu still works while the message is shown
    s->resize(80, 25);
    ASSERT_TRUE(s->wait_for(kActionMenuHelp)) << s->screen();
    // The same screen, colours and all, the bar one row lower.
    s->keys("Up");
    EXPECT_TRUE(s->wait_until([&](const std::string&) {
        return s->screen_with_colours() == whole;
    })) << s->screen();
    s->literal("s");
    ASSERT_TRUE(ends(*s));
    EXPECT_EQ(s->exit_status(), 0);
}

TEST_P(SmallWindow, InTheTerminalTheMessageThenWhatTheBoardSentMeanwhile) {
    const Tamano t = GetParam();
    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, "t");
    ASSERT_TRUE(s->wait_for(kTerminal));
    linea.write("antes\r\n");
    ASSERT_TRUE(s->wait_for("antes"));

    s->resize(t.columns, t.rows);
    ASSERT_TRUE(s->wait_until([&](const std::string&) {
        return s->screen_joined().find(too_small(t.columns, t.rows)) != std::string::npos;
    })) << s->screen();
    linea.write("durante\r\n");
    s->literal("k");
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{'k'}) << "keys still reach the board";
    s->resize(80, 25);
    ASSERT_TRUE(s->wait_for("durante")) << s->screen();
    const auto rows = rows_of(s->screen());
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], kTerminal);
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "antes");
    EXPECT_EQ(rows[3], "durante");
    EXPECT_EQ(s->screen().find("demasiado"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Failures, SmallWindow,
                         ::testing::Values(Tamano{79, 25}, Tamano{80, 23}, Tamano{50, 12}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

// ---- A second orbita on the same device ----

TEST_F(Failures, ASecondOrbitaOnTheDeviceIsRefusedAndTheFirstKeepsWorking) {
    e2e::Linea linea;
    auto primera = start(linea.device());
    action(*primera, "t");
    ASSERT_TRUE(primera->wait_for(kTerminal));

    auto segunda = start(linea.device());
    segunda->keys("Enter");  // COM1: the device is opened when the port is chosen
    ASSERT_TRUE(ends(*segunda)) << segunda->screen();
    EXPECT_EQ(segunda->exit_status(), 1);
    EXPECT_NE(segunda->screen_joined().find("orbita: no se puede abrir COM1 (" + linea.device() +
                                            "): otro programa lo está usando."),
              std::string::npos)
        << segunda->screen();
    expect_terminal_restored(*segunda);

    primera->literal("x");
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{'x'}) << "the second sent the board nothing";
    linea.write("sigo\r\n");
    EXPECT_TRUE(primera->wait_for("sigo"));
    primera->keys("C-s");
    ASSERT_TRUE(ends(*primera));
    EXPECT_EQ(primera->exit_status(), 0);
}

// ---- The board talking while the program waits for a file name ----

// The screen's last rows as the PC's teletype leaves them after text, from column 0:
// rows of 80, CR to the row's start, LF to the next row.
std::vector<std::string> teletype_tail(const std::string& text, size_t count) {
    std::vector<std::string> rows(1);
    size_t column = 0;
    for (char c : text) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            rows.emplace_back();
        } else {
            std::string& row = rows.back();
            if (row.size() < column + 1) row.resize(column + 1, ' ');
            row[column] = c;
            if (++column == 80) {
                column = 0;
                rows.emplace_back();
            }
        }
    }
    if (rows.size() > count) rows.erase(rows.begin(), rows.end() - static_cast<long>(count));
    for (auto& row : rows) row = rtrim(row);
    return rows;
}

TEST_F(Failures, MoreThanAPtyHoldsDuringTheFileNameIsShownWholeAndInOrderAfterIt) {
    // Three times what a pty holds (about 20 KB) while the prompt waits: a minute of
    // a 9600 baud line, sent thirty times as fast.
    constexpr unsigned kSeconds = 2;
    constexpr unsigned kBytesPerSecond = 28800;
    // A line without flow control, as a serial line is: what the PC does not take in
    // time is lost, the kernel holding only so much.
    const fs::path trace = folder_ / ".traza";
    e2e::BoardProcess placa({"--rate", std::to_string(kBytesPerSecond), "--drop-when-full",
                             "--flood-after-upload", std::to_string(kSeconds), "--trace"},
                            trace);
    auto s = start(placa.device());
    rom_terminal(*s);
    kit::FileWatch written(folder_, IN_MODIFY);
    line(*s, "32768 100 UPLOAD");
    ASSERT_TRUE(s->wait_for(kPregunta)) << s->screen();
    // The user thinks it over until the board has sent the whole flood, its last line
    // " bytes" CR LF (the trace's last lines, a byte each).
    std::string last;
    for (const char c : std::string(" bytes\r\n")) {
        char traced[8];
        std::snprintf(traced, sizeof traced, "> %02X\n", static_cast<unsigned char>(c));
        last += traced;
    }
    ASSERT_TRUE(written.wait_until([&] { return tail(trace, last.size()) == last; }, 60s));
    line(*s, "flood.bin");

    const unsigned numbers = kSeconds * kBytesPerSecond / 7;
    const std::string end =
        "flood: " + std::to_string(numbers) + " numbers, " + std::to_string(numbers * 7) + " bytes";
    ASSERT_TRUE(s->wait_for(end, 120s)) << s->screen();
    std::string flood;
    char number[16];
    for (unsigned k = 0; k < numbers; ++k) {
        std::snprintf(number, sizeof number, "%06u ", k);
        flood += number;
    }
    // A byte lost anywhere would move every row after it.
    EXPECT_EQ(rows_of(s->screen()), teletype_tail(flood + "\r\n" + end + "\r\n", 25));
    ASSERT_TRUE(fs::exists(folder_ / "flood.bin"));
    EXPECT_EQ(fs::file_size(folder_ / "flood.bin"), 100u);
}

// ---- The line lost while the user types the image's name ----

// The image came whole and checked before the question: the name typed is still
// taken and the image saved under it; then the loss ends the program (the user said
// no to waiting) or is waited for.
TEST_F(Failures, TheLineLostAtTheFileNameStillSavesTheImage) {
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "waited for" : "no reconnecting");
        fs::remove(folder_ / "imagen.bin");
        e2e::BoardProcess placa;
        auto s = start(placa.device(), reconnect ? "" : "ORBITA_NO_RECONNECT=1");
        rom_terminal(*s);
        line(*s, "32768 100 UPLOAD");
        ASSERT_TRUE(s->wait_for(kPregunta)) << s->screen();
        s->literal("imagen.bin");
        // The loss is seen while the question is asked: the program lets the device go.
        const pid_t pid = s->command_pid();
        ASSERT_TRUE(holds(pid, placa.device()));
        kit::FileWatch closes(placa.device(), IN_CLOSE);
        placa.kill(SIGKILL);
        ASSERT_TRUE(closes.wait_until([&] { return !holds(pid, placa.device()); }, 20s));
        EXPECT_FALSE(s->ended()) << "the question is still asked";
        s->keys("Enter");
        if (reconnect) {
            ASSERT_TRUE(s->wait_for(kEsperando)) << s->screen();
            s->keys("C-s");
        }
        ASSERT_TRUE(ends(*s)) << s->screen();
        EXPECT_EQ(s->exit_status(), 1);
        EXPECT_NE(s->screen_joined().find("orbita: se ha perdido COM1 (" + placa.device()),
                  std::string::npos)
            << s->screen();
        ASSERT_TRUE(fs::exists(folder_ / "imagen.bin"));
        EXPECT_EQ(fs::file_size(folder_ / "imagen.bin"), 100u);
        expect_terminal_restored(*s);
    }
}

}  // namespace
