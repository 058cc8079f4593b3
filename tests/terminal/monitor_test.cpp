// The board monitor commands: warm start, write memory, execute, and the sequence
// that does the three, byte for byte on the line and line for line on the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pc/dos.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "banco.h"
#include "orbita.h"
#include "pc/chips/serial_line.h"
#include "pc/console/keyboard.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/serial/serial.h"
#include "transmit.h"

namespace {

using banco::Bytes;
using banco::Linea;

// Drives the monitor commands against a scripted board: placa takes a function that reads the
// program's bytes and writes the answers, the test calls a command, and recibido and pantalla then
// give the bytes sent and the screen. The fixtures open COM1 first. Commands that end the program
// run as death tests in a child process, whose exit handler prints the screen to standard error
// for the parent to match. The last test replaces the scripted board with a SerialLine in memory,
// so that a stray byte can fall at an exact point within a command.
class Monitor : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
    }
};

// A board that answers the attention byte and confirms the warm start.
void reinicia(Linea& linea) {
    EXPECT_EQ(linea.lee(), 0xFF);
    linea.escribe(Bytes{0x00});
    // The warm start is confirmed by sending its own byte back; write memory (0x83) and execute
    // (0x86) are confirmed in the same way.
    EXPECT_EQ(linea.lee(), 0x87);
    linea.escribe(Bytes{0x87});
}

TEST_F(Monitor, ResetSendsAttentionThenWarmStartAndReportsTheAnswer) {
    placa(reinicia);
    reseteo();
    EXPECT_EQ(recibido(), (Bytes{0xFF, 0x87}));
    EXPECT_EQ(pantalla(), "El Microcontrolador ha sido reinicializado.");
}

TEST_F(Monitor, ResetOfASilentBoardSaysItDoesNotAnswerAndWhereItLooked) {
    // This board neither reads nor answers, so the command can end only by its time-out.
    placa([](Linea&) {});
    reseteo();
    // The warm start goes out even though the attention byte got no answer.
    EXPECT_EQ(recibido(), (Bytes{0xFF, 0x87}));
    EXPECT_EQ(pantalla(), "El Microcontrolador no responde.\nCOM1: " + esclavo() +
                              " (se elige otro con --com1 DISPOSITIVO o ORBITA_COM1)");
}

// Bytes waiting before the reset are dropped, and whatever answers the attention
// byte (or nothing) makes no difference: only the answer to 0x87 decides.
class AttentionTable : public Monitor, public ::testing::WithParamInterface<Bytes> {};

TEST_P(AttentionTable, OnlyTheAnswerToTheWarmStartDecides) {
    const Bytes respuesta = GetParam();
    placa([respuesta](Linea& linea) {
        // Old input that must be thrown away: if it were kept, its first byte would be taken for
        // an answer.
        linea.escribe("restos");
        EXPECT_EQ(linea.lee(), 0xFF);
        // With the empty parameter nothing is written here, and the program must go on to 0x87 by
        // itself.
        linea.escribe(respuesta);
        EXPECT_EQ(linea.lee(), 0x87);
        linea.escribe(Bytes{0x87});
    });
    // Without this wait the leftovers could arrive after the reset has emptied the ring, and the
    // test would check something else.
    sosiega();  // the leftovers are in the ring
    reseteo();
    EXPECT_EQ(recibido(), (Bytes{0xFF, 0x87}));
    EXPECT_EQ(pantalla(), "El Microcontrolador ha sido reinicializado.");
}

INSTANTIATE_TEST_SUITE_P(Answers, AttentionTable, ::testing::Values(Bytes{}, Bytes{0x55}));

// One image and the traffic it must cause. The header is the command 0x83, the address and the
// length, high bytes first: two bytes for 0x8000 give 83 80 00 00 02.
struct Carga {
    const char* nombre;
    std::string contenido;
    Bytes cabecera;   // what precedes the data on the line
    size_t enviados;  // data bytes sent
    const char* linea_longitud;
};

class LoadTable : public Monitor, public ::testing::WithParamInterface<Carga> {};

TEST_P(LoadTable, WriteMemorySendsAddressLengthDataAndSum) {
    const Carga& carga = GetParam();
    escribe_fichero("imagen.bin", carga.contenido);
    // Header, data and one sum byte: 6 for the empty image, 5 + 32767 + 1 = 32773 for the largest.
    // The board confirms only once it has them all.
    const size_t total = carga.cabecera.size() + carga.enviados + 1;
    placa([total](Linea& linea) {
        linea.lee(total);
        linea.escribe(Bytes{0x83});
    });

    envia_binario("imagen.bin", 0x8000);

    Bytes esperado = carga.cabecera;
    unsigned suma = 0;
    // Starts at 1 because the command byte is not part of the sum; address and length are.
    for (size_t i = 1; i < esperado.size(); ++i) suma += esperado[i];
    for (size_t i = 0; i < carga.enviados; ++i) {
        esperado.push_back(static_cast<uint8_t>(carga.contenido[i]));
        suma += static_cast<uint8_t>(carga.contenido[i]);
    }
    // Only the low eight bits are sent. For the largest image, all zeros, 0x80 + 0x7F + 0xFF =
    // 0x1FE gives 0xFE.
    esperado.push_back(static_cast<uint8_t>(suma));
    EXPECT_EQ(recibido(), esperado);
    EXPECT_EQ(pantalla(), std::string("Fichero binario          : imagen.bin\n") +
                              "Longitud del fichero     : " + carga.linea_longitud + "\n" +
                              "Direccion en ORBITA 535  : 32768 - $8000\n"
                              "\n"
                              "La transmision del programa fue correcta.");
}

// The 40000-byte file is cut to 32767 bytes, and the length on the line and on the screen is the
// cut one, not the file's.
INSTANTIATE_TEST_SUITE_P(
    Images, LoadTable,
    ::testing::Values(
        Carga{"Empty", "", {0x83, 0x80, 0x00, 0x00, 0x00}, 0, "00000 - $0000"},
        // 0x80 + 0x02 + 0xFF + 0x02 = 0x183: the sum byte is 0x83.
        Carga{"SumThatWraps", "\xFF\x02", {0x83, 0x80, 0x00, 0x00, 0x02}, 2, "00002 - $0002"},
        Carga{"OnlyTheFirst32767",
              std::string(40000, '\0'),
              {0x83, 0x80, 0x00, 0x7F, 0xFF},
              32767,
              "32767 - $7FFF"}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct Arranque {
    uint16_t direccion;
    Bytes linea;
    const char* texto;
};

class StartTable : public Monitor, public ::testing::WithParamInterface<Arranque> {};

TEST_P(StartTable, ExecuteSendsAddressAndSumAndReportsARefusal) {
    placa([](Linea& linea) {
        // Command, address high, address low and the sum of the two address bytes: 0x8100 gives
        // 0x81, again without the command.
        linea.lee(4);
        // Anything but 0x86 is a refusal, so ejecuta returns false and the terminal is not
        // entered.
        linea.escribe(Bytes{0x00});
    });
    EXPECT_FALSE(ejecuta(GetParam().direccion));
    EXPECT_EQ(recibido(), GetParam().linea);
    EXPECT_EQ(pantalla(), std::string("Contador de Programa (PC): ") + GetParam().texto +
                              "\n"
                              "ERROR: El programa no pudo ejecutarse\n"
                              "       El microcontrolador no responde");
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, StartTable,
    ::testing::Values(Arranque{0x8100, {0x86, 0x81, 0x00, 0x81}, "33024 - $8100"},
                      Arranque{0x0100, {0x86, 0x01, 0x00, 0x01}, "00256 - $0100"}));

TEST_F(Monitor, ConfirmedExecuteRunsTheTerminal) {
    placa([](Linea& linea) {
        linea.lee(4);
        linea.escribe(Bytes{0x86});
        // ESC 03 is the board's request to end the terminal; without it ejecuta would stay in the
        // terminal and not return.
        linea.escribe("listo\x1b\x03");
    });
    EXPECT_TRUE(ejecuta(0x8100));
    EXPECT_EQ(recibido(), (Bytes{0x86, 0x81, 0x00, 0x81}));
    // The program counter line seen on a refusal is gone: the screen starts with the terminal's
    // heading.
    EXPECT_EQ(pantalla(), "**** Pulse CONTROL S para salir del terminal *****\n\nlisto");
    // The end request has been used up, so a later terminal would not stop at once.
    EXPECT_EQ(fin_terminal, 0);
}

TEST_F(Monitor, EforthInRamResetsLoadsAndStarts) {
    escribe_fichero("eforth.bin", "\x01\x02\x03");
    placa([](Linea& linea) {
        reinicia(linea);
        // The sum is 0x80 + 0x03 + 1 + 2 + 3 = 0x89.
        EXPECT_EQ(linea.lee(9), (Bytes{0x83, 0x80, 0x00, 0x00, 0x03, 1, 2, 3, 0x89}));
        linea.escribe(Bytes{0x83});
        // The image is loaded at 0x8000 but started at 0x8100.
        EXPECT_EQ(linea.lee(4), (Bytes{0x86, 0x81, 0x00, 0x81}));
        linea.escribe(Bytes{0x86});
        linea.escribe("\x1b\x03");
    });
    // ejecuta_eforth takes no argument; it loads the file named in the global fich, which must be
    // set first.
    snprintf(fich, sizeof fich, "eforth.bin");
    ejecuta_eforth();
    EXPECT_EQ(recibido().size(), 2u + 9u + 4u);
    EXPECT_EQ(pantalla(), "**** Pulse CONTROL S para salir del terminal *****");
}

// The exits: what the screen showed goes to standard error at the exit, with whether
// the serial link was closed, for the parent to match.
banco::Banco* saliente = nullptr;
// The handler of interrupt 0x0C, COM1's on a PC, as it was before the port was opened. Finding it
// back in place at the exit is the sign that the link was closed.
vector_t vector_original = nullptr;

void informa_al_salir() {
    const std::string texto = saliente->pantalla();
    fprintf(stderr, "%s\n[enlace %s]\n", texto.c_str(),
            getvect(0x0C) == vector_original ? "cerrado" : "abierto");
    // std::exit does not run the fixture's TearDown, so the handler must call this itself.
    saliente->apaga();
}

class Exit : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        // Has to be read before abre_com1, or the saved vector could be the program's own and the
        // link would look closed while open.
        vector_original = getvect(0x0C);
        abre_com1();
    }
    // An exit handler takes no argument, so the fixture is handed over through saliente. Call it
    // only inside the death statement, so that the handler is registered in the child and not in
    // the parent.
    void al_salir() {
        saliente = this;
        std::atexit(informa_al_salir);
    }
};

TEST_F(Exit, ASilentBoardFailsTheLoadAndEndsTheProgramWithStatusOne) {
    // In this style the child starts the test program afresh and runs this test up to the
    // statement, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The failed reset does not stop the sequence: the load is still tried, and it is the load's
    // failure that ends the program.
    EXPECT_EXIT(
        {
            escribe_fichero("eforth.bin", "\x01");
            placa([](Linea&) {});
            snprintf(fich, sizeof fich, "eforth.bin");
            al_salir();
            ejecuta_eforth();
        },
        ::testing::ExitedWithCode(1),
        "El Microcontrolador no responde\\.\nCOM1: .*\n"
        "Fichero binario .*No pudo transmitirse el programa\n\\[enlace cerrado\\]");
}

TEST_F(Exit, AWrongAnswerToWriteMemoryEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            escribe_fichero("a.bin", "\x01\x02");
            placa([](Linea& linea) {
                // Five header bytes, two of data and the sum, so the wrong answer comes when the
                // program is waiting for one.
                linea.lee(8);
                linea.escribe(Bytes{0x82});
            });
            al_salir();
            envia_binario("a.bin", 0x8000);
        },
        ::testing::ExitedWithCode(1),
        "^Fichero binario          : a\\.bin\n"
        "Longitud del fichero     : 00002 - \\$0002\n"
        "Direccion en ORBITA 535  : 32768 - \\$8000\n"
        "No pudo transmitirse el programa\n\\[enlace cerrado\\]");
}

// Found before the board is reset: the first thing said, with the DOS's number, then
// the file, the folder and why.
TEST_F(Exit, AMissingBinaryEndsTheProgramBeforeTheResetSayingWhereItWasLookedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The leading ^ matters: had the reset come first, the silent board's message would stand
    // before the DOS error.
    EXPECT_EXIT(
        {
            placa([](Linea&) {});
            al_salir();
            strcpy(fich, "falta.bin");
            ejecuta_eforth();
        },
        ::testing::ExitedWithCode(1),
        "^No pudo abrirse el fichero binario ERROR del DOS: 2\n"
        "falta\\.bin \\(en la carpeta /.*\\): no existe\\.\n\\[enlace cerrado\\]");
}

// Control-S typed while a monitor command runs (here before it, so that the first look
// finds it) ends the program with status 1, whatever the board would have said.
struct Orden {
    const char* nombre;
    // A plain function pointer, so the lambdas in the table can capture nothing.
    void (*orden)();
};

class ControlSTable : public Exit, public ::testing::WithParamInterface<Orden> {};

TEST_P(ControlSTable, EndsTheProgramWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            escribe_fichero("eforth.bin", std::string(1000, '\x01'));
            placa([](Linea&) {});
            al_salir();
            pc::keyboard::type_keys("z\x13");
            GetParam().orden();
        },
        ::testing::ExitedWithCode(1),
        "Operaci\xA2n interrumpida con CONTROL S\\.\n\\[enlace cerrado\\]");
}

INSTANTIATE_TEST_SUITE_P(Commands, ControlSTable,
                         ::testing::Values(Orden{"Reset", [] { reseteo(); }},
                                           Orden{"Load",
                                                 [] { envia_binario("eforth.bin", 0x8000); }},
                                           Orden{"Execute", [] { ejecuta(0x8100); }},
                                           Orden{"ReadBack", [] { verifica_carga(0x8000, 1000); }},
                                           Orden{"WarmStart", [] { reset(); }},
                                           Orden{"Block",
                                                 [] {
                                                     static const octeto bloque[2052] = {};
                                                     senden(0x83, bloque, sizeof bloque);
                                                 }},
                                           Orden{"RamTest", [] { hw_test(); }}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The answer is what the board sends after a command's last byte. This board, held in
// memory, answers each command at once and puts a stray byte on the line after the
// first byte of each command: noise, or a banner, while the load runs.
class PlacaConRuido final : public pc::chips::SerialLine {
  public:
    // Collects one command byte by byte, works out its full length as soon as it can, and answers
    // on the last byte.
    bool send(uint8_t byte) override {
        // Guards both queues, since send and receive may be called from different threads.
        std::lock_guard lock(mutex_);
        orden_.push_back(byte);
        // Always the command, because orden_ is emptied after each complete one.
        const uint8_t cmd = orden_[0];
        // True once per command, at its second byte, so the noise is queued well before the real
        // answer.
        if (orden_.size() == 2 && (cmd == 0x83 || cmd == 0x86)) {
            salida_.push_back(0x55);
            // Runs with mutex_ held, so it must not lead to receive() on this same thread: a
            // std::mutex cannot be locked twice.
            pc::cpu::attention();
        }
        size_t total = 1;
        // The length is known from the fifth byte on: 0x0B and 0xB8 make 3000, so the command is 5
        // + 3000 + 1 = 3006 bytes long.
        if (cmd == 0x83 && orden_.size() >= 5) total = 5 + (orden_[3] << 8 | orden_[4]) + 1;
        // Until then a total of 5 just keeps the command open.
        if (cmd == 0x83 && orden_.size() < 5) total = 5;
        if (cmd == 0x86) total = 4;
        if (orden_.size() < total) return true;
        // Attention is answered with 0x00, every other command with its own byte.
        salida_.push_back(cmd == 0xFF ? 0x00 : cmd);
        // A started program prints its text and then asks for the end, so the terminal returns
        // without a key.
        if (cmd == 0x86) salida_.insert(salida_.end(), {'l', 'i', 's', 't', 'o', 0x1B, 0x03});
        orden_.clear();
        pc::cpu::attention();
        return true;
    }
    // Hands over one byte per call, in the order queued, and nothing when the queue is empty.
    std::optional<Received> receive() override {
        std::lock_guard lock(mutex_);
        if (salida_.empty()) return std::nullopt;
        const Received received{salida_.front(), 0};
        salida_.pop_front();
        return received;
    }
    void set_format(const pc::chips::LineSettings&) override {}
    void set_modem_control(bool, bool) override {}

  private:
    std::mutex mutex_;
    std::vector<uint8_t> orden_;
    std::deque<uint8_t> salida_;
};

class NoisyMonitor : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        // Must precede abre_com1, so that the port is opened on this line. The pointer is to a
        // member and is good only while the fixture lives.
        pc::serial::attach(1, &placa_);
        abre_com1();
        // The board answers at once: time passes only while the program waits.
        pc::cpu::set_idle([] {
            // Each idle call is one tick, so time-outs run out without real waiting.
            pc::clock::tick();
            pc::cpu::attention();
        });
    }
    PlacaConRuido placa_;
};

TEST_F(NoisyMonitor, AStrayByteBeforeTheAnswerDoesNotFailAGoodLoadOrStart) {
    // The stray 0x55 comes at the second byte, with 3004 still to send.
    escribe_fichero("eforth.bin", std::string(3000, '\x22'));
    snprintf(fich, sizeof fich, "eforth.bin");
    // True only if both 0x83 and 0x86 were recognised despite the 0x55 queued ahead of each.
    EXPECT_TRUE(ejecuta_eforth());
    const std::string texto = pantalla();
    EXPECT_THAT(texto, ::testing::HasSubstr("listo"));
    EXPECT_THAT(texto, ::testing::Not(::testing::HasSubstr("ERROR")));
}

}  // namespace
