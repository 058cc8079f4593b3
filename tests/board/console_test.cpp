// s51's console shared by the board and a user: one command at a time, each answer
// told by the echo of its command, what came unasked the user's.
#include <gtest/gtest.h>

#include "board_console.h"

namespace {

using board::SimulatorConsole;
using Owner = SimulatorConsole::Owner;

std::string nul(const std::string& text) {
    return text + std::string(1, '\0');
}

TEST(SimulatorConsole, OneCommandAtATimeEachAnswerToItsOwner) {
    SimulatorConsole c;
    c.ask("expression sim_ticks", Owner::board);
    c.ask("expression sfr[0x90]", Owner::user);
    EXPECT_TRUE(c.asking(Owner::board));
    EXPECT_EQ(c.to_send(), "expression sim_ticks\n");
    EXPECT_EQ(c.to_send(), "") << "the first is not answered yet";

    // What s51 said as it started comes before; an answer may come in pieces, with
    // s51's terminal settings before the echo.
    auto got = c.feed(nul("uCsim 0.6.4 ...\n").data(), 17);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].owner, Owner::user);
    EXPECT_EQ(got[0].command, "");
    const std::string answer = nul("\x1b[?9lexpression sim_ticks\n-24\n");
    got = c.feed(answer.data(), 10);
    EXPECT_TRUE(got.empty());
    got = c.feed(answer.data() + 10, answer.size() - 10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].owner, Owner::board);
    EXPECT_EQ(board::expression_value(got[0]), -24);
    EXPECT_FALSE(c.asking(Owner::board));

    EXPECT_EQ(c.to_send(), "expression sfr[0x90]\n");
    const std::string two = nul("expression sfr[0x90]\n90\n") + nul("\nStop at 0x0056\n");
    got = c.feed(two.data(), two.size());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].owner, Owner::user);
    EXPECT_EQ(got[0].command, "expression sfr[0x90]");
    EXPECT_EQ(board::expression_value(got[0]), 90);
    EXPECT_EQ(got[1].command, "") << "unasked";
    EXPECT_EQ(board::expression_value(got[1]), std::nullopt);
    EXPECT_EQ(c.to_send(), "");
}

TEST(SimulatorConsole, AnExpressionsValueIsTheLineAfterItsEcho) {
    const struct {
        std::string text;
        std::optional<long long> value;
    } cases[] = {
        {nul("expression x\n47999448\n"), 47999448},
        {nul("expression x\r\n-1\r\n"), -1},
        {nul("expression x\nUnknown variable\n"), std::nullopt},
        {nul("expression x\n12abc\n"), std::nullopt},
        {nul("no echo\n5\n"), std::nullopt},
    };
    for (const auto& c : cases) {
        const SimulatorConsole::Answer a{Owner::board, "expression x", c.text};
        EXPECT_EQ(board::expression_value(a), c.value) << c.text;
    }
}

}  // namespace
