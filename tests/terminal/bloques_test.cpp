// Framed blocks and the board RAM test: what senden puts on the port, lesen's result
// for each way a block can go wrong, reset's two answers, and hw_test against
// orbita-board, healthy and made to fail in each way, line for line on the screen.
#include <gtest/gtest.h>
#include <pc/dos.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "banco.h"
#include "board.h"
#include "maquina.h"
#include "pc/chips/serial_line.h"
#include "pc/console/console.h"
#include "pc/core/bus.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/serial/serial.h"
#include "pc/video/text_screen.h"
#include "transmit.h"
#include "transmit_anillo.h"

namespace {

using banco::hex;
using banco::pantalla;
using banco::show;
using banco::unread;

using banco::Bytes;

// A board held in memory on the program's own thread, so that every byte is where
// the test put it when the program looks: `respuestas[n]` goes on the line once the
// PC has sent its (n + 1)th byte.
class PlacaEnMemoria final : public pc::chips::SerialLine {
  public:
    // Called by a test to put bytes on the line ahead of the program, and by send() for the
    // scripted answers. The processor may be asleep waiting for input, so it is woken to look at
    // the line again.
    void push(const Bytes& bytes) {
        entrantes.insert(entrantes.end(), bytes.begin(), bytes.end());
        pc::cpu::attention();
    }
    bool send(uint8_t byte) override {
        enviados.push_back(byte);
        // The byte is logged first, so the log's size is its number counted from one: after the
        // first byte the size is 1 and respuestas[0] goes out. Past the end of the table the board
        // takes bytes without answering, which is how a silent board is played.
        if (enviados.size() <= respuestas.size()) push(respuestas[enviados.size() - 1]);
        return true;
    }
    std::optional<Received> receive() override {
        // An empty queue means nothing has arrived yet, not an error. A byte leaves the queue as
        // it is handed over, so it is delivered once.
        if (entrantes.empty()) return std::nullopt;
        const Received received{entrantes.front(), 0};
        entrantes.pop_front();
        return received;
    }
    // Speed, format and modem lines change nothing here: bytes pass through memory as they are,
    // whatever InitCom sets.
    void set_format(const pc::chips::LineSettings&) override {}
    void set_modem_control(bool, bool) override {}

    // Indexed by the size of enviados, so a test that empties enviados also starts the answers
    // again from the first.
    std::vector<Bytes> respuestas;
    Bytes enviados;
    std::deque<uint8_t> entrantes;
};

// COM1 on a board in memory; the clock ticks whenever the processor would sleep,
// since then nothing more can arrive.
class Blocks : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Config config = prueba::sin_terminal();
        config.stdio_on_console = true;
        config.paced_line = false;
        pc::power_on(config);
        pc::video::clear_for_mode(3);
        // The board is attached before InitCom, so the port is already on it when the program sets
        // it up. The line is held by address: placa is a member of the fixture and so outlives the
        // power_off in TearDown.
        pc::serial::attach(1, &placa);
        // A wait on a silent board runs through its ticks without real time passing, so the
        // time-out cases end at once.
        pc::cpu::set_idle([] {
            pc::clock::tick();
            pc::cpu::attention();
        });
        InitCom(1, 9600);
        vacia_rs232c();
        // Taken last, so that bells_rung() counts from the end of the set-up.
        bells = pc::console::bells();
    }
    void TearDown() override {
        // The trace callback writes into this fixture's list; it is removed first so that the
        // accesses made while closing the port are not recorded.
        pc::bus::set_trace(nullptr);
        termina_rs232c();
        pc::power_off();
    }
    // The list grows from one traced stretch to the next; a test that traces more than once has to
    // clear it in between.
    void start_trace() {
        pc::bus::set_trace([this](const pc::bus::PortAccess& a) { trace.push_back(show(a)); });
    }

    unsigned long bells_rung() const { return pc::console::bells() - bells; }

    PlacaEnMemoria placa;
    std::vector<std::string> trace;
    unsigned long bells = 0;
};

// For each byte: the wait on the transmitter, then the write.
std::vector<std::string> written(const Bytes& bytes) {
    // One status read per byte is expected, so the comparison holds only if the transmitter is
    // found ready at the first look; the unpaced line of SetUp is there for that.
    std::vector<std::string> ports;
    for (uint8_t b : bytes) {
        ports.push_back("r 3FD");
        ports.push_back("w 3F8 " + hex(b, 2));
    }
    return ports;
}

TEST_F(Blocks, SendenDropsTheRingUnreadReadsTheUartFourTimesThenSendsTypeDataAndSum) {
    struct Caso {
        contador typ;
        Bytes data;
        Bytes line;
    };
    // The first case has no data, so its sum is 0x00. In the second the type is wider than a byte,
    // and just its low byte, 0x83, goes on the line.
    const Caso casos[] = {
        {0x55, {}, {0x55, 0x00}},
        // 0xFF + 0x02 = 0x101: the sum byte is 0x01; the type byte is not summed.
        {0x183, {0xFF, 0x02}, {0x83, 0xFF, 0x02, 0x01}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(hex(caso.typ, 3));
        placa.push(banco::bytes("restos"));
        ASSERT_EQ(seriell_rx_status(), 1);
        const uint16_t routx = ser_routx;
        // The trace covers senden alone, because the list is compared whole and an access from
        // before or after the call would fail it.
        start_trace();
        senden(caso.typ, caso.data.data(), static_cast<uint16_t>(caso.data.size()));
        pc::bus::set_trace(nullptr);

        // Four data reads come first, then two accesses per byte sent: 4 + 2 x 2 = 8 entries for
        // the first case, 4 + 4 x 2 = 12 for the second.
        std::vector<std::string> expected(4, "r 3F8");
        const auto sent = written(caso.line);
        expected.insert(expected.end(), sent.begin(), sent.end());
        EXPECT_EQ(trace, expected);
        trace.clear();
        // Compares the log and empties it in one step, so the next case starts from nothing sent.
        EXPECT_EQ(std::exchange(placa.enviados, {}), caso.line);
        EXPECT_EQ(ser_routx, routx);  // emptied, not read
        EXPECT_EQ(seriell_rx_status(), 0);
    }
}

struct Lectura {
    const char* name;
    Bytes board;  // what the board sent
    uint16_t len;
    contador code;
    Bytes stored;  // the first bytes of dest afterwards (the rest untouched)
    int left;      // bytes still in the ring
};

// gtest finds this by argument type and prints the row's name in its reports, instead of dumping
// the bytes of the struct.
void PrintTo(const Lectura& row, std::ostream* os) {
    *os << row.name;
}

class LesenTable : public Blocks, public ::testing::WithParamInterface<Lectura> {};

TEST_P(LesenTable, ResultCodeStoredBytesAndWhatStaysInTheRing) {
    const Lectura& row = GetParam();
    placa.push(row.board);
    // The filler shows which bytes lesen wrote. A row must store at most 8 bytes, and 0xEE as data
    // could not be told from an untouched byte.
    Bytes dest(8, 0xEE);
    EXPECT_EQ(lesen(0x82, dest.data(), row.len), row.code);
    Bytes expected = row.stored;
    expected.resize(dest.size(), 0xEE);
    EXPECT_EQ(dest, expected);
    EXPECT_EQ(unread(), row.left);
    // Reading a block is one-way: lesen acknowledges nothing, whether the block was good or bad.
    EXPECT_TRUE(placa.enviados.empty());
}

// The codes follow the stages of a block: -1 no type byte, -2 another type, -3 data missing, -4
// sum missing, -5 sum wrong. Data is stored as it comes, before the sum is known, so dest is
// already changed when -3, -4 or -5 is returned. In "Correct", 1 + 2 + 3 = 6 is the sum byte; in
// "WrongTypeReadsNothingMore" one of five bytes is consumed and four stay.
INSTANTIATE_TEST_SUITE_P(
    Blocks, LesenTable,
    ::testing::Values(
        Lectura{"Correct", {0x82, 1, 2, 3, 6}, 3, 0, {1, 2, 3}, 0},
        Lectura{"SumWrapsAndWhatFollowsStays", {0x82, 0xFF, 0x02, 0x01, 'x'}, 2, 0, {0xFF, 2}, 1},
        Lectura{"EmptyWithSumZero", {0x82, 0x00}, 0, 0, {}, 0},
        Lectura{"EmptyWithSumNotZero", {0x82, 0x01}, 0, -5, {}, 0},
        Lectura{"NoTypeByte", {}, 3, -1, {}, 0},
        Lectura{"WrongTypeReadsNothingMore", {0x83, 1, 2, 3, 6}, 3, -2, {}, 4},
        Lectura{"DataByteMissing", {0x82, 1, 2}, 3, -3, {1, 2}, 0},
        Lectura{"SumByteMissing", {0x82, 1, 2, 3}, 3, -4, {1, 2, 3}, 0},
        Lectura{"WrongSum", {0x82, 1, 2, 3, 7}, 3, -5, {1, 2, 3}, 0}),
    [](const ::testing::TestParamInfo<Lectura>& info) { return info.param.name; });

// An answers list shorter than the bytes sent leaves the later ones unanswered: empty for a board
// that is dead from the start, one entry for a board that fails at the warm start.
struct Arranque {
    const char* name;
    std::vector<Bytes> answers;  // to FF, to 87
    contador code;
    Bytes line;  // what the PC sent
    const char* text;
};

void PrintTo(const Arranque& row, std::ostream* os) {
    *os << row.name;
}

class ResetTable : public Blocks, public ::testing::WithParamInterface<Arranque> {};

// Leftovers wait before the reset; the board answers the attention byte with more
// than one byte: both drops must take them.
TEST_P(ResetTable, BothAnswersTestedAndTheFailureSaidWithABell) {
    const Arranque& row = GetParam();
    placa.push(banco::bytes("restos"));
    placa.respuestas = row.answers;
    EXPECT_EQ(reset(), row.code);
    EXPECT_EQ(placa.enviados, row.line);
    EXPECT_EQ(pantalla(), row.text);
    EXPECT_EQ(bells_rung(), row.code == 0 ? 0u : 1u);
}

// Any byte will do as the first answer, but the second must be 0x87. In "AnyAnswerExtraDropped" an
// 'x' left in the ring would be read in place of 0x87 and fail the reset. In "Silent" the PC stops
// after 0xFF and never sends 0x87. The literals are split after \xAD because the E that follows is
// a hex digit and would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ResetTable,
    ::testing::Values(Arranque{"Confirmed", {{0xFF}, {0x87}}, 0, {0xFF, 0x87}, ""},
                      Arranque{
                          "AnyAnswerExtraDropped", {{0x55, 'x', 'y'}, {0x87}}, 0, {0xFF, 0x87}, ""},
                      Arranque{"Silent",
                               {},
                               -1,
                               {0xFF},
                               "*** Error: \xAD"
                               "El Microcontrolador no responde!"},
                      Arranque{"WrongWarmStartAnswer",
                               {{0xFF}, {0x86}},
                               -1,
                               {0xFF, 0x87},
                               "*** \xAD"
                               "Error: No pudo arrancar en caliente!"},
                      Arranque{"NoWarmStartAnswer",
                               {{0xFF}},
                               -1,
                               {0xFF, 0x87},
                               "*** \xAD"
                               "Error: No pudo arrancar en caliente!"}),
    [](const ::testing::TestParamInfo<Arranque>& info) { return info.param.name; });

// hw_test against orbita-board on the pty.
class RamTest : public banco::Banco {
  protected:
    void SetUp() override {
        // The bench's own bus trace counts the bytes sent and decides when the clock may tick, so
        // it must be in place before COM1 is opened, and tests on this fixture should not replace
        // it.
        Banco::SetUp();
        abre_com1();
        bells = pc::console::bells();
    }
    unsigned long bells = 0;
};

// The line the program prints for bank k; bank 0 runs from $8000 to $87ff. With the longest status
// used here it has 79 characters, which fits both the buffer and one row of the screen.
std::string linea_banco(unsigned k, const char* estado) {
    char text[96];
    std::snprintf(text, sizeof text, "Probando-RAM: Direcciones $%04x - $%04x, Estado: %s",
                  board::bank_start(k), board::bank_start(k) + 0x7FF, estado);
    return text;
}

const char* const kOk = "OK - Banco de memoria correcto";

// The bytes run 1, 2, ... 0xFF, 0x00 and start again every 256. Each run sums to 0x7F80, so the
// eight runs of a bank give a low byte of 0.
Bytes patron() {
    Bytes data(board::bank_size);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    return data;
}

TEST_F(RamTest, AHealthyBoardResetsAndPassesAllSixteenBanksWithTheseCommands) {
    board::Board& placa = placa_simulada();
    EXPECT_EQ(reset(), 0);
    // The bytes reset() sent, 0xFF and 0x87, which stand in the board's log before the first bank.
    const size_t tras_reset = 2;
    EXPECT_EQ(hw_test(), 0);
    // The board runs on its own thread; its log is read once it has taken everything the PC sent.
    sosiega();

    std::string expected;
    for (unsigned k = 0; k < board::bank_count; ++k)
        expected += (k ? "\n" : "") + linea_banco(k, kOk);
    EXPECT_EQ(pantalla(), expected);
    EXPECT_EQ(pc::console::bells() - bells, 0u);

    // Per bank: the write memory command (5 + 2048 + 1 bytes), the read (6 bytes).
    const Bytes line = placa.received();
    constexpr size_t kEscritura = 5 + board::bank_size + 1;
    constexpr size_t kBanco = kEscritura + 6;
    // Fatal on purpose: comando() below cuts slices by position and would run past the end of a
    // shorter log. The size expected is 2 + 16 x 2060 = 32962.
    ASSERT_EQ(line.size(), tras_reset + board::bank_count * kBanco);
    const auto comando = [&](unsigned bank, size_t offset, size_t length) {
        const auto first = line.begin() + static_cast<long>(tras_reset + bank * kBanco + offset);
        return Bytes(first, first + static_cast<long>(length));
    };
    // Type, address with the high byte first, then the length, 0x0800 = 2048. The type is left out
    // of the sum: 0x80 + 0x00 + 0x08 + 0x00 = 0x88.
    Bytes escritura = {0x83, 0x80, 0x00, 0x08, 0x00};
    const Bytes datos = patron();
    EXPECT_EQ(datos[0xFE], 0xFF);
    EXPECT_EQ(datos[0xFF], 0x00);
    escritura.insert(escritura.end(), datos.begin(), datos.end());
    escritura.push_back(0x88);  // the pattern sums to 0: the header's sum
    EXPECT_EQ(comando(0, 0, kEscritura), escritura);
    EXPECT_EQ(comando(0, kEscritura, 6), (Bytes{0x82, 0x80, 0x00, 0x08, 0x00, 0x88}));
    // The same buffer is turned into the last bank's command, so bank 0 has to be compared before
    // this. The new sum wraps: 0xF8 + 0x08 = 0x100, low byte 0x00.
    escritura[1] = 0xF8;
    escritura.back() = 0x00;
    EXPECT_EQ(comando(15, 0, kEscritura), escritura);
    EXPECT_EQ(comando(15, kEscritura, 6), (Bytes{0x82, 0xF8, 0x00, 0x08, 0x00, 0x00}));

    // The commands are compared byte by byte just for the first and last banks; the board's memory
    // covers the ones between.
    for (unsigned k = 0; k < board::bank_count; ++k)
        EXPECT_EQ(placa.memory(board::bank_start(k), board::bank_size), datos) << "bank " << k;
}

struct Falla {
    const char* name;
    board::Faults faults;
    // Also the index of the failing bank, since banks are counted from 0.
    unsigned ok_lines;  // banks passed before the one that fails
    const char* estado;
};

void PrintTo(const Falla& row, std::ostream* os) {
    *os << row.name;
}

// Lets a table row build its faults in one expression. It takes a plain function pointer, so the
// lambdas passed to it cannot capture; what they leave alone keeps its default.
board::Faults falla(void (*set)(board::Faults&)) {
    board::Faults faults;
    set(faults);
    return faults;
}

class RamTestFailures : public RamTest, public ::testing::WithParamInterface<Falla> {};

TEST_P(RamTestFailures, StopsAtTheFailingBankWithItsStatusAndABell) {
    const Falla& row = GetParam();
    board::Options options;
    options.faults = row.faults;
    placa_simulada(options);
    EXPECT_EQ(hw_test(), -1);

    // The whole screen is compared, so a line for a bank after the failing one would fail the
    // test: with four good banks, five lines are expected.
    std::string expected;
    for (unsigned k = 0; k < row.ok_lines; ++k) expected += linea_banco(k, kOk) + "\n";
    expected += linea_banco(row.ok_lines, row.estado);
    EXPECT_EQ(pantalla(), expected);
    EXPECT_EQ(pc::console::bells() - bells, 1u);
}

const char* const kNoReconoce = "*** Error: \xADNo reconoce RAM!";
const char* const kNinguna = "*** Error: \xADNinguna respuesta!";
const char* const kPerdidos = "*** \xADSe perdieron datos!";

// Three outcomes are told apart: memory that reads back changed, no answer at all, and an answer
// that is wrong or cut short. A missing sum, a missing data byte and an answer of another type
// share the last message. Offset 0x7FF is the last of a bank's 2048 bytes, so that row fails if
// the comparison stops one byte early.
INSTANTIATE_TEST_SUITE_P(
    Board, RamTestFailures,
    ::testing::Values(
        Falla{"FifthBankChanged", falla([](board::Faults& f) { f.corrupt_bank = 4; }), 4,
              kNoReconoce},
        Falla{"LastByteOfLastBankChanged", falla([](board::Faults& f) {
                  f.corrupt_bank = 15;
                  f.corrupt_offset = 0x7FF;
              }),
              15, kNoReconoce},
        Falla{"Silent", falla([](board::Faults& f) { f.silent = true; }), 0, kNinguna},
        Falla{"WrongAnswerToWrite", falla([](board::Faults& f) { f.wrong_answer_cmd = 0x83; }), 0,
              kPerdidos},
        Falla{"WrongAnswerToWriteOfThirdBank", falla([](board::Faults& f) {
                  f.wrong_answer_cmd = 0x83;
                  f.wrong_answer_bank = 2;
              }),
              2, kPerdidos},
        Falla{"ReadAnswerOfOtherType", falla([](board::Faults& f) { f.wrong_answer_cmd = 0x82; }),
              0, kPerdidos},
        Falla{"ReadLosesItsSum", falla([](board::Faults& f) { f.drop_read_bytes = 1; }), 0,
              kPerdidos},
        Falla{"ReadLosesADataByte", falla([](board::Faults& f) { f.drop_read_bytes = 2; }), 0,
              kPerdidos}),
    [](const ::testing::TestParamInfo<Falla>& info) { return info.param.name; });

}  // namespace
