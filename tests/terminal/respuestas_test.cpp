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
#include <thread>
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
using ::testing::HasSubstr;
using ::testing::Not;

// A board that echoes every byte but the CR and answers each line from its table, " ok"
// CR LF where the table says nothing. An answer is written in pieces, each after the
// PC has had time to read the one before ("|" between them).
struct Forth {
    std::string inicio;
    std::map<std::string, std::string> tras_linea;

    void operator()(Linea& linea) const {
        linea.escribe(inicio);
        std::string actual;
        for (;;) {
            const uint8_t byte = linea.lee();
            if (byte != '\r') {
                actual.push_back(static_cast<char>(byte));
                linea.escribe(Bytes{byte});
                continue;
            }
            auto respuesta = tras_linea.find(actual);
            responde(linea, respuesta == tras_linea.end() ? " ok\r\n" : respuesta->second);
            actual.clear();
        }
    }
    static void responde(Linea& linea, const std::string& respuesta) {
        std::istringstream trozos(respuesta);
        std::string trozo;
        bool primero = true;
        while (std::getline(trozos, trozo, '|')) {
            if (!primero) std::this_thread::sleep_for(std::chrono::milliseconds(30));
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

std::string pide(const std::string& nombre) {
    return std::string(1, static_cast<char>(nombre.size())) + nombre;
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
// answered with the prompt, and the transfer ends at once.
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
                      Caso{"UnknownWord", " NADA ?\r\n", 2, "NADA ?"},
                      Caso{"AnotherForth", "\r\nStack underflow\r\n", 2, "Stack underflow"},
                      Caso{"OutputThenPrompt", "\r\n1\r\n2\r\n3 ok\r\n", 0, nullptr},
                      Caso{"PromptSplit", " o|k\r|\n", 0, nullptr},
                      Caso{"PromptWithoutLineEnd", " ok", 2, "ok"},
                      // A receive time-out: 11 ticks, counted toward giving up.
                      Caso{"NothingAtAll", "", 11, nullptr}),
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
                ::testing::Contains(std::string(
                    "orbita COM1: error de la placa en b.f, l\xA1nea 3, nivel 2: NADA ?")));
    EXPECT_THAT(pantalla(), HasSubstr("La placa se\xA4"
                                      "al\xA2 errores en 2 l\xA1neas; la primera: "
                                      "b.f, l\xA1nea 3, nivel 2: NADA ?"));
    // After b.f, a.f is shown again from the line that asked for it.
    EXPECT_THAT(estados,
                ::testing::Contains(std::string(
                    "orbita COM1: enviando a.f, l\xA1nea 2, nivel 1; 1 error de la placa")));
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
        "fin ok\n"
        "[fin del fichero fuente b.f, nivel 2]\n"
        "[sigue el envío de a.f, nivel 1, tras su línea 2]\n"
        "dos ok\n"
        "MAL MAL ?\n"
        "[error de la placa en a.f, línea 4, nivel 1: MAL ?]\n"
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
                             "Env\xA1o de b.f detenido con ESC en su l\xA1nea 2 (nivel 2)"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A board that dies in a file of empty lines is given up after five receive time-outs,
// as it is when it owes echoes: the waits after the CRs count.
TEST_F(Answers, ADeadBoardOnEmptyLinesIsGivenUpWithinTheBound) {
    escribe_fichero("a.f", std::string(60, '\n'));
    placa([](Linea& linea) { linea.escribe(pide("a.f")); });
    envia_fichero();
    EXPECT_EQ(tics(), 5u * 11);
    EXPECT_THAT(pantalla(),
                HasSubstr("La placa no contesta: se deja de enviar a.f en su l\xA1nea 4"));
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
}

// A board slower than the receive time-out answers a line while the next one goes
// out: its late answer is taken for that line's echoes, and what follows that line's
// CR is echoes still on their way. A line whose echoes came back other than sent is
// not judged: no error is made of a board out of step.
TEST_F(Answers, ALateAnswerTakenForEchoesIsNoError) {
    escribe_fichero("a.f", "lento\ndos\n");
    placa([](Linea& linea) {
        linea.escribe(pide("a.f"));
        std::string actual, debida;
        for (;;) {
            const uint8_t byte = linea.lee();
            if (byte == '\r') {
                if (actual.empty())
                    linea.escribe(" ok\r\n");
                else
                    debida = " ok\r\n";  // said once the next byte comes
                actual.clear();
                continue;
            }
            linea.escribe(debida + std::string(1, static_cast<char>(byte)));
            debida.clear();
            actual.push_back(static_cast<char>(byte));
        }
    });
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), "\rlento\rdos\r");
    EXPECT_EQ(errores_cuenta(), 0u);
    EXPECT_THAT(pantalla(), Not(HasSubstr("La placa se\xA4"
                                          "al\xA2")));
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
