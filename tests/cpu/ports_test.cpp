// The board's hardware from its Forth, on the CPU-level board: what a Forth program
// writes to port 1 is read from the simulator's own SFR (its console, relayed by
// orbita-board --simulator-console) while the program runs; MS counts timer 0; and the
// paced board's clock keeps to the wall's.
#include <gtest/gtest.h>

#include <bitset>
#include <fstream>
#include <set>

#include "placa_cpu.h"
#include "tmux_session.h"

using namespace std::chrono_literals;

namespace {

const std::string kNul(1, '\0');
const std::string kGreeting = "ORBITA 535 eFORTH 1.0 en ROM\r\n ok\r\n";

class S51Ports : public ::testing::Test {
  protected:
    void start(cpu::Arranque arranque) {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        placa_ = std::make_unique<cpu::PlacaCpu>(
            e2e::fresh_folder(std::string("cpu_") + info->test_suite_name() + "_" + info->name()),
            arranque);
        line_ = std::make_unique<cpu::Cable>(placa_->device());
        console_ = std::make_unique<cpu::Cable>(placa_->console());
        line_->write(std::vector<uint8_t>{0x86, 0x01, 0x00, 0x01});
        ASSERT_EQ(line_->read_text(1 + kGreeting.size()), "\x86" + kGreeting);
    }
    // A line and the board's answer after its echo.
    std::string say(const std::string& line) {
        line_->write(line + "\r");
        const auto got = line_->read_to("\r\n");
        const std::string text(got.begin(), got.end());
        return text.rfind(line, 0) == 0 ? text.substr(line.size()) : text;
    }
    // What the simulator answers to an expression: its value, or -1.
    long long ask(const std::string& expression) {
        console_->write("expression " + expression + "\n");
        const auto got = console_->read_to(kNul);
        const std::string text(got.begin(), got.end());
        const auto echo = text.find(expression + "\n");
        if (echo == std::string::npos) return -1;
        return std::stoll(text.substr(echo + expression.size() + 1), nullptr, 0);
    }
    std::unique_ptr<cpu::PlacaCpu> placa_;
    std::unique_ptr<cpu::Cable> line_, console_;
};

TEST_F(S51Ports, WhatTheForthWritesToPortOneIsTheSimulatorsSfr) {
    start({.paced = false, .console = true});
    ASSERT_EQ(say(": ESPERA BEGIN KEY? UNTIL KEY DROP ;"), " ok\r\n");
    // Each line is left running in ESPERA while the simulator is asked for P1, then a
    // key ends it.
    const struct {
        std::string line;
        int p1;
    } writes[] = {
        {"255 P1 SFR!", 0xFF},
        {"$5A P1 SFR!", 0x5A},
        {"P1 0 + SETB P1 7 + SETB", 0xDB},
        {"P1 1 + CLRB P1 3 + CLRB", 0xD1},
        {"$1234 P1 SFR!", 0x34},  // the low byte
    };
    for (const auto& w : writes) {
        line_->write(w.line + " ESPERA\r");
        line_->read(w.line.size() + 7);
        EXPECT_EQ(ask("sfr[0x90]"), w.p1) << w.line;
        line_->write("x");
        EXPECT_EQ(line_->read_text(5), " ok\r\n") << w.line;
    }
    const struct {
        std::string line, answer;
    } reads[] = {
        {"P1 SFR@ .", "52  ok\r\n"},
        {"P1 2 + BIT@ . P1 3 + BIT@ .", "-1 0  ok\r\n"},
        {"P0 P1 P2 P3 .S", "128 144 160 176  ok\r\n"},
        // Below 80 is the internal RAM, the Forth's own; above FF nothing.
        {"DROP DROP DROP DROP 5 SFR@", " SFR@ not an SFR\r\n"},
        {"256 SFR@", " SFR@ not an SFR\r\n"},
        {"1 127 SFR!", " SFR! not an SFR\r\n"},
        {"127 SETB", " SETB not an SFR\r\n"},
        {"$100 CLRB", " CLRB not an SFR\r\n"},
        {"0 BIT@", " BIT@ not an SFR\r\n"},
        {"SFR@", " SFR@ underflow\r\n"},
        {"DEPTH .", "0  ok\r\n"},
    };
    for (const auto& r : reads) EXPECT_EQ(say(r.line), r.answer) << r.line;

    // MS counts timer 0's machine cycles, 921.6 a millisecond: 1000 MS is 921600 of
    // them, 0x0E1000, so timer 0's high byte (TH0, 8C) moves on by 0x10 and the 256s
    // that the words around it take (a count of 931 cycles a millisecond, 1 % long,
    // would move it by 0x34).
    ASSERT_EQ(say(": CUENTA $8C SFR@ 1000 MS $8C SFR@ SWAP - 255 AND . ;"), " ok\r\n");
    const std::string counted = say("CUENTA");
    const int steps = std::stoi(counted);
    EXPECT_GE(steps, 0x10) << counted;
    EXPECT_LE(steps, 0x10 + 8) << counted;

    // The light of demo/luces.f runs along port 1: every look at P1 finds one line low.
    std::ifstream demo(std::string(ORBITA_SOURCE_DIR) + "/demo/luces.f");
    for (std::string l; std::getline(demo, l);) {
        if (l.empty() || l[0] == '\\') continue;
        line_->write(l + "\r");
        line_->read_to(" ok\r\n");
    }
    line_->write("LUCES\r");
    std::set<long long> seen;
    for (int i = 0; i < 3; ++i) {
        const long long p1 = ask("sfr[0x90]");
        EXPECT_EQ(std::bitset<8>(static_cast<unsigned long long>(~p1 & 0xFF)).count(), 1u)
            << std::hex << p1;
        seen.insert(p1);
    }
    EXPECT_GT(seen.size(), 1u) << "the light moves";
    line_->write("x");
    line_->read_to(" ok\r\n");
    EXPECT_EQ(ask("sfr[0x90]"), 0xFF) << "all lights off when it stops";
}

TEST_F(S51Ports, ThePacedBoardsClockKeepsToTheWall) {
    // The board's time (s51's own tick count, 11,059,200 a second) against the wall's
    // over about six seconds: never ahead; free, this simulator runs well ahead of it
    // on any machine that is not too slow for the board.
    start({.paced = true, .console = true});
    line_->write(std::string(": TICTAC BEGIN 10 MS KEY? UNTIL KEY DROP ; TICTAC\r"));
    const auto ticks_at = [&](std::chrono::steady_clock::time_point& when) {
        const long long t = ask("sim_ticks");
        when = std::chrono::steady_clock::now();
        return static_cast<uint32_t>(t);
    };
    std::chrono::steady_clock::time_point first, last;
    const uint32_t from = ticks_at(first);
    uint32_t to = from;
    while (std::chrono::steady_clock::now() - first < 6s) to = ticks_at(last);
    const double board = static_cast<uint32_t>(to - from) / 11059200.0;
    const double wall = std::chrono::duration<double>(last - first).count();
    // An answer is read a few milliseconds after s51 gave it; the estimate between
    // answers may run a few percent ahead, and is put right at each.
    EXPECT_LT(board, wall * 1.03 + 0.05) << "board " << board << " s, wall " << wall << " s";
    if (placa_->said().find("cannot run the simulator") == std::string::npos) {
        EXPECT_GT(board, wall * 0.8) << "board " << board << " s, wall " << wall << " s";
    }
    line_->write("x");
}

}  // namespace
