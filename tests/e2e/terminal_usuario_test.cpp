// The user's own terminal around orbita: what scrolled off stays in its history,
// a window of 80 x 24 is enough, job control stops and continues the program.
// The built orbita in tmux, on a pty the test plays as the board.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "linea.h"
#include "folder.h"
#include "tmux_session.h"
#include "texts.h"

using namespace std::chrono_literals;

namespace {

using e2e::kActionMenuHelp;
using e2e::kPortMenuHelp;
using e2e::kTerminal;
using e2e::rtrim;

const char* const kTitulo = " PC Terminal ORBITA eFORTH";

std::vector<std::string> rows_of(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) rows.push_back(rtrim(line));
    return rows;
}

// The state letter of /proc/PID/stat: R, S, T (stopped), ...
char state_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
}

class UserTerminal : public e2e::InFolder {
  protected:
    // orbita in a pane of columns x rows, in its terminal (the ">Terminal" action).
    std::unique_ptr<e2e::Session> terminal(int columns = 80, int rows = 25) {
        auto s = start_com1(linea_.device(), "", "", columns, rows);
        s->keys("Enter");
        EXPECT_TRUE(s->wait_for(kActionMenuHelp)) << s->screen();
        s->literal("t");
        EXPECT_TRUE(s->wait_for(kTerminal)) << s->screen();
        return s;
    }
    e2e::Linea linea_;
};

// 100 lines of the board, four screens, at a pace the screen keeps up with (a
// screen's worth in about 0.1 s, five times slower than what leaves rows out of the
// history): those that scrolled off are in the pane's history, whole and in order,
// right after the terminal's heading; the last ones on the screen, the cursor's row
// in view. In a window of 25 rows, of 24, and taller.
class History : public UserTerminal, public ::testing::WithParamInterface<int> {};

TEST_P(History, WhatScrolledOffIsInTheTerminalsHistoryWholeAndInOrder) {
    const int rows = GetParam();
    constexpr int kLineas = 100;
    auto s = terminal(80, rows);
    std::string board;
    for (int i = 1; i <= kLineas; ++i) {
        board +=
            "linea " + std::to_string(i) + " de la placa: " + std::string(i % 10, '*') + "\r\n";
    }
    linea_.write_paced(board, 8000);
    const std::string ultima = "linea " + std::to_string(kLineas) + " de la placa:";
    ASSERT_TRUE(s->wait_for(ultima)) << s->screen();

    const std::vector<std::string> all = rows_of(s->history());
    const auto heading = std::find(all.begin(), all.end(), kTerminal);
    ASSERT_NE(heading, all.end()) << s->history();
    ASSERT_GE(all.end() - heading, kLineas + 2) << s->history();
    EXPECT_EQ(*(heading + 1), "");
    for (int i = 1; i <= kLineas; ++i) {
        EXPECT_EQ(*(heading + 1 + i), rtrim("linea " + std::to_string(i) +
                                            " de la placa: " + std::string(i % 10, '*')));
    }
    // the last line on the row above the cursor's, the PC's bottom row in view
    const std::vector<std::string> screen = rows_of(s->screen());
    const size_t last = rows == 24 ? 22 : 23;
    ASSERT_GT(screen.size(), last + 1);
    EXPECT_EQ(screen[last], ultima);
    EXPECT_EQ(screen[last + 1], "") << "the cursor's row";
    s->keys("C-s");
    ASSERT_TRUE(ends(*s));
    EXPECT_EQ(s->exit_status(), 0);
    EXPECT_EQ(linea_.read_until_quiet(100ms).back(), 0x13);
}

INSTANTIATE_TEST_SUITE_P(UserTerminal, History, ::testing::Values(25, 24, 30),
                         [](const auto& info) { return std::to_string(info.param) + "Rows"; });

// A window of 80 x 24: the menus with their title and help, then the terminal with
// its last rows; a key still reaches the board.
TEST_F(UserTerminal, EightyByTwentyFourShowsTheRowsThatMatter) {
    auto s = std::make_unique<e2e::Session>("ORBITA_COM1=" + e2e::quote(linea_.device()) + " " +
                                                e2e::quote(e2e::binary("orbita").string()),
                                            folder_, 80, 24);
    ASSERT_TRUE(s->wait_for(kPortMenuHelp)) << s->screen();
    EXPECT_TRUE(s->row(0).starts_with(kTitulo)) << s->screen();
    EXPECT_EQ(s->screen().find("demasiado"), std::string::npos);
    s->keys("Enter");
    ASSERT_TRUE(s->wait_for(kActionMenuHelp)) << s->screen();
    EXPECT_TRUE(s->row(0).starts_with(kTitulo)) << s->screen();
    s->literal("t");
    ASSERT_TRUE(s->wait_for(kTerminal)) << s->screen();
    std::string board;
    for (int i = 1; i <= 30; ++i) board += "fila " + std::to_string(i) + "\r\n";
    board += "ok> ";
    linea_.write(board);
    ASSERT_TRUE(s->wait_for("ok>")) << s->screen();
    const std::vector<std::string> screen = rows_of(s->screen());
    ASSERT_EQ(screen.size(), 24u);
    EXPECT_EQ(screen[0], "fila 8");
    EXPECT_EQ(screen[22], "fila 30");
    EXPECT_EQ(screen[23], "ok>");
    s->literal("k");
    EXPECT_EQ(linea_.read(1), std::vector<uint8_t>{'k'});
    s->keys("C-s");
    ASSERT_TRUE(ends(*s));
    EXPECT_EQ(s->exit_status(), 0);
}

// SIGTSTP: the terminal as before the program, the program stopped. SIGCONT: raw
// again (a key goes to the board without Enter, unechoed) and the screen drawn whole
// over what was written on it meanwhile.
TEST_F(UserTerminal, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
    auto s = terminal();
    linea_.write("antes de parar\r\n");
    ASSERT_TRUE(s->wait_for("antes de parar"));
    const std::string before = s->screen();
    const pid_t pid = s->command_pid();
    ASSERT_GT(pid, 0);

    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return state_of(pid) == 'T'; }));
    EXPECT_EQ(e2e::run("stty -a -F " + s->tty()), s->settings_before());
    EXPECT_TRUE(s->cursor_shown());
    std::ofstream(s->tty()) << "\r\n\r\nbasura escrita en la parada\r\n" << std::flush;
    ASSERT_TRUE(s->wait_for("basura"));

    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_TRUE(s->wait_until([&](const std::string& screen) { return screen == before; }))
        << s->screen();
    s->literal("z");
    EXPECT_EQ(linea_.read(1), std::vector<uint8_t>{'z'});
    EXPECT_EQ(s->screen(), before) << "no local echo";
    EXPECT_NE(e2e::run("stty -a -F " + s->tty()).find("-icanon"), std::string::npos);

    s->keys("C-s");
    ASSERT_TRUE(ends(*s));
    EXPECT_EQ(s->exit_status(), 0);
    ASSERT_TRUE(s->wait_for(e2e::Session::kAfterward));
    EXPECT_EQ(s->settings_after(), s->settings_before());
}

}  // namespace
