// The monitor over the pty, byte for byte.
#include <gtest/gtest.h>

#include "wire.h"

using namespace board_test;

namespace {

struct Exchange {
    const char* name;
    Bytes command;
    Bytes answer;
};

// Each row runs on a fresh board; a trailing FF -> FF shows that nothing else was sent
// and the monitor is back waiting for a command.
TEST(Monitor, AnswersEachCommandByteForByte) {
    const Exchange rows[] = {
        {"attention", {0xFF}, {0xFF}},
        {"warm start", {0x87}, {0x87}},
        {"write, sum wraps", {0x83, 0x80, 0x00, 0x00, 0x02, 0xFF, 0x02, 0x83}, {0x83}},
        {"write, wrong sum", {0x83, 0x80, 0x00, 0x00, 0x02, 0xFF, 0x02, 0x84}, {0x00}},
        {"write, empty", {0x83, 0x80, 0x00, 0x00, 0x00, 0x80}, {0x83}},
        {"read, wrong sum", {0x82, 0x80, 0x00, 0x00, 0x02, 0x83}, {0x00}},
        {"read, empty", {0x82, 0x80, 0x00, 0x00, 0x00, 0x80}, {0x82, 0x00}},
        {"execute, wrong sum", {0x86, 0x81, 0x00, 0x80}, {0x00}},
        {"no command bytes ignored", {0x41, 0x00, 0x0D, 0x1B}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bench b;
        EXPECT_EQ(b.wire.ask(cat(row.command, {0xFF}), row.answer.size() + 1),
                  cat(row.answer, {0xFF}));
    }
}

TEST(Monitor, StoresWhatAGoodWriteCarriesAndNothingOfABadOne) {
    Bench b;
    EXPECT_EQ(b.wire.ask(write_memory(0x9000, {1, 2, 3}), 1), Bytes{0x83});
    Bytes bad = write_memory(0x9000, {7, 8, 9});
    bad.back() ^= 0x01;
    EXPECT_EQ(b.wire.ask(bad, 1), Bytes{0x00});
    EXPECT_EQ(b.board->memory(0x9000, 3), (Bytes{1, 2, 3}));
}

TEST(Monitor, ReadAfterWriteGivesTheFramedBlock) {
    Bench b;
    const Bytes data = {0xFF, 0x02, 0x1B, 0x82, 0x00};
    ASSERT_EQ(b.wire.ask(write_memory(0x8000, data), 1), Bytes{0x83});
    EXPECT_EQ(b.wire.ask(read_memory(0x8000, 5), 7), block(data));
}

TEST(Monitor, RamTestBankRoundTrip) {
    // First bank: the pattern's 2048 bytes sum to 0, so the write's sum is the header's.
    Bench b;
    const Bytes frame = write_memory(0x8000, pattern(2048));
    EXPECT_EQ(frame.back(), 0x88);
    ASSERT_EQ(b.wire.ask(frame, 1), Bytes{0x83});
    EXPECT_EQ(read_memory(0x8000, 2048), (Bytes{0x82, 0x80, 0x00, 0x08, 0x00, 0x88}));
    EXPECT_EQ(b.wire.ask(read_memory(0x8000, 2048), 2050), block(pattern(2048)));
    // Last bank: its commands end in the sum 0x00.
    EXPECT_EQ(read_memory(0xF800, 2048).back(), 0x00);
    ASSERT_EQ(b.wire.ask(write_memory(0xF800, pattern(2048)), 1), Bytes{0x83});
    EXPECT_EQ(b.wire.ask(read_memory(0xF800, 2048), 2050), block(pattern(2048)));
}

TEST(Monitor, RomIgnoresWritesButAnswersThem) {
    Bench b;
    // Two bytes below the RAM, two in it.
    EXPECT_EQ(b.wire.ask(write_memory(0x7FFE, {1, 2, 3, 4}), 1), Bytes{0x83});
    EXPECT_EQ(b.board->memory(0x7FFE, 4), (Bytes{0xFF, 0xFF, 3, 4}));
    EXPECT_EQ(b.wire.ask(read_memory(0x7FFE, 4), 6), block({0xFF, 0xFF, 3, 4}));
}

TEST(Monitor, AddressesWrapAtTheTopOfMemory) {
    Bench b;
    EXPECT_EQ(b.wire.ask(write_memory(0xFFFF, {5, 6}), 1), Bytes{0x83});
    EXPECT_EQ(b.board->memory(0xFFFF, 1), Bytes{5});
    EXPECT_EQ(b.board->memory(0x0000, 1), Bytes{0xFF});  // the ROM kept its byte
}

TEST(Monitor, ExecuteStartsTheStandInWithABanner) {
    Bench b;
    ASSERT_EQ(b.wire.ask(write_memory(0x8000, {1, 2, 3}), 1), Bytes{0x83});
    const std::string banner = "eForth stand-in at $8100, program of 3 bytes\r\n ok\r\n";
    EXPECT_EQ(b.wire.ask(execute(0x8100), 1 + banner.size()), cat({0x86}, bytes(banner)));
    EXPECT_EQ(b.board->mode(), board::Mode::forth);
    EXPECT_EQ(b.board->inspect([](const board::Machine& m) { return m.start_address(); }), 0x8100);
}

TEST(Monitor, RomStartAfterAWarmStartNamesNoProgram) {
    Bench b;
    ASSERT_EQ(b.wire.ask(write_memory(0x8000, {1}), 1), Bytes{0x83});
    ASSERT_EQ(b.wire.ask({0xFF, 0x87}, 2), (Bytes{0xFF, 0x87}));
    EXPECT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()), cat({0x86}, bytes(rom_banner)));
}

TEST(Monitor, WarmStartDuringEforthReturnsToTheMonitor) {
    Bench b;
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    // The eForth echoes the attention byte; the warm start is answered as in the monitor.
    b.wire.write(std::string("12"));
    EXPECT_EQ(b.wire.ask({0xFF, 0x87}, 4), (Bytes{'1', '2', 0xFF, 0x87}));
    EXPECT_EQ(b.board->mode(), board::Mode::monitor);
    EXPECT_EQ(b.wire.ask({0xFF}, 1), Bytes{0xFF});
    EXPECT_EQ(b.wire.ask(write_memory(0x8000, {9}), 1), Bytes{0x83});
}

TEST(Monitor, SurvivesTheFarEndClosingAndReopening) {
    Bench b;
    EXPECT_EQ(b.wire.ask({0xFF}, 1), Bytes{0xFF});
    b.wire.close();
    b.wire.open(b.board->path());
    EXPECT_EQ(b.wire.ask({0x87}, 1), Bytes{0x87});
    EXPECT_FALSE(b.board->finished());
}

TEST(Monitor, LogsEveryByteWithItsDirection) {
    Bench b;
    ASSERT_EQ(b.wire.ask({0x41, 0xFF}, 1), Bytes{0xFF});
    ASSERT_TRUE(b.board->wait_sent(1));
    const auto log = b.board->log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].direction, board::Direction::received);
    EXPECT_EQ(log[0].byte, 0x41);
    EXPECT_EQ(log[1].direction, board::Direction::received);
    EXPECT_EQ(log[2].direction, board::Direction::sent);
    EXPECT_EQ(log[2].byte, 0xFF);
    EXPECT_EQ(b.board->received(), (Bytes{0x41, 0xFF}));
}

// A command cut off in the middle is dropped after the command time-out: a hand-ticked
// clock on the Machine.
TEST(Monitor, CutOffCommandIsDroppedAfterTheTimeOut) {
    board::Options options;
    options.command_timeout_ms = 2000;
    board::Machine m(options);
    const auto t0 = board::Clock::time_point{} + std::chrono::hours(1);
    m.feed(0x83, t0);
    m.feed(0x80, t0 + std::chrono::milliseconds(10));
    ASSERT_TRUE(m.deadline().has_value());
    EXPECT_EQ(*m.deadline(), t0 + std::chrono::milliseconds(2010));
    // Within the time-out an FF is still part of the write.
    m.feed(0xFF, t0 + std::chrono::milliseconds(2000));
    EXPECT_TRUE(m.take_output().empty());
    // After it, the next FF is a command again.
    m.feed(0xFF, t0 + std::chrono::milliseconds(4001));
    EXPECT_EQ(m.take_output(), Bytes{0xFF});
    EXPECT_FALSE(m.deadline().has_value());
}

TEST(Monitor, NoTimeOutKeepsWaitingForTheRest) {
    board::Options options;
    options.command_timeout_ms = 0;
    board::Machine m(options);
    const auto t0 = board::Clock::time_point{};
    for (const auto b : {0x83, 0x80, 0x00, 0x00, 0x01}) m.feed(static_cast<std::uint8_t>(b), t0);
    EXPECT_FALSE(m.deadline().has_value());
    m.feed(0x42, t0 + std::chrono::hours(1));
    m.feed(0x80 + 0x01 + 0x42, t0 + std::chrono::hours(2));
    EXPECT_EQ(m.take_output(), Bytes{0x83});
    EXPECT_EQ(m.memory(0x8000, 1), Bytes{0x42});
}

}  // namespace
