// orbita --batch as a script runs it: no terminal, the board's text on standard output,
// the program's words on standard error, and a status for each way a session ends.
// The built orbita against orbita-board, each a process of its own.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "folder.h"
#include "orbita_lotes.h"
#include "tmux_session.h"
#include "texts.h"
#include "wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using e2e::Orbita;

class Batch : public e2e::InFolder {
  protected:
    void SetUp() override {
        InFolder::SetUp();
        file("bien.f", ": DOBLE 2 * ;\n21 DOBLE .\n");
        file("mal.f", "1 2 +\nNADA\n3 .\n");
        file("tarde.f", "1500 MS NADA\n2 .\n");
        file("dentro.f", ": PASA .\" paso 1 ok\" CR ;\nPASA NADA\n3 .\n");
        file("trabajo.f", ".( Calculando) 300 MS .( hecho)\n2 .\n");
        file("a.f", "INCLUDE b.f\n2 .\n");
        file("b.f", "NADA");
        std::string imagen(300, '\0');
        for (size_t i = 0; i < imagen.size(); ++i) imagen[i] = static_cast<char>(i * 7);
        file("eforth.bin", imagen);
    }
    // Until the text is in the file, looked at whenever a file of the folder is
    // written, or the limit.
    bool espera(Orbita& o, const std::string& fichero, const std::string& texto) {
        kit::FileWatch written(folder_, IN_MODIFY | IN_CLOSE_WRITE);
        return written.wait_until([&] { return o.lee(fichero).find(texto) != std::string::npos; },
                                  10s);
    }
};

// The board's silence that ends a session once everything went (--idle, 1 s by
// default), for a test that does not look at it: the board has answered every line
// before it begins.
const char* const kSilencioCorto = "0.2";

struct Final {
    const char* nombre;
    std::vector<std::string> placa;  // orbita-board's options
    std::vector<std::string> orden;  // orbita's, the device after them
    int estado;
    const char* dicho;  // on standard error
};

class BatchEndings : public Batch, public ::testing::WithParamInterface<Final> {};

TEST_P(BatchEndings, EachOutcomeHasItsStatusAndItsWords) {
    const Final& f = GetParam();
    e2e::BoardProcess placa(f.placa);
    std::vector<std::string> orden = f.orden;
    orden.insert(orden.end(), {"--idle", kSilencioCorto, placa.device()});
    Orbita orbita(folder_, orden);
    EXPECT_EQ(orbita.status(), f.estado) << orbita.errores();
    EXPECT_THAT(orbita.errores(), HasSubstr(f.dicho));
    EXPECT_THAT(orbita.salida(), Not(HasSubstr("\x1b"))) << "no escape code on standard output";
}

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchEndings,
    ::testing::Values(
        Final{"AllWell", {}, {"--batch", "rom", "--send", "bien.f"}, 0, "reinicializado"},
        Final{"InRam", {}, {"--batch", "ram", "--send", "bien.f"}, 0, "fue correcta"},
        Final{"BoardError",
              {},
              {"--batch", "rom", "--send", "bien.f", "--send", "mal.f"},
              1,
              "La placa se\xC3\xB1"
              "al\xC3\xB3 un error: mal.f, l\xC3\xADnea 2, nivel 1: NADA ?"},
        // The answer of a line is its own, however it comes.
        Final{"ALateAnswer",
              {"--hold-9600"},
              {"--batch", "rom", "--send", "tarde.f"},
              1,
              "La placa se\xC3\xB1"
              "al\xC3\xB3 un error: tarde.f, l\xC3\xADnea 1, nivel 1: NADA ?"},
        Final{"APromptInsideTheOutput",
              {"--hold-9600"},
              {"--batch", "rom", "--send", "dentro.f"},
              1,
              "La placa se\xC3\xB1"
              "al\xC3\xB3 un error: dentro.f, l\xC3\xADnea 2, nivel 1: NADA ?"},
        Final{"TextWorkThenThePrompt",
              {"--hold-9600"},
              {"--batch", "rom", "--send", "trabajo.f"},
              0,
              "reinicializado"},
        Final{"TheLastLineWithoutItsEnd",
              {},
              {"--batch", "rom", "--send", "a.f"},
              1,
              "La placa se\xC3\xB1"
              "al\xC3\xB3 un error: b.f, l\xC3\xADnea 1, nivel 2: NADA ?"},
        Final{"AnEchoThatDiffers",
              {"--drop-echo-every", "5"},
              {"--batch", "rom", "--send", "bien.f"},
              1,
              "eco distinto en bien.f, l\xC3\xADnea 1"},
        Final{"MissingFile",
              {},
              {"--batch", "terminal", "--send", "no.f"},
              1,
              "no.f  no encontrado."},
        Final{"TheLogIsNotSent",
              {},
              {"--batch", "terminal", "--log", "sesion.log", "--send", "sesion.log"},
              1,
              "sesion.log  no permitido: es el registro de la sesi\xC3\xB3n (--log)."},
        Final{"FailedLoad",
              {"--wrong-answer", "0x83"},
              {"--batch", "app=eforth.bin"},
              1,
              "No pudo transmitirse el programa"},
        Final{"FailedStart",
              {"--wrong-answer", "0x86"},
              {"--batch", "rom"},
              1,
              "El programa no pudo ejecutarse"},
        Final{"WrongAction", {}, {"--batch", "nada"}, 2, "acci\xC3\xB3n desconocida: nada"},
        Final{"Reset", {}, {"--batch", "reset"}, 0, ""},
        Final{"ResetSilent",
              {"--silent"},
              {"--batch", "reset"},
              1,
              "*** Error: \xC2\xA1"
              "El Microcontrolador no responde!\nCOM1: "},
        Final{"ResetNotWarm",
              {"--wrong-answer", "0x87"},
              {"--batch", "reset"},
              1,
              "*** \xC2\xA1"
              "Error: No pudo arrancar en caliente!"},
        Final{"RamTestFailingBank",
              {"--corrupt-bank", "1:5"},
              {"--batch", "ramtest"},
              1,
              "Direcciones $8000 - $87ff, Estado: OK - Banco de memoria correcto\n"
              "Probando-RAM: Direcciones $8800 - $8fff, Estado: *** Error: \xC2\xA1"
              "No reconoce RAM!\n"},
        Final{"RamTestSilent",
              {"--silent"},
              {"--batch", "ramtest"},
              1,
              "*** Error: \xC2\xA1"
              "El Microcontrolador no responde!"},
        Final{"NothingToSendInARamTest",
              {},
              {"--batch", "ramtest", "--send", "bien.f"},
              2,
              "--send no va con --batch ramtest"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The whole RAM of a healthy board, a line a bank on standard error as each bank
// ends: the first is there while the others are still being tested.
class BatchRamTestSlow : public Batch {};

TEST_F(BatchRamTestSlow, AHealthyBoardPassesEveryBankAndEachLineComesAsItsBankEnds) {
    e2e::BoardProcess placa(std::vector<std::string>{});
    Orbita orbita(folder_, {"--batch", "ramtest", placa.device()});
    ASSERT_TRUE(espera(orbita, "errores", "$8000 - $87ff, Estado: OK"));
    EXPECT_THAT(orbita.errores(), Not(HasSubstr("$f800")));
    EXPECT_EQ(orbita.status(std::chrono::seconds(120)), 0) << orbita.errores();
    std::string expected = "Prueba de la RAM de la placa: 16 bancos de 2048 bytes de $8000 a $ffff";
    EXPECT_THAT(orbita.errores(), HasSubstr(expected));
    for (unsigned k = 0; k < 16; ++k) EXPECT_THAT(orbita.errores(), HasSubstr(e2e::banco_bien(k)));
    EXPECT_EQ(orbita.salida(), "");
}

// A board that says nothing: the reset is not answered, and the session ends there,
// naming the device, within the reset's own bound.
TEST_F(Batch, ASilentBoardEndsTheSessionAtTheReset) {
    e2e::BoardProcess placa({"--silent"});
    Orbita orbita(folder_, {"--batch", "ram", "--send", "bien.f", placa.device()});
    EXPECT_EQ(orbita.status(), 1);
    EXPECT_LT(orbita.segundos(), 5.0) << "two answers awaited, 0.6 s each";
    EXPECT_THAT(orbita.errores(), HasSubstr("El Microcontrolador no responde."));
    EXPECT_THAT(orbita.errores(), HasSubstr("COM1: " + placa.device()));
    EXPECT_THAT(orbita.errores(), Not(HasSubstr("Longitud del fichero")));
}

// A board that never stops talking (numbers for a minute after an upload) ends at the
// time limit; the image it uploaded is saved under a name that replaces nothing.
TEST_F(Batch, TheTimeLimitEndsABoardThatNeverStops) {
    file("imagen.bin", "de antes");
    file("sube.f", "32768 3 UPLOAD\n");
    e2e::BoardProcess placa({"--hold-9600", "--flood-after-upload", "60"});
    Orbita orbita(folder_,
                  {"--batch", "rom", "--send", "sube.f", "--timeout", "2", placa.device()});
    EXPECT_EQ(orbita.status(), 1);
    EXPECT_LT(orbita.segundos(), 3.0 + 1.0) << "the limit and a second";
    EXPECT_THAT(orbita.errores(), HasSubstr("Tiempo agotado"));
    EXPECT_THAT(orbita.errores(), HasSubstr("Imagen de 3 bytes guardada en imagen-1.bin"));
    EXPECT_EQ(read("imagen.bin"), "de antes");
    EXPECT_EQ(read("imagen-1.bin").size(), 3u);
}

// A line that works longer than the line's time is waited for when --line-timeout
// gives it the time; otherwise the file is given up.
TEST_F(Batch, ALongLineIsWaitedForWithItsLineTimeout) {
    file("largo.f", "6000 MS\n2 .\n");  // 2.4 s past the 3 s and the echo's 0.6 s
    {
        e2e::BoardProcess placa;
        Orbita orbita(folder_, {"--batch", "rom", "--send", "largo.f", "--line-timeout", "10",
                                "--idle", kSilencioCorto, placa.device()});
        EXPECT_EQ(orbita.status(), 0) << orbita.errores();
        EXPECT_THAT(orbita.salida(), HasSubstr("2 .2  ok"));
    }
    e2e::BoardProcess placa;
    Orbita orbita(
        folder_, {"--batch", "rom", "--send", "largo.f", "--idle", kSilencioCorto, placa.device()});
    orbita.status();
    // After the line's time the next line goes (the board might be reading it), and
    // is not echoed.
    EXPECT_THAT(orbita.errores(), HasSubstr("La placa no contesta: se deja de enviar largo.f en "
                                            "su l\xC3\xADnea 2"));
    EXPECT_THAT(orbita.salida(), Not(HasSubstr("2 .2")));
}

// Stopped and continued while lines are sent (each answered after a moment of work),
// the program judges nothing it did not see: the ticks of the time it stood still,
// which all come at once when it goes on, end no answer before what the board said
// meanwhile is read.
TEST_F(Batch, StoppedAndContinuedItJudgesOnlyWhatItSaw) {
    std::string texto;
    for (int i = 0; i < 30; ++i) texto += ".( a) 300 MS .( b)\n";
    file("trabajo.f", texto);
    e2e::BoardProcess placa({"--hold-9600"});
    Orbita orbita(folder_, {"--batch", "rom", "--send", "trabajo.f", "--idle", kSilencioCorto,
                            placa.device()});
    ASSERT_TRUE(espera(orbita, "salida", "ab ok"));
    for (const auto parada : {600ms, 900ms, 700ms, 950ms}) {
        orbita.signal(SIGTSTP);
        std::this_thread::sleep_for(parada);
        orbita.signal(SIGCONT);
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(orbita.status(), 0) << orbita.errores();
    EXPECT_THAT(orbita.errores(), Not(HasSubstr("se\xC3\xB1"
                                                "al\xC3\xB3")));
}

TEST_F(Batch, ASignalEndsTheSessionWithItsStatusAndALostLineWithOne) {
    file("largo.f", std::string(2000, 'x') + "\n");
    {
        e2e::BoardProcess placa({"--hold-9600"});
        Orbita orbita(folder_, {"--batch", "rom", "--send", "largo.f", placa.device()});
        ASSERT_TRUE(espera(orbita, "salida", "xxx"));
        orbita.signal(SIGTERM);
        EXPECT_EQ(orbita.status(), 128 + SIGTERM);
    }
    e2e::BoardProcess placa({"--hold-9600"});
    Orbita orbita(folder_, {"--batch", "rom", "--send", "largo.f", placa.device()});
    ASSERT_TRUE(espera(orbita, "salida", "xxx"));
    placa.kill(SIGKILL);
    EXPECT_EQ(orbita.status(), 1);
    EXPECT_THAT(orbita.errores(), HasSubstr("se ha perdido COM1"));
}

// Standard output is the log without its brackets: the same lines, as the screen had
// them; the lines of standard input reach the board a byte after each echo.
TEST_F(Batch, StandardOutputIsTheLogsTextAndStandardInputIsSentEchoPaced) {
    e2e::BoardProcess placa({"--trace"}, folder_ / "traza");
    Orbita orbita(folder_,
                  {"--batch", "rom", "--send", "bien.f", "--log", "sesion.log", "--idle",
                   kSilencioCorto, placa.device()},
                  "1 2 + .\nWORDS\n");
    ASSERT_EQ(orbita.status(), 0) << orbita.errores();
    std::istringstream log(orbita.lee("sesion.log"));
    std::string linea, texto;
    while (std::getline(log, linea))
        if (!linea.starts_with("[")) texto += linea + "\n";
    EXPECT_EQ(orbita.salida(), texto);
    EXPECT_THAT(texto, HasSubstr("21 DOBLE .42  ok\n"));
    EXPECT_THAT(texto, HasSubstr("1 2 + .3  ok\n"));

    // In the board's trace each byte of a line comes in only after the one before went
    // back: never two received in a row before the line's CR.
    std::istringstream traza(orbita.lee("traza"));
    std::string anterior;
    bool en_linea = false;
    int lineas = 0;  // the monitor's commands before the first CR go in a row
    while (std::getline(traza, linea)) {
        if (linea == "< 0D") {
            en_linea = false;
            ++lineas;
        } else if (linea.starts_with("<") && lineas > 0) {
            EXPECT_FALSE(en_linea && anterior.starts_with("<")) << anterior << " then " << linea;
            en_linea = true;
        }
        anterior = linea;
    }
    EXPECT_GE(lineas, 5) << "the leading CRs and the lines of both sources";
}

}  // namespace
