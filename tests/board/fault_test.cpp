// The faults a board can inject, each over the pty.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "wire.h"

using namespace board_test;

namespace {

board::Options with(const board::Faults& f) {
    board::Options o;
    o.faults = f;
    return o;
}

TEST(Faults, SilentBoardAnswersNothingAndDoesNothing) {
    board::Faults f;
    f.silent = true;
    Bench b(with(f));
    b.wire.write(cat({0xFF, 0x87}, write_memory(0x8000, {1})));
    ASSERT_TRUE(b.board->wait_received(2 + 7));
    b.board->set_faults({});
    // The first byte back is the answer to this FF: nothing was sent before it.
    EXPECT_EQ(b.wire.ask({0xFF}, 1), Bytes{0xFF});
    EXPECT_EQ(b.board->memory(0x8000, 1), Bytes{0x00});
}

// A board that dies in the middle of a line: what it was given before is echoed, then
// nothing, not even the answer to the line's end or a warm start.
TEST(Faults, SilentAfterNBytesDiesThere) {
    Bench b;
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    board::Faults f;
    f.silent_after = 3;
    b.board->set_faults(f);
    b.wire.write(std::string("1 2 + .\r"));
    b.wire.write(Bytes{0x87});
    ASSERT_TRUE(b.board->wait_received(4 + 8 + 1));
    EXPECT_EQ(b.wire.read_text(3), "1 2");
    EXPECT_EQ(b.board->mode(), board::Mode::forth) << "the warm start was not taken";
    b.board->set_faults({});
    // The first byte back is the echo of this one: nothing was sent before it.
    EXPECT_EQ(b.wire.ask(bytes("9"), 1), bytes("9"));
}

TEST(Faults, WrongAnswerToAChosenCommandWhichStillTakesEffect) {
    struct Row {
        std::uint8_t cmd;
        Bytes sent;
        Bytes answer;
    };
    const Row rows[] = {
        {0xFF, {0xFF}, {0x55}},
        {0x87, {0x87}, {0x55}},
        {0x83, write_memory(0x8000, {7}), {0x55}},
        {0x82, read_memory(0x8000, 1), {0x55, 0x00, 0x00}},
        {0x86, execute(0x0100), cat({0x55}, bytes(rom_banner))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cmd);
        board::Faults f;
        f.wrong_answer_cmd = row.cmd;
        f.wrong_answer_byte = 0x55;
        Bench b(with(f));
        EXPECT_EQ(b.wire.ask(row.sent, row.answer.size()), row.answer);
        // Other commands are answered right.
        const Bytes other = row.cmd == 0xFF ? Bytes{0x87} : Bytes{0xFF};
        if (row.cmd != 0x86) {
            EXPECT_EQ(b.wire.ask(other, 1), other);
        }
    }
    board::Faults f;
    f.wrong_answer_cmd = 0x83;
    Bench b(with(f));
    ASSERT_EQ(b.wire.ask(write_memory(0x8000, {7}), 1), Bytes{0x00});
    EXPECT_EQ(b.board->memory(0x8000, 1), Bytes{7});
}

TEST(Faults, WrongWriteAnswerInOneBankOnly) {
    board::Faults f;
    f.wrong_answer_cmd = 0x83;
    f.wrong_answer_bank = 2;
    Bench b(with(f));
    for (unsigned k = 0; k < board::bank_count; ++k) {
        SCOPED_TRACE(k);
        const Bytes expected{static_cast<std::uint8_t>(k == 2 ? 0x00 : 0x83)};
        EXPECT_EQ(b.wire.ask(write_memory(board::bank_start(k), pattern(2048)), 1), expected);
    }
    // A write that ends just inside bank 2 touches it.
    EXPECT_EQ(b.wire.ask(write_memory(0x8FFF, {1, 2}), 1), Bytes{0x00});
    EXPECT_EQ(b.wire.ask(write_memory(0x8FFE, {1, 2}), 1), Bytes{0x83});
}

TEST(Faults, DropEchoOfEveryNthByte) {
    board::Faults f;
    f.drop_echo_every = 3;
    Bench b;
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    b.board->set_faults(f);
    // 1 2 [3] 4 5 [6] 7; the CR is not echoed and not counted.
    b.wire.write(std::string("1234567\r"));
    EXPECT_EQ(b.wire.read_text(5 + 5), "12457 ok\r\n");
}

TEST(Faults, DropEchoOfAChosenByte) {
    board::Faults f;
    f.drop_echo_of = 'X';
    Bench b(with(f));
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    b.wire.write(std::string("1X2X\r"));
    EXPECT_EQ(b.wire.read_text(2 + 8), "121X2X ?\r\n");
}

TEST(Faults, NoiseIsRandomBytesBetweenTheAnswersAndRepeatsWithItsSeed) {
    board::Faults f;
    f.noise_per_mille = 1000;  // a random byte before every byte sent
    f.noise_seed = 42;
    auto run = [&] {
        Bench b(with(f));
        const Bytes got = b.wire.ask({0xFF, 0x87}, 4);
        EXPECT_EQ(got.size(), 4u);
        if (got.size() == 4) {
            EXPECT_EQ(got[1], 0xFF);
            EXPECT_EQ(got[3], 0x87);
        }
        return got;
    };
    EXPECT_EQ(run(), run());
    f.noise_seed = 43;
    board::Machine a(with(f));
    f.noise_seed = 42;
    board::Machine c(with(f));
    for (int i = 0; i < 8; ++i) {
        a.feed(0xFF, {});
        c.feed(0xFF, {});
    }
    EXPECT_NE(a.take_output(), c.take_output());
}

TEST(Faults, NoiseNowAndThenWhileIdle) {
    board::Faults f;
    f.noise_period_ms = 1;
    Bench b(with(f));
    // Nothing is sent to the board; it sends random bytes all the same.
    EXPECT_EQ(b.wire.read(8).size(), 8u);
    EXPECT_TRUE(b.board->received().empty());
}

TEST(Faults, CorruptBankChangesOneByteOfTheReadWithAMatchingSum) {
    board::Faults f;
    f.corrupt_bank = 4;
    f.corrupt_offset = 0x10;
    Bench b(with(f));
    for (unsigned k = 3; k <= 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(b.wire.ask(write_memory(board::bank_start(k), pattern(2048)), 1), Bytes{0x83});
        Bytes expected = pattern(2048);
        if (k == 4) expected[0x10] = static_cast<std::uint8_t>(~expected[0x10]);
        EXPECT_EQ(b.wire.ask(read_memory(board::bank_start(k), 2048), 2050), block(expected));
    }
    EXPECT_EQ(b.board->memory(board::bank_start(4), 2048), pattern(2048));  // stored right
    // A read that misses the changed byte is right.
    EXPECT_EQ(b.wire.ask(read_memory(board::bank_start(4), 0x10), 0x12), block(pattern(0x10)));
}

TEST(Faults, DropReadBytesCutsTheEndOfTheAnswer) {
    board::Faults f;
    f.drop_read_bytes = 2;
    f.drop_read_bank = 0;
    Bench b(with(f));
    ASSERT_EQ(b.wire.ask(write_memory(0x8000, {1, 2, 3, 4}), 1), Bytes{0x83});
    // Sum byte and the last data byte are missing: the FF's answer comes next.
    EXPECT_EQ(b.wire.ask(cat(read_memory(0x8000, 4), {0xFF}), 5), (Bytes{0x82, 1, 2, 3, 0xFF}));
    // Other banks are read whole.
    ASSERT_EQ(b.wire.ask(write_memory(0x8800, {5}), 1), Bytes{0x83});
    EXPECT_EQ(b.wire.ask(read_memory(0x8800, 1), 3), block({5}));
}

TEST(Faults, UploadWithAWrongSum) {
    board::Faults f;
    f.upload_wrong_sum = true;
    Bench b(with(f));
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    b.board->poke(0x8000, {0x10, 0x20});
    b.wire.write(std::string("32768 2 UPLOAD\r"));
    EXPECT_EQ(b.wire.read(14 + 7 + 5),
              cat(bytes("32768 2 UPLOAD"),
                  cat({0x1B, 0x01, 0x00, 0x02, 0x10, 0x20, 0x31}, bytes(" ok\r\n"))));
}

// The numbers of a flood of `seconds` at 960 bytes a second, and the line after them.
std::string flood_text(unsigned seconds) {
    const unsigned numbers = seconds * 960 / 7;
    std::string text;
    char number[16];
    for (unsigned k = 0; k < numbers; ++k) {
        std::snprintf(number, sizeof number, "%06u ", k);
        text += number;
    }
    return text + "\r\nflood: " + std::to_string(numbers) + " numbers, " +
           std::to_string(numbers * 7) + " bytes\r\n";
}

Bytes upload_of_one(std::uint8_t data) {
    return cat(bytes("32768 1 UPLOAD"),
               cat({0x1B, 0x01, 0x00, 0x01, data, data}, bytes(" ok\r\n")));
}

TEST(Faults, FloodAfterUploadNumbersWithoutLineEndsThenCountsThem) {
    board::Faults f;
    f.flood_after_upload_s = 2;
    Bench b(with(f));
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    b.board->poke(0x8000, {0x42});
    b.wire.write(std::string("32768 1 UPLOAD\r"));
    const Bytes expected = cat(upload_of_one(0x42), bytes(flood_text(2)));
    EXPECT_EQ(b.wire.read(expected.size()), expected);
    // The next upload floods again; other lines do not.
    b.wire.write(std::string("1 .\r"));
    EXPECT_EQ(b.wire.read_text(3 + 2 + 5), "1 .1  ok\r\n");
}

TEST(Faults, ALineWithoutFlowControlLosesWhatTheFarEndHasNoRoomFor) {
    board::Options o;
    o.drop_when_full = true;
    o.faults.flood_after_upload_s = 100;  // 96000 bytes, more than a pty holds
    Bench b(o);
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    b.board->poke(0x8000, {0x42});
    // The board counts a write once it is done: the banner read here may not be counted
    // yet.
    const std::size_t before = 1 + rom_banner.size();
    ASSERT_TRUE(b.board->wait_sent(before));
    b.wire.write(std::string("32768 1 UPLOAD\r"));
    const Bytes whole = cat(upload_of_one(0x42), bytes(flood_text(100)));
    // Not read meanwhile: what the pty had no room for is gone, not waiting.
    ASSERT_TRUE(b.board->wait_until([&](const board::Machine& m) {
        return m.sent_count() - before + m.lost_count() == whole.size();
    }));
    const auto [sent, lost] = b.board->inspect([&](const board::Machine& m) {
        return std::make_pair(m.sent_count() - before, m.lost_count());
    });
    EXPECT_GT(lost, 0u);
    EXPECT_EQ(b.wire.read(sent),
              Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(sent)));
}

}  // namespace
