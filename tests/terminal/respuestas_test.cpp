// The board's answer to each line of a source file: what the PC does next (the next
// line at once after the prompt, after a pause otherwise), the errors it locates, and
// the ways a transfer stops without ending the terminal (Esc, --stop-on-error).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "banco.h"
#include "orbita.h"
#include "pc/console/console.h"
#include "pc/video/cp437.h"
#include "respuesta.h"
#include "transmit.h"

namespace {

using banco::Bytes;
using banco::Linea;
using banco::pide;
using ::testing::HasSubstr;
using ::testing::Not;

// A board that echoes every byte but the CR and answers each line from its table, " ok"
// CR LF where the table says nothing. An answer is written in pieces, each once the
// PC has taken the one before ("|" between them); a piece "~N" is the board silent
// for N ticks of the PC's clock, at work before it speaks again.
struct Forth {
    std::string inicio;
    std::map<std::string, std::string> tras_linea;

    void operator()(Linea& linea) const {
        linea.escribe(inicio);
        for (;;) {
            const std::string actual = linea.lee_linea();
            auto respuesta = tras_linea.find(actual);
            responde(linea, respuesta == tras_linea.end() ? " ok\r\n" : respuesta->second);
        }
    }
    static void responde(Linea& linea, const std::string& respuesta) {
        std::istringstream trozos(respuesta);
        std::string trozo;
        bool primero = true;
        while (std::getline(trozos, trozo, '|')) {
            if (!trozo.empty() && trozo[0] == '~') {
                linea.calla(std::stoul(trozo.substr(1)));
                continue;
            }
            if (!primero) linea.espera_tomado();
            linea.escribe(trozo);
            primero = false;
        }
    }
};

// A text of the program's, as the log has it.
std::string utf8(const std::string& cp437) {
    std::string texto;
    for (const char c : cp437) texto += pc::video::cp437::utf8(static_cast<uint8_t>(c));
    return texto;
}

std::string incluye(const std::string& nombre) {
    return "\x1b\x02" + pide(nombre);
}

class Answers : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
        estado_puerto(1);
        parar_al_error = FALSO;
        ventana_eco = 1;
        ASSERT_EQ(respuesta_aviso(" ok\\r\\n"), 0);
    }
    void TearDown() override {
        registro_cierra();
        parar_al_error = FALSO;
        ventana_eco = 1;
        Banco::TearDown();
    }
    std::string registro() {
        std::ifstream f(carpeta() / "sesion.log");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

struct Caso {
    const char* nombre;
    std::string respuesta;  // to the line "uno"
    unsigned long tics;     // the ticks before the next line goes out
    const char* error;      // the words located, or nullptr
};

class AnswerTable : public Answers, public ::testing::WithParamInterface<Caso> {};

// The leading CR is answered " ok" CR LF but ends only after a pause (2 ticks); "dos" is
// answered with the prompt, and the transfer ends at once. A line's answer ends with
// the prompt, after a pause when it is line ends alone, and after 20 ticks (1.04 to
// 1.10 s) of silence when it is text without the prompt; it may begin late, and the
// board may work inside it, as long as it then ends with the prompt.
TEST_P(AnswerTable, TheAnswerTellsWhenTheNextLineGoesAndWhetherItIsAnError) {
    const Caso& caso = GetParam();
    escribe_fichero("a.f", "uno\ndos\n");
    placa(Forth{pide("a.f"), {{"uno", caso.respuesta}}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\runo\rdos\r");
    EXPECT_EQ(tics(), 2 + caso.tics);
    if (caso.error) {
        EXPECT_EQ(errores_cuenta(), 1u);
        EXPECT_EQ(errores_primero(), std::string("a.f, l\xA1nea 1, nivel 1: ") + caso.error);
        EXPECT_THAT(pantalla(), HasSubstr("La placa se\xA4"
                                          "al\xA2 un error: a.f, l\xA1nea 1"));
    } else {
        EXPECT_EQ(errores_cuenta(), 0u);
        EXPECT_THAT(pantalla(), Not(HasSubstr("La placa se\xA4"
                                              "al\xA2")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sending, AnswerTable,
    ::testing::Values(Caso{"Prompt", " ok\r\n", 0, nullptr},
                      Caso{"LineEndOnly", "\r\n", 2, nullptr},
                      Caso{"UnknownWord", " NADA ?\r\n", 20, "NADA ?"},
                      Caso{"AnotherForth", "\r\nStack underflow\r\n", 20, "Stack underflow"},
                      Caso{"OutputThenPrompt", "\r\n1\r\n2\r\n3 ok\r\n", 0, nullptr},
                      Caso{"PromptSplit", " o|k\r|\n", 0, nullptr},
                      Caso{"PromptWithoutLineEnd", " ok", 20, "ok"},
                      // 1500 MS NADA: 27 ticks of work, then the complaint.
                      Caso{"LateError", "~27| NADA ?\r\n", 27 + 20, "NADA ?"},
                      Caso{"LateGoodAnswer", "~50| ok\r\n", 50, nullptr},
                      // : PASA ." paso 1 ok" CR ;  then  PASA NADA
                      Caso{"PromptInsideTheOutput", "paso 1 ok\r\n NADA ?\r\n", 20, "NADA ?"},
                      // .( Calculando) 300 MS .( hecho), and a second's work inside.
                      Caso{"TextWorkPrompt", "Calculando|~5| hecho ok\r\n", 5, nullptr},
                      Caso{"ASecondsWorkInside", "Calculando|~18| hecho ok\r\n", 18, nullptr}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Answers, WithoutAPromptOnlyThePauseEndsAnAnswerAndNothingIsAnError) {
    ASSERT_EQ(respuesta_aviso(""), 0);
    escribe_fichero("a.f", "uno\n");
    placa(Forth{pide("a.f"), {{"uno", " NADA ?\r\n"}}});
    envia_fichero();
    EXPECT_EQ(tics(), 2u + 2u);
    EXPECT_EQ(errores_cuenta(), 0u);
}

TEST_F(Answers, APromptTextTakesEscapesAndRefusesWhatCannotBeOne) {
    EXPECT_EQ(respuesta_aviso("ok>\\x20"), 0);
    EXPECT_EQ(respuesta_aviso("\\q"), -1);
    EXPECT_EQ(respuesta_aviso("\\x0"), -1);
    EXPECT_EQ(respuesta_aviso("\\x00"), -1);
    EXPECT_EQ(respuesta_aviso(std::string(MAX_AVISO + 1, 'k').c_str()), -1);
    escribe_fichero("a.f", "uno\n");
    placa(Forth{pide("a.f"), {{"", "ok> "}, {"uno", "ok> "}}});
    ASSERT_EQ(respuesta_aviso("ok>\\x20"), 0);
    envia_fichero();
    EXPECT_EQ(tics(), 2u);  // the leading CR's pause only
}

// An error two levels deep: located at once on the status row, in the log, and said
// again, with how many there were, when the outermost file ends; the log marks where
// each file ends and where the one that asked goes on.
TEST_F(Answers, AnErrorTwoLevelsDeepIsLocatedByFileLineAndLevel) {
    ASSERT_EQ(registro_abre("sesion.log"), 0);
    escribe_fichero("a.f", "uno\nINCLUDE b.f\ndos\nMAL\n");
    escribe_fichero("b.f", "bb\n\nNADA\nfin\n");
    std::vector<std::string> estados;
    placa(Forth{pide("a.f"),
                {{"INCLUDE b.f", incluye("b.f") + " ok\r\n"},
                 {"NADA", " NADA ?\r\n"},
                 {"MAL", " MAL ?\r\n"}}});
    pc::console::Display pantalla_de_estado;
    pantalla_de_estado.status = [&](const std::string& s) { estados.push_back(s); };
    pc::console::set_display(pantalla_de_estado);
    envia_fichero();
    pc::console::set_display({});
    EXPECT_EQ(banco::texto(recibido()), "\runo\rINCLUDE b.f\r\rbb\r\rNADA\rfin\rdos\rMAL\r");
    EXPECT_EQ(errores_cuenta(), 2u);
    EXPECT_EQ(errores_primero(), std::string("b.f, l\xA1nea 3, nivel 2: NADA ?"));
    EXPECT_THAT(estados,
                ::testing::Contains(std::string("orbita COM1: b.f:3: error de la placa: NADA ?")));
    EXPECT_THAT(pantalla(), HasSubstr("La placa se\xA4"
                                      "al\xA2 errores en 2 l\xA1neas; la primera: "
                                      "b.f, l\xA1nea 3, nivel 2: NADA ?"));
    // After b.f, a.f is shown again from the line that asked for it.
    EXPECT_THAT(estados, ::testing::Contains(std::string(
                             "orbita COM1: enviando a.f:2 (nivel 1); 1 error de la placa")));
    registro_cierra();
    const std::string log = registro();
    const std::string esperado =
        "[envío del fichero fuente a.f, nivel 1]\n"
        " ok\n"
        "uno ok\n"
        "INCLUDE b.f\n"
        "[envío del fichero fuente b.f, nivel 2]\n"
        " ok\n"
        " ok\n"
        "bb ok\n"
        " ok\n"
        "NADA NADA ?\n"
        "[error de la placa en b.f, línea 3, nivel 2: NADA ?]\n"
        "b.f:3: error: NADA ?\n"
        "a.f:2: note: incluido desde aquí\n"
        "fin ok\n"
        "[fin del fichero fuente b.f, nivel 2]\n"
        "[sigue el envío de a.f, nivel 1, tras su línea 2]\n"
        "dos ok\n"
        "MAL MAL ?\n"
        "[error de la placa en a.f, línea 4, nivel 1: MAL ?]\n"
        "a.f:4: error: MAL ?\n"
        "[fin del fichero fuente a.f, nivel 1]\n"
        "[La placa señaló errores en 2 líneas; la primera: b.f, línea 3, nivel 2: NADA ?]\n";
    EXPECT_THAT(log, HasSubstr(esperado)) << log;
}

// The terminal goes on after a transfer stopped without ending it: a key typed then
// reaches the board, and Control-S ends the terminal as always.
struct Parada {
    const char* nombre;
    logico parar_al_error;
    std::string teclas;  // typed once the board has echoed "dos"
    std::string dicho;
};

class SendingStops : public Answers, public ::testing::WithParamInterface<Parada> {};

TEST_P(SendingStops, NothingMoreIsSentAndTheTerminalGoesOn) {
    const Parada& p = GetParam();
    parar_al_error = p.parar_al_error;
    ASSERT_EQ(registro_abre("sesion.log"), 0);
    escribe_fichero("a.f", "uno\nINCLUDE b.f\nnunca\n");
    escribe_fichero("b.f", "dos\nMAL\nnunca\n");
    placa(Forth{incluye("a.f"), {{"INCLUDE b.f", incluye("b.f")}, {"MAL", " MAL ?\r\n"}}});
    if (!p.teclas.empty())
        teclea(p.teclas, [&] { return pantalla().find("dos") != std::string::npos; });
    teclea("x", [&] {
        return fuentes.INPUT_SOURCE == 0 && pantalla().find("uno") != std::string::npos;
    });
    teclea("\x13", [&] { return banco::unread() == 0 && fuentes.INPUT_SOURCE == 0; });
    terminal_eforth();
    const std::string recibido = banco::texto(this->recibido());
    EXPECT_THAT(recibido, Not(HasSubstr("nunca")));
    EXPECT_THAT(recibido, Not(HasSubstr("\x1b")));  // Esc is not sent
    EXPECT_THAT(recibido, ::testing::EndsWith("x\x13"));
    EXPECT_THAT(pantalla(), HasSubstr(p.dicho));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
    registro_cierra();
    EXPECT_THAT(registro(), HasSubstr("[" + utf8(p.dicho) + "]"));
}

INSTANTIATE_TEST_SUITE_P(
    Sending, SendingStops,
    ::testing::Values(Parada{"AtTheFirstError", VERDADERO, "",
                             "Env\xA1o de a.f detenido tras el error (--stop-on-error)"},
                      Parada{"WithEsc", FALSO, "\x1b",
                             "Env\xA1o de b.f detenido con ESC tras su l\xA1nea 2 (nivel 2), "
                             "enviada entera"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Esc typed in the middle of a line lets that line go out whole and be answered, and
// nothing after it: the board is left with no half line for the next typed one. The
// status row says at once that the transfer stops at the line's end.
TEST_F(Answers, EscFinishesTheLineBeingSentAndSendsNothingAfterIt) {
    escribe_fichero("a.f", "uno\nabcdef NADA\nnunca\n");
    std::vector<std::string> estados;
    pc::console::Display pantalla_de_estado;
    pantalla_de_estado.status = [&](const std::string& s) { estados.push_back(s); };
    pc::console::set_display(pantalla_de_estado);
    placa(Forth{pide("a.f"), {{"abcdef NADA", " NADA ?\r\n"}}});
    teclea("\x1b", [&] { return pantalla().find("uno ok\nab") != std::string::npos; });
    envia_fichero();
    pc::console::set_display({});
    EXPECT_EQ(banco::texto(recibido()), "\runo\rabcdef NADA\r");
    EXPECT_EQ(errores_primero(), std::string("a.f, l\xA1nea 2, nivel 1: NADA ?"));
    EXPECT_THAT(pantalla(), HasSubstr("Env\xA1o de a.f detenido con ESC tras su l\xA1nea 2 (nivel "
                                      "1), enviada entera"));
    EXPECT_THAT(estados, ::testing::Contains(std::string(
                             "orbita COM1: ESC: el env\xA1o se detiene al acabar la l\xA1nea 2 "
                             "de a.f")));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
}

// A board that dies is given up once it has been silent for the line's time, 3 s
// (55 ticks) after the line's CR, and then for one receive time-out after the next
// line's first byte (the board may have been waiting to read it: ACCEPT, REFILL); at
// the file's end at once. With --line-timeout a line may work longer.
struct Callada {
    const char* nombre;
    const char* plazo;      // --line-timeout
    std::string fichero;    // a.f
    std::string respuesta;  // to the line "uno"
    unsigned long tics;     // when the transfer ends
    const char* dicho;      // on the screen, or nullptr
    std::string recibido;   // what the board received
};

class SilentBoard : public Answers, public ::testing::WithParamInterface<Callada> {
  protected:
    void TearDown() override {
        ASSERT_EQ(plazo_de_linea("3"), 0);
        Answers::TearDown();
    }
};

TEST_P(SilentBoard, IsGivenUpAfterTheLinesTime) {
    const Callada& caso = GetParam();
    ASSERT_EQ(plazo_de_linea(caso.plazo), 0);
    escribe_fichero("a.f", caso.fichero);
    placa(Forth{pide("a.f"), {{"uno", caso.respuesta}}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), caso.recibido);
    EXPECT_EQ(tics(), caso.tics);
    if (caso.dicho)
        EXPECT_THAT(pantalla(), HasSubstr(caso.dicho));
    else
        EXPECT_THAT(pantalla(), Not(HasSubstr("La placa no contesta")));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sending, SilentBoard,
    ::testing::Values(
        // The next line goes, as the board may be reading it; nothing echoes it.
        Callada{"NothingAfterALine", "3", "uno\nnunca\n", "~1000", 2 + 55 + 11,
                "La placa no contesta: se deja de enviar a.f en su l\xA1nea 2 (nivel 1)",
                "\runo\rn"},
        Callada{"NothingAfterTheLastLine", "3", "uno\n", "~1000", 2 + 55,
                "La placa no contesta: se deja de enviar a.f en su l\xA1nea 1 (nivel 1)",
                "\runo\r"},
        // 30000 X: four seconds of work.
        Callada{"ALongLineWithTheTimeForIt", "10", "uno\n", "~73| ok\r\n", 2 + 73, nullptr,
                "\runo\r"},
        Callada{"ALongLineWithout", "3", "uno\n", "~73| ok\r\n", 2 + 55,
                "La placa no contesta: se deja de enviar a.f en su l\xA1nea 1", "\runo\r"},
        Callada{"AFraction", "1.5", "uno\n", "~100", 2 + 27,
                "La placa no contesta: se deja de enviar a.f en su l\xA1nea 1", "\runo\r"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ... whether it owed the answer to a line or echoes: the receive time-out after the
// leading CR, answered by nothing, counts toward it.
TEST_F(Answers, ADeadBoardOnEmptyLinesIsGivenUpWithinTheBound) {
    escribe_fichero("a.f", std::string(60, '\n'));
    placa([](Linea& linea) { linea.escribe(pide("a.f")); });
    envia_fichero();
    EXPECT_EQ(tics(), 55u + 11u);
    EXPECT_THAT(pantalla(),
                HasSubstr("La placa no contesta: se deja de enviar a.f en su l\xA1nea 2"));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
}

TEST_F(Answers, ALineTimeoutIsSecondsFromOneOn) {
    for (const char* malo : {"", "0.5", "-3", "x", "3s", "90000"})
        EXPECT_EQ(plazo_de_linea(malo), -1) << malo;
    EXPECT_EQ(plazo_de_linea("3"), 0);
}

// An echo that differs, or that never came, puts the line out of step: what follows
// its CR cannot be told from echoes on their way. It is counted as an error and
// located, on the status row and in the log, and its answer is not judged. Here a
// window of 4 on a board that does not buffer: it loses the first byte of each four.
TEST_F(Answers, AnEchoThatDiffersIsCountedAndLocated) {
    ASSERT_EQ(registro_abre("sesion.log"), 0);
    ventana_eco = 4;
    escribe_fichero("a.f", "abcdefgh\nijkl\n");
    std::vector<std::string> estados;
    pc::console::Display pantalla_de_estado;
    pantalla_de_estado.status = [&](const std::string& s) { estados.push_back(s); };
    pc::console::set_display(pantalla_de_estado);
    placa([](Linea& linea) {
        linea.escribe(pide("a.f"));
        unsigned leidos = 0;
        for (;;) {
            const uint8_t byte = linea.lee();
            if (byte == '\r') {
                linea.escribe(" ok\r\n");
                continue;
            }
            if (leidos++ % 4 != 0) linea.escribe(Bytes{byte});
        }
    });
    envia_fichero();
    pc::console::set_display({});
    EXPECT_EQ(banco::texto(recibido()), "\rabcdefgh\rijkl\r");
    EXPECT_EQ(errores_cuenta(), 2u);
    EXPECT_EQ(errores_primero(), std::string("eco distinto en a.f, l\xA1nea 1"));
    EXPECT_THAT(estados, ::testing::Contains(std::string("orbita COM1: a.f:2: eco distinto")));
    EXPECT_THAT(pantalla(), HasSubstr("La placa se\xA4"
                                      "al\xA2 errores en 2 l\xA1neas; la primera: eco distinto "
                                      "en a.f, l\xA1nea 1"));
    registro_cierra();
    EXPECT_THAT(registro(),
                HasSubstr("[eco distinto en a.f, línea 1]\na.f:1: error: eco distinto\n"));
    EXPECT_EQ(errores_de_sesion() > 0, true);
}

// The last line of a file is a line even without its line end: it gets its CR, its
// error is located, and in a nested file it is not glued to the next line of the file
// that asked for it.
TEST_F(Answers, TheLastLineWithoutALineEndIsALine) {
    escribe_fichero("a.f", "INCLUDE b.f\n2 .\n");
    escribe_fichero("b.f", "uno\nNADA");
    placa(
        Forth{pide("a.f"), {{"INCLUDE b.f", incluye("b.f") + " ok\r\n"}, {"NADA", " NADA ?\r\n"}}});
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\rINCLUDE b.f\r\runo\rNADA\r2 .\r");
    EXPECT_EQ(errores_cuenta(), 1u);
    EXPECT_EQ(errores_primero(), std::string("b.f, l\xA1nea 2, nivel 2: NADA ?"));
}

// With a window the PC sends on before the echoes: a board that echoes only in fours
// gets every line without a time-out.
TEST_F(Answers, AWindowLetsBytesGoOutBeforeTheirEchoes) {
    ventana_eco = 4;
    escribe_fichero("a.f", "abcdefgh\nijkl\n");
    placa([](Linea& linea) {
        linea.escribe(pide("a.f"));
        std::string pendiente;
        for (;;) {
            const uint8_t byte = linea.lee();
            if (byte == '\r') {
                linea.escribe(pendiente + " ok\r\n");
                pendiente.clear();
                continue;
            }
            pendiente.push_back(static_cast<char>(byte));
            if (pendiente.size() == 4) {
                linea.escribe(pendiente);
                pendiente.clear();
            }
        }
    });
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\rabcdefgh\rijkl\r");
    EXPECT_EQ(tics(), 2u);  // the leading CR's pause, and no time-out
    EXPECT_THAT(pantalla(), HasSubstr("abcdefgh ok\nijkl ok"));
}

}  // namespace
