// The workbench around the PC's screens: a load read back (--verify) and the
// session's log (--log), the built orbita in tmux against orbita-board.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <cctype>

#include "folder.h"

namespace {

using namespace std::chrono_literals;

class Workbench : public e2e::InFolder {};

// Whether text is pattern, where each '#' of the pattern stands for one or more
// digits.
bool coincide(const std::string& text, const std::string& pattern) {
    size_t t = 0;
    for (const char p : pattern) {
        if (p != '#') {
            if (t == text.size() || text[t] != p) return false;
            ++t;
            continue;
        }
        const size_t first = t;
        while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t]))) ++t;
        if (t == first) return false;
    }
    return t == text.size();
}

// An image of every byte value, a little longer than one block read back.
std::string imagen() {
    std::string bytes;
    for (int i = 0; i < 2100; ++i) bytes += static_cast<char>(i * 7);
    return bytes;
}

// A load read back equal is started; one whose second block reads back a byte
// wrong is not, and that byte's address is named. The long option and the short one.
struct Verificacion {
    const char* nombre;
    std::vector<std::string> placa;  // orbita-board's options
    const char* opcion;              // --verify, or its short form
    const char* visto;               // on the screen once the read back is done
    int estado;                      // 0: started, and ended by Control-S
};

void PrintTo(const Verificacion& v, std::ostream* os) {
    *os << v.nombre;
}

class ReadBack : public Workbench, public ::testing::WithParamInterface<Verificacion> {};

TEST_P(ReadBack, VerifyStartsALoadThatReadsBackEqualAndNotOneThatDiffers) {
    const Verificacion& v = GetParam();
    file("eforth.bin", imagen());
    e2e::BoardProcess placa(v.placa);
    auto s = start(placa.device(), v.opcion);
    action(*s, "a");
    ASSERT_TRUE(s->wait_for(v.visto)) << s->screen();
    if (v.estado == 0) s->keys("C-s");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); })) << s->screen();
    EXPECT_EQ(s->exit_status(), v.estado);
    // Started: the program says so, or the board's greeting is in the terminal, which
    // cleared the program's words.
    const std::string screen = s->screen();
    EXPECT_EQ(screen.find("Contador de Programa") != std::string::npos ||
                  screen.find("eForth stand-in at $8100") != std::string::npos,
              v.estado == 0)
        << screen;
}

INSTANTIATE_TEST_SUITE_P(Workbench, ReadBack,
                         ::testing::Values(Verificacion{"Equal", {}, "--verify", e2e::kTerminal, 0},
                                           Verificacion{"Differs",
                                                        {"--corrupt-bank", "1:0x30"},  // 0x8830
                                                        "-v",
                                                        "ERROR: la carga difiere en 34864 - $8830",
                                                        1}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The program's own messages about a request (here a file not found) are in it too,
// bracketed as the requests are.
TEST_F(Workbench, TheLogHoldsWhatTheBoardShowedAndEachRequestOnALineOfItsOwn) {
    file("demo.f", ": CUBO DUP DUP * * ;\n3 CUBO .\nINCLUDE otro.f\nINCLUDE nada.f\n");
    file("otro.f", "2 CUBO .\n");
    file("sesion.log", "de antes\n");
    e2e::BoardProcess placa;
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
    const std::string fecha = "#-#-# #:#:#";
    const auto linea_de = [&](size_t n) {
        size_t begin = 0;
        for (; n > 0; --n) begin = log.find('\n', begin) + 1;
        return log.substr(begin, log.find('\n', begin) - begin);
    };
    EXPECT_EQ(linea_de(0), "de antes");
    EXPECT_TRUE(coincide(linea_de(1), "[sesi\xC3\xB3n de orbita, " + fecha + "]")) << log;
    for (const char* linea :
         {"\n[env\xC3\xADo del fichero fuente demo.f, nivel 1]\n", "\n3 CUBO .27  ok\n",
          "\n[env\xC3\xADo del fichero fuente otro.f, nivel 2]\n", "\n2 CUBO .8  ok\n",
          "\n[nada.f no encontrado (pedido en demo.f, l\xC3\xADnea 4)]\n"
          "demo.f:4: error: nada.f no encontrado\n",
          "\n[imagen de 4 bytes guardada en cuatro.bin]\n", "\n[la placa termina el terminal]\n"}) {
        EXPECT_NE(log.find(linea), std::string::npos) << linea << "\n" << log;
    }
    ASSERT_EQ(log.back(), '\n');
    const std::string ultima = log.substr(log.rfind('\n', log.size() - 2) + 1);
    EXPECT_TRUE(coincide(ultima, "[fin de la sesi\xC3\xB3n, " + fecha + "]\n")) << log;
    EXPECT_EQ(log.find('\r'), std::string::npos);
}

// A log that cannot be written (a full disk; /dev/full) is said once on the status
// row while the session goes on, and at the end, whose status says so.
TEST_F(Workbench, ALogThatCannotBeWrittenIsSaidOnTheStatusRowAndAtTheEnd) {
    e2e::BoardProcess placa;
    auto s = start(placa.device(), "--log /dev/full", 80, 26);
    action(*s, "o");
    ASSERT_TRUE(s->wait_for(" ok")) << s->screen();
    const std::string dicho =
        "orbita COM1: no se escribe el registro /dev/full: no queda sitio en el disco";
    ASSERT_TRUE(s->wait_until([&](const std::string&) {
        return e2e::rtrim(s->row(25)) == dicho && s->title() == dicho;
    })) << s->row(25);
    line(*s, "1 2 + .");
    ASSERT_TRUE(s->wait_for("3  ok")) << s->screen();
    s->keys("C-s");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); })) << s->screen();
    EXPECT_EQ(s->exit_status(), 1);
    const std::string screen = s->screen_joined();
    const size_t at = screen.find("orbita: el registro");
    ASSERT_NE(at, std::string::npos) << screen;
    EXPECT_TRUE(coincide(e2e::rtrim(screen.substr(at, screen.find('\n', at) - at)),
                         "orbita: el registro /dev/full no pudo escribirse: no queda sitio en el "
                         "disco; le faltan # l\xC3\xADneas"))
        << screen;
}

// What may not be a log is refused at start, the program going no further: a binary
// of the folder (it would be loaded into the board, or grow with what it loads),
// under its name or another, and a FIFO nobody reads (opening it would wait for ever).
TEST_F(Workbench, WhatMayNotBeALogIsRefusedAtStart) {
    file("eforth.bin", "\x01");
    std::filesystem::create_hard_link(folder_ / "eforth.bin", folder_ / "otro.log");
    ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    const struct {
        const char* registro;
        const char* linea;
    } casos[] = {
        {"eforth.bin",
         "orbita: el registro eforth.bin es un fichero binario de esta carpeta (eforth.bin o una "
         "aplicación): no se escribe en él"},
        {"otro.log",
         "orbita: el registro otro.log es un fichero binario de esta carpeta (eforth.bin o una "
         "aplicación): no se escribe en él"},
        {"nuevo.BIN",  // not there: not made either
         "orbita: el registro nuevo.BIN es un fichero binario de esta carpeta (eforth.bin o "
         "una aplicación): no se escribe en él"},
        {"fifo", "orbita: no puede abrirse el registro fifo: es una FIFO que nadie lee"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.registro);
        e2e::Session s(
            e2e::quote(e2e::binary("orbita").string()) + " --log " + caso.registro + " /dev/null",
            folder_);
        ASSERT_TRUE(s.wait_until([&](const std::string&) { return s.ended(); })) << s.screen();
        EXPECT_EQ(s.exit_status(), 1);
        std::string joined = s.screen_joined();
        std::erase(joined, '\n');
        EXPECT_NE(joined.find(caso.linea), std::string::npos) << s.screen();
    }
    EXPECT_EQ(read("eforth.bin"), "\x01");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "nuevo.BIN"));
}

// While the name of an image is asked for, the title and the status row say that the
// image came whole and that its name is awaited, not the receive's last count.
TEST_F(Workbench, WhileTheNameIsAskedTheTitleSaysTheImageCameWhole) {
    e2e::BoardProcess placa;
    auto s = start(placa.device(), "", 80, 26);
    action(*s, "o");
    ASSERT_TRUE(s->wait_for(" ok")) << s->screen();
    line(*s, "32768 8192 UPLOAD");  // sent in one burst
    ASSERT_TRUE(s->wait_for("Introduzca el nombre de fichero:")) << s->screen();
    const std::string esperando =
        "orbita COM1: imagen de 8192 bytes recibida entera: se espera su nombre";
    EXPECT_TRUE(s->wait_until([&](const std::string&) {
        return s->title() == esperando && e2e::rtrim(s->row(25)) == esperando;
    })) << s->title();
    line(*s, "grande.bin");
    ASSERT_TRUE(s->wait_for("Imagen de 8192 bytes guardada en grande.bin")) << s->screen();
    EXPECT_TRUE(s->wait_until([&](const std::string&) {
        return s->title() == "orbita COM1: terminal";
    })) << s->title();
    s->keys("C-s");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
}

// An image under a name that is a file already: asked first, no by default.
TEST_F(Workbench, AnImageOverAFileThatIsThereIsSavedOnlyWhenTheUserSaysSo) {
    file("imagen.bin", "la de ayer");
    e2e::BoardProcess placa;
    auto s = start(placa.device());
    action(*s, "o");
    ASSERT_TRUE(s->wait_for(" ok")) << s->screen();
    // The n-th time a text is on the screen.
    const auto veces = [&](const std::string& text, size_t n) {
        return s->wait_until([&](const std::string& screen) {
            size_t count = 0;
            for (size_t at = screen.find(text); at != std::string::npos;
                 at = screen.find(text, at + 1))
                ++count;
            return count >= n;
        });
    };
    const std::string pregunta = "El fichero imagen.bin ya existe. \xC2\xBFReemplazarlo? (s/N):";
    for (const char* respuesta : {"", "s"}) {
        const size_t vez = *respuesta ? 2 : 1;
        line(*s, "32768 5 UPLOAD");
        ASSERT_TRUE(veces("Introduzca el nombre de fichero:", vez)) << s->screen();
        line(*s, "imagen.bin");
        ASSERT_TRUE(veces(pregunta, vez)) << s->screen();
        line(*s, respuesta);
    }
    ASSERT_TRUE(s->wait_for("Imagen de 5 bytes guardada en imagen.bin")) << s->screen();
    EXPECT_NE(s->screen().find(pregunta + "\nLa imagen no se ha guardado"), std::string::npos)
        << s->screen();
    EXPECT_EQ(read("imagen.bin").size(), 5u);
    s->keys("C-s");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
}

// The state outside the PC's screen: the window title (and the row under the screen
// in a taller window) during a load and an INCLUDE; the title the terminal had is
// back at the end.
TEST_F(Workbench, TheTitleAndTheStatusRowSayHowALoadAndAnIncludeGo) {
    std::string fuente;
    for (int i = 1; i <= 10; ++i) fuente += std::to_string(i) + " DROP\n";
    file("largo.f", fuente);
    file("eforth.bin", std::string(1000, '\x22'));  // a second at 9600 baud
    e2e::BoardProcess placa({"--hold-9600"});
    auto s = std::make_unique<e2e::Session>("printf '\\033]2;antes\\007'; " +
                                                e2e::quote(e2e::binary("orbita").string()) + " " +
                                                e2e::quote(placa.device()),
                                            folder_, 80, 30);
    ASSERT_TRUE(s->wait_for(e2e::kPortMenuHelp)) << s->screen();
    EXPECT_EQ(s->title(), "orbita");
    action(*s, "a");
    const std::string carga = "orbita COM1: carga: # de 1000 bytes (# %), quedan # s";
    // The title and the row are read one after the other: both may be a frame apart.
    ASSERT_TRUE(s->wait_until([&](const std::string&) {
        return coincide(s->title(), carga) && coincide(e2e::rtrim(s->row(25)), carga);
    })) << s->title()
        << "\n"
        << s->row(25);
    ASSERT_TRUE(s->wait_for(e2e::kTerminal)) << s->screen();
    ASSERT_TRUE(s->wait_until([&](const std::string&) {
        return s->title() == "orbita COM1: terminal";
    })) << s->title();
    line(*s, "INCLUDE largo.f");
    // "orbita COM1: enviando largo.f:N (nivel 1)"
    const auto envio = [](std::string text) {
        const std::string antes = "orbita COM1: enviando largo.f:";
        const std::string despues = " (nivel 1)";
        text = e2e::rtrim(text);
        return text.size() > antes.size() + despues.size() && text.starts_with(antes) &&
               text.ends_with(despues);
    };
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return envio(s->title()); })) << s->title();
    EXPECT_TRUE(envio(s->row(25))) << s->row(25);
    ASSERT_TRUE(s->wait_for("10 DROP ok")) << s->screen();
    ASSERT_TRUE(s->wait_until([&](const std::string&) {
        return s->title() == "orbita COM1: terminal";
    })) << s->title();
    s->keys("C-s");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
    EXPECT_EQ(s->title(), "antes");
}

}  // namespace
