// The 8250 through its ports, with an in-process line on the far side and its
// interrupt output recorded: divisor latch, receive buffer and data ready, the
// interrupt and OUT2, line status, transmit (and a line that takes nothing), modem
// lines, loopback, IIR.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "in_process_line.h"
#include "pc/chips/uart8250.h"
#include "pc/core/bus.h"

namespace {

constexpr uint16_t base = 0x3F8;

struct Step {
    enum Op { out, in, push, push_error, poll, irq, edges, sent, format, modem, refuse, stop } op;
    int arg = 0;    // register offset; pushed byte; irq level; dtr
    int value = 0;  // written, expected read, error bits, expected rate or rts
    int extra = 0;  // expected data bits
};

struct Case {
    std::string name;
    std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The interrupt output of the UART under test, every change in order.
std::vector<bool>* recorded_levels = nullptr;
void record_level(int, bool high) {
    recorded_levels->push_back(high);
}

class Uart8250Table : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        pc::bus::reset();
        pc::bus::claim_ports(base, base + 7, &uart);
    }
    void TearDown() override { pc::bus::reset(); }

    kit::InProcessLine line;
    std::vector<bool> levels;  // every change of the interrupt output
    const bool recording = (recorded_levels = &levels, true);
    int connects = 0;
    pc::chips::Uart8250 uart{base, {&record_level, 4}, [this](const pc::chips::LineSettings&) {
                                 ++connects;
                                 return &line;
                             }};
};

TEST_P(Uart8250Table, Runs) {
    int index = 0;
    size_t edges_seen = 0;
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (s.op) {
            case Step::out:
                pc::bus::out(static_cast<uint16_t>(base + s.arg), static_cast<uint8_t>(s.value));
                break;
            case Step::in:
                EXPECT_EQ(pc::bus::in(static_cast<uint16_t>(base + s.arg)), s.value);
                break;
            case Step::push:
                line.push({static_cast<uint8_t>(s.arg)});
                break;
            case Step::push_error:
                line.push({static_cast<uint8_t>(s.arg)}, static_cast<uint8_t>(s.value));
                break;
            case Step::poll:
                uart.poll();
                break;
            case Step::irq:
                EXPECT_EQ(!levels.empty() && levels.back(), s.arg != 0);
                break;
            case Step::edges: {  // rising edges since the last such step
                int rising = 0;
                for (size_t i = edges_seen; i < levels.size(); ++i) rising += levels[i];
                edges_seen = levels.size();
                EXPECT_EQ(rising, s.arg);
                break;
            }
            case Step::sent: {
                const auto sent = line.take_sent();
                EXPECT_EQ(sent, (s.arg < 0 ? std::vector<uint8_t>{}
                                           : std::vector<uint8_t>{static_cast<uint8_t>(s.arg)}));
                break;
            }
            case Step::format:  // the rate and the data bits the line was told
                EXPECT_EQ(line.settings.bits_per_second, static_cast<uint32_t>(s.value));
                EXPECT_EQ(line.settings.data_bits, s.extra);
                break;
            case Step::modem:
                EXPECT_EQ(line.dtr, s.arg != 0);
                EXPECT_EQ(line.rts, s.value != 0);
                break;
            case Step::refuse:  // the line takes nothing (1) or everything (0)
                line.refusing = s.arg != 0;
                break;
            case Step::stop:
                uart.stop_holding();
                EXPECT_TRUE(uart.line_stopped());
                break;
        }
    }
    EXPECT_EQ(connects, 1);  // opened at the first access, once
}

using S = Step;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ports, Uart8250Table,
    ::testing::Values(
        Case{"DivisorLatchBehindLcrBit7AndFormatGivenToTheLine",
             {{S::out, 3, 0x80}, {S::out, 0, 0x01}, {S::out, 1, 0x00}, {S::in, 0, 0x01},
              {S::in, 1, 0x00}, {S::out, 3, 0x03}, {S::in, 3, 0x03}, {S::in, 1, 0x00},
              {S::format, 0, 115200, 8}, {S::out, 3, 0x80}, {S::out, 0, 0x0C}, {S::out, 3, 0x1F},
              {S::format, 0, 9600, 8}}},
        Case{"ReceiveBufferRaisesTheInterruptAndEachReadLoadsTheNextByte",
             {{S::out, 1, 0x01}, {S::out, 4, 0x08}, {S::push, 'A'}, {S::push, 'B'},
              {S::poll}, {S::irq, 1}, {S::edges, 1}, {S::in, 2, 0x04}, {S::in, 5, 0x61},
              {S::in, 0, 'A'}, {S::irq, 1}, {S::edges, 1}, {S::in, 5, 0x61}, {S::in, 0, 'B'},
              {S::irq, 0}, {S::in, 5, 0x60}, {S::in, 2, 0x01}, {S::in, 0, 'B'}}},
        Case{"OpenedAtTheFirstAccessAndNoOverrunTheLineKeepsTheRest",
             {{S::push, 'A'}, {S::poll}, {S::in, 5, 0x60}, {S::push, 'B'}, {S::poll},
              {S::poll}, {S::in, 5, 0x61}, {S::in, 0, 'A'}, {S::in, 0, 'B'}, {S::in, 5, 0x60}}},
        Case{"Out2GatesTheInterruptOutput",
             {{S::out, 1, 0x01}, {S::out, 4, 0x03}, {S::push, 'A'}, {S::poll}, {S::irq, 0},
              {S::out, 4, 0x0B}, {S::irq, 1}, {S::out, 1, 0x00}, {S::irq, 0},
              {S::out, 1, 0x01}, {S::irq, 1}}},
        Case{"LineErrorBitsShowOnceAndClearWhenRead",
             {{S::in, 5, 0x60}, {S::push_error, 'A', 0x08}, {S::poll}, {S::in, 5, 0x69},
              {S::in, 5, 0x61}, {S::out, 1, 0x04}, {S::out, 4, 0x08}, {S::irq, 0},
              {S::in, 0, 'A'}, {S::push_error, 0, 0x10}, {S::poll}, {S::irq, 1},
              {S::in, 2, 0x06}, {S::in, 5, 0x71}, {S::irq, 0}}},
        Case{"TransmitGoesToTheLineAndWithoutAClockTheHoldingRegisterIsNeverBusy",
             {{S::in, 5, 0x60}, {S::out, 0, 'x'}, {S::sent, 'x'}, {S::in, 5, 0x60},
              {S::out, 1, 0x02}, {S::out, 4, 0x08}, {S::irq, 1}, {S::in, 2, 0x02},
              {S::irq, 0}, {S::in, 2, 0x01}}},
        // A line that takes nothing holds THR (THRE and TEMT 0, no THRE interrupt);
        // written over, THR keeps the new byte; the poll offers it again.
        Case{"ALineThatTakesNothingHoldsTheTransmitterUntilItTakesTheByte",
             {{S::out, 1, 0x02}, {S::out, 4, 0x08}, {S::in, 2, 0x02}, {S::irq, 0},
              {S::refuse, 1}, {S::out, 0, 'x'}, {S::in, 5, 0x00}, {S::sent, -1},
              {S::poll}, {S::in, 5, 0x00}, {S::irq, 0}, {S::out, 0, 'y'}, {S::poll},
              {S::in, 5, 0x00}, {S::refuse, 0}, {S::poll}, {S::sent, 'y'}, {S::in, 5, 0x60},
              {S::irq, 1}, {S::in, 2, 0x02}, {S::irq, 0}}},
        // Given up on, the line's refused bytes go, until it takes one again.
        Case{"ALineGivenUpOnDropsWhatItRefusesUntilItTakesAByte",
             {{S::refuse, 1}, {S::out, 0, 'a'}, {S::in, 5, 0x00}, {S::stop},
              {S::in, 5, 0x60}, {S::out, 0, 'b'}, {S::in, 5, 0x60}, {S::sent, -1},
              {S::refuse, 0}, {S::out, 0, 'c'}, {S::sent, 'c'}, {S::refuse, 1},
              {S::out, 0, 'd'}, {S::in, 5, 0x00}, {S::refuse, 0}, {S::poll}, {S::sent, 'd'}}},
        Case{"ModemControlDrivesDtrAndRts",
             {{S::out, 4, 0x0B}, {S::modem, 1, 1}, {S::in, 4, 0x0B}, {S::out, 4, 0x01},
              {S::modem, 1, 0}, {S::out, 4, 0xFF}, {S::in, 4, 0x1F}, {S::modem, 0, 0},
              {S::in, 6, 0xF0}, {S::out, 4, 0x1B}, {S::in, 6, 0xB4}, {S::in, 6, 0xB0}}},
        Case{"LoopbackWiresTransmitterToReceiverAndOutputsToInputs",
             {{S::out, 1, 0x01}, {S::out, 4, 0x19}, {S::modem, 0, 0}, {S::in, 6, 0xA1},
              {S::in, 6, 0xA0}, {S::push, 'L'}, {S::poll}, {S::out, 0, 'z'}, {S::sent, -1},
              {S::irq, 0}, {S::in, 5, 0x61}, {S::in, 0, 'z'}, {S::in, 5, 0x60},
              {S::out, 4, 0x08}, {S::poll}, {S::irq, 1}, {S::in, 0, 'L'}}},
        Case{"ScratchRegisterKeepsItsByte", {{S::out, 7, 0x5A}, {S::in, 7, 0x5A}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });
// clang-format on

// With a clock, a byte takes its time on the wire: the holding register is free
// again while one byte shifts out, the transmitter empty once it has gone.
TEST(Uart8250Pacing, EachByteTakesItsTimeOnTheWireAtTheProgrammedRate) {
    struct Format {
        uint8_t divisor;
        uint8_t lcr;
        int64_t character_ns;  // start, data, parity and stop bits
    };
    const Format formats[] = {
        {12, 0x03, 1'041'666},  // 9600 8N1: ten bits
        {1, 0x03, 86'805},      // 115200 8N1
        {12, 0x1F, 1'250'000},  // 8 data, even parity, two stop bits: twelve bits
        {12, 0x04, 781'250},    // 5 data, one and a half stop bits: seven and a half
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(std::to_string(f.divisor) + "/" + std::to_string(f.lcr));
        std::chrono::nanoseconds now{5'000'000};
        kit::InProcessLine line;
        pc::chips::Uart8250 uart{base, {}, [&](const pc::chips::LineSettings&) { return &line; }};
        uart.set_clock([&] { return now; });
        uart.write_port(base + 3, 0x80);
        uart.write_port(base + 0, f.divisor);
        uart.write_port(base + 1, 0);
        uart.write_port(base + 3, f.lcr);

        EXPECT_EQ(uart.read_port(base + 5) & 0x60, 0x60);
        uart.write_port(base, 'a');
        EXPECT_EQ(uart.read_port(base + 5) & 0x60, 0x20) << "THR free, 'a' shifting out";
        uart.write_port(base, 'b');
        EXPECT_EQ(uart.read_port(base + 5) & 0x60, 0x00) << "'b' waits behind 'a'";
        EXPECT_EQ(uart.holding_free_at().count(), 5'000'000 + f.character_ns);
        now += std::chrono::nanoseconds(f.character_ns);
        EXPECT_EQ(uart.read_port(base + 5) & 0x60, 0x20);
        now += std::chrono::nanoseconds(f.character_ns);
        EXPECT_EQ(uart.read_port(base + 5) & 0x60, 0x60);
        EXPECT_EQ(line.take_sent(), (std::vector<uint8_t>{'a', 'b'})) << "sent at once";
    }
}

// The line is told the format decoded from the divisor latch and LCR, once per
// change: what a device is set to.
TEST(Uart8250Format, TheLineIsToldTheFormatDecodedOncePerChange) {
    using pc::chips::LineSettings;
    using pc::chips::Parity;
    const struct {
        uint16_t divisor;
        uint8_t lcr;
        LineSettings told;
    } rows[] = {
        {12, 0x03, {9600, 8, Parity::none, 1, false}},
        {1, 0x1F, {115200, 8, Parity::even, 2, false}},
        {96, 0x0A, {1200, 7, Parity::odd, 1, false}},
        {12, 0x2B, {9600, 8, Parity::mark, 1, false}},   // stick parity, EPS off
        {12, 0x3B, {9600, 8, Parity::space, 1, false}},  // stick parity, EPS on
        {12, 0x43, {9600, 8, Parity::none, 1, true}},
        {7, 0x03, {16457, 8, Parity::none, 1, false}},  // rounded; the device picks its speed
        {0, 0x04, {2, 5, Parity::none, 2, false}},      // a latch of 0 counts 65536
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.divisor) + "/" + std::to_string(row.lcr));
        kit::InProcessLine line;
        pc::chips::Uart8250 uart{base, {}, [&](const pc::chips::LineSettings&) { return &line; }};
        uart.write_port(base + 3, 0x80);
        uart.write_port(base + 0, static_cast<uint8_t>(row.divisor));
        uart.write_port(base + 1, static_cast<uint8_t>(row.divisor >> 8));
        uart.write_port(base + 3, row.lcr);
        EXPECT_EQ(line.settings, row.told);
        const int changes = line.format_changes;
        uart.write_port(base + 3, row.lcr);
        EXPECT_EQ(line.format_changes, changes) << "the same format is not told again";
    }
}

// The line is connected at the format the registers hold at the first access (a
// reset's: 9600 baud, five data bits) and told only what differs from it.
TEST(Uart8250Format, TheLineIsConnectedAtTheRegistersFormat) {
    using pc::chips::LineSettings;
    using pc::chips::Parity;
    kit::InProcessLine line;
    std::optional<LineSettings> connected;
    pc::chips::Uart8250 uart{base, {}, [&](const LineSettings& format) {
                                 connected = format;
                                 return &line;
                             }};
    uart.write_port(base + 3, 0x80);
    ASSERT_TRUE(connected);
    EXPECT_EQ(*connected, (LineSettings{9600, 5, Parity::none, 1, false}));
    uart.write_port(base + 3, 0x00);
    EXPECT_EQ(line.format_changes, 0) << "the format it was connected at is not told";
    uart.write_port(base + 3, 0x03);
    EXPECT_EQ(line.format_changes, 1);
    EXPECT_EQ(line.settings, (LineSettings{9600, 8, Parity::none, 1, false}));
}

}  // namespace
