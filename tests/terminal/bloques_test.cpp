// Framed blocks: what senden puts on the port, and lesen's result for each way a
// block can go wrong.
#include <gtest/gtest.h>
#include <pc/dos.h>

#include <deque>
#include <string>
#include <vector>

#include "banco.h"
#include "headless_machine.h"
#include "pc/chips/serial_line.h"
#include "pc/core/bus.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/serial/serial.h"
#include "pc/video/text_screen.h"
#include "transmit.h"

namespace {

using banco::hex;
using banco::show;
using banco::unread;

using banco::Bytes;

// A board held in memory on the program's own thread, so that every byte is where
// the test put it when the program looks.
class PlacaEnMemoria final : public pc::chips::SerialLine {
  public:
    void push(const Bytes& bytes) {
        entrantes.insert(entrantes.end(), bytes.begin(), bytes.end());
        pc::cpu::attention();
    }
    bool send(uint8_t byte) override {
        enviados.push_back(byte);
        return true;
    }
    std::optional<Received> receive() override {
        if (entrantes.empty()) return std::nullopt;
        const Received received{entrantes.front(), 0};
        entrantes.pop_front();
        return received;
    }
    void set_format(const pc::chips::LineSettings&) override {}
    void set_modem_control(bool, bool) override {}

    Bytes enviados;
    std::deque<uint8_t> entrantes;
};

// COM1 on a board in memory; the clock ticks whenever the processor would sleep,
// since then nothing more can arrive.
class Blocks : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Config config = kit::headless_pc();
        config.stdio_on_console = true;
        config.paced_line = false;
        pc::power_on(config);
        pc::video::clear_for_mode(3);
        pc::serial::attach(1, &placa);
        pc::cpu::set_idle([] {
            pc::clock::tick();
            pc::cpu::attention();
        });
        InitCom(1, 9600);
        vacia_rs232c();
    }
    void TearDown() override {
        pc::bus::set_trace(nullptr);
        termina_rs232c();
        pc::power_off();
    }
    void start_trace() {
        pc::bus::set_trace([this](const pc::bus::PortAccess& a) { trace.push_back(show(a)); });
    }

    PlacaEnMemoria placa;
    std::vector<std::string> trace;
};

// For each byte: the wait on the transmitter, then the write.
std::vector<std::string> written(const Bytes& bytes) {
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
        start_trace();
        senden(caso.typ, caso.data.data(), static_cast<uint16_t>(caso.data.size()));
        pc::bus::set_trace(nullptr);

        std::vector<std::string> expected(4, "r 3F8");
        const auto sent = written(caso.line);
        expected.insert(expected.end(), sent.begin(), sent.end());
        EXPECT_EQ(trace, expected);
        trace.clear();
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

void PrintTo(const Lectura& row, std::ostream* os) {
    *os << row.name;
}

class LesenTable : public Blocks, public ::testing::WithParamInterface<Lectura> {};

TEST_P(LesenTable, ResultCodeStoredBytesAndWhatStaysInTheRing) {
    const Lectura& row = GetParam();
    placa.push(row.board);
    Bytes dest(8, 0xEE);
    EXPECT_EQ(lesen(0x82, dest.data(), row.len), row.code);
    Bytes expected = row.stored;
    expected.resize(dest.size(), 0xEE);
    EXPECT_EQ(dest, expected);
    EXPECT_EQ(unread(), row.left);
    EXPECT_TRUE(placa.enviados.empty());
}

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

}  // namespace
