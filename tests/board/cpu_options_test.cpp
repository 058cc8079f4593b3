// orbita-board --cpu's command line: the line's options pass, the protocol-level
// board's own are refused by name, --firmware takes a folder.
#include <gtest/gtest.h>

#include "board_cpu.h"

namespace {

// Each row is parsed on its own; the message is compared first, and the parsed values count only
// for a row that expects no error.
TEST(CpuOptions, TheLinesOptionsPassAndTheProtocolBoardsAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string firmware;  // empty: the default, beside orbita-board
        // 0 where the row gives neither --rate nor --hold-9600.
        unsigned bytes_per_second;
        std::string error;
    };
    // The rows mix both spellings of a value, "--rate 100" and "--rate=50", and put --cpu after
    // another option too, so neither form nor order may matter.
    const Case cases[] = {
        {{"--cpu"}, "", 0, ""},
        {{"--cpu", "--firmware", "dir", "--hold-9600"}, "dir", 960, ""},
        {{"--firmware=dir", "--cpu", "--rate", "100"}, "dir", 100, ""},
        {{"--cpu", "--rate=50", "--trace"}, "", 50, ""},
        {{"--cpu", "--firmware"}, "", 0, "--firmware needs a value"},
        {{"--cpu", "--silent"},
         "",
         0,
         "--silent is an option of the protocol-level board, not of --cpu"},
        {{"--cpu", "--noise=3"},
         "",
         0,
         "--noise is an option of the protocol-level board, not of --cpu"},
        {{"--cpu", "--bogus"}, "", 0, "unknown option --bogus"},
        {{"--cpu", "--rate"}, "", 0, "--rate needs a value"},
    };
    for (const Case& c : cases) {
        const auto parsed = board::parse_cpu_options(c.args);
        const std::string seen = ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.line.error, c.error) << seen;
        if (!c.error.empty()) continue;
        EXPECT_TRUE(board::cpu_requested(c.args)) << seen;
        // The default folder depends on where the program lies, so only its ending can be
        // compared.
        if (c.firmware.empty())
            EXPECT_TRUE(parsed.cpu.firmware.ends_with("/firmware")) << parsed.cpu.firmware;
        else
            EXPECT_EQ(parsed.cpu.firmware, c.firmware) << seen;
        EXPECT_EQ(parsed.line.options.bytes_per_second, c.bytes_per_second) << seen;
    }
    // --hold-9600 goes with --cpu but does not ask for it by itself.
    EXPECT_FALSE(board::cpu_requested({"--hold-9600"}));
}

TEST(CpuOptions, TheBoardIsPacedUnlessFreeRunningAndItsConsoleOnlyWhenAsked) {
    const auto plain = board::parse_cpu_options({"--cpu"});
    EXPECT_TRUE(plain.cpu.paced);
    EXPECT_FALSE(plain.cpu.console);
    // Three options in one line, to show that none undoes another.
    const auto both =
        board::parse_cpu_options({"--cpu", "--free-running", "--hold-9600", "--simulator-console"});
    EXPECT_EQ(both.line.error, "");
    EXPECT_FALSE(both.cpu.paced);
    EXPECT_TRUE(both.cpu.console);
    // 9600 baud at ten bits a byte, start and stop bits included, is 960 bytes a second.
    EXPECT_EQ(both.line.options.bytes_per_second, 960u);
}

}  // namespace
