// The console in a real terminal: the probe program runs inside tmux at 80 x 25;
// the pane shows what the user would see. Glyphs, colours and keys as the PC had
// them, the terminal's settings back after every way out, the small-terminal
// message and the redraw on resize, standard input that is not a terminal.
//
// Waiting here is for another process (tmux, the probe) to get somewhere: for the
// pane's output (tmux's notices) or the probe's status file (inotify), with a
// generous deadline; nothing is timed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tmux.h"
#include "wait.h"

namespace {

namespace fs = std::filesystem;

const std::string kProbe = std::string(ORBITA_BINARY_DIR) + "/tests/pc_console_probe";

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One tmux server of our own, one 80 x 25 session running the probe between two
// readings of the terminal's settings; the server's client follows its output.
class ConsoleTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        static int count = 0;
        const std::string socket =
            "orbita-pc-" + std::to_string(getpid()) + "-" + std::to_string(++count);
        dir_ = fs::temp_directory_path() / socket;
        fs::create_directories(dir_);
        tmux_ = std::make_unique<kit::Tmux>(socket, true);
    }
    void TearDown() override {
        tmux_.reset();  // the server killed, its socket removed
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    // prelude: shell commands run in the pane before the probe.
    void start(const std::string& probe_arguments, int columns = 80, int rows = 25,
               const std::string& prelude = "") {
        const std::string d = dir_.string();
        const std::string script = (prelude.empty() ? "" : prelude + "; ") + "stty -g > " + d +
                                   "/before; " + kProbe + " " + probe_arguments + "; echo $? > " +
                                   d + "/rc.tmp; stty -g > " + d + "/after; mv " + d + "/rc.tmp " +
                                   d + "/rc; sleep 60";
        tmux_->spawn("probe", script, columns, rows);
        tmux_->follow("probe");
    }

    // Until the condition holds, looked at again whenever the pane has written
    // something (a safety net of 20 s).
    bool eventually(const std::function<bool()>& condition) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            tmux_->wait_for_output(deadline);
        }
    }
    std::string pane(const std::string& options = "") const {
        return tmux_->capture("probe", options);
    }
    bool pane_shows(const std::string& text) const {
        return pane().find(text) != std::string::npos;
    }
    std::string cursor() const {
        return tmux_->value("display -p -t probe '#{cursor_x},#{cursor_y}'");
    }
    void keys(const std::string& names) const { tmux_->command("send-keys -t probe " + names); }
    void resize(int columns, int rows) const {
        tmux_->command("resize-window -t probe -x " + std::to_string(columns) + " -y " +
                       std::to_string(rows));
    }
    std::string title() const { return tmux_->value("display -p -t probe '#{pane_title}'"); }

    // The probe's exit status once it ended (its status file moved into place); -1
    // if it did not.
    int status() const {
        kit::FileWatch moved(dir_.string(), IN_MOVED_TO);
        if (!moved.wait_until([&] { return fs::exists(dir_ / "rc"); }, std::chrono::seconds(20)))
            return -1;
        return std::stoi(read_file(dir_ / "rc"));
    }
    void expect_settings_restored() const {
        const std::string before = read_file(dir_ / "before");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(read_file(dir_ / "after"), before);
    }

    fs::path dir_;
    std::unique_ptr<kit::Tmux> tmux_;
};

TEST_F(ConsoleTerminalTest, BoxLinesAccentsAndColoursShowAsOnThePc) {
    start("draw");
    ASSERT_TRUE(eventually([&] { return pane_shows("LISTO"); })) << pane();
    const std::vector<std::string> shown = lines(pane());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "╔═══╗");
    EXPECT_EQ(shown[1], "║Configuración: año Ñ ↑↓");
    EXPECT_EQ(shown[2], "LISTO");
    const std::vector<std::string> coloured = lines(pane("-e"));
    ASSERT_GE(coloured.size(), 2u);
    // yellow (PC 14) on blue (PC 1); red (PC 4) on grey (PC 7); grey on black
    EXPECT_EQ(coloured[0].rfind("\x1b[93m\x1b[44m╔═══╗", 0), 0u) << coloured[0];
    EXPECT_EQ(coloured[1].rfind("\x1b[31m\x1b[47m║\x1b[37m\x1b[40mConfiguración", 0), 0u)
        << coloured[1];
    EXPECT_TRUE(eventually([&] { return cursor() == "0,3"; })) << cursor();  // after "LISTO\n"

    keys("q");
    EXPECT_EQ(status(), 0);
    expect_settings_restored();
}

TEST_F(ConsoleTerminalTest, KeysReachTheProgramAsPcKeyCodes) {
    start("draw");
    ASSERT_TRUE(eventually([&] { return pane_shows("LISTO"); })) << pane();
    keys("Up Down Left Right PPage NPage Home End IC DC F1 F10 F11 F12");
    keys("ñ á Ñ C-s C-c C-q BSpace Enter Tab Escape");
    keys("q");
    EXPECT_EQ(status(), 0);
    // the codes as the probe printed them, whatever rows they wrapped over
    std::stringstream shown(pane("-S -"));
    std::string codes;
    for (std::string word; shown >> word;) {
        if (word == "LISTO")
            codes.clear();
        else
            codes += word + " ";
    }
    EXPECT_EQ(codes,
              "0 72 0 80 0 75 0 77 0 73 0 81 0 71 0 79 0 82 0 83 0 59 0 68 0 133 0 134 "
              "164 160 165 19 3 17 8 13 9 27 113 ");
}

TEST_F(ConsoleTerminalTest, TheLineInputEchoesOnTheScreen) {
    start("line");
    ASSERT_TRUE(eventually([&] { return pane_shows("Nombre:"); })) << pane();
    keys("-l 'a\xc3\xb1ox'");
    keys("BSpace Up Enter");
    ASSERT_TRUE(eventually([&] { return pane_shows("FIN"); })) << pane();
    EXPECT_EQ(status(), 0);
    const std::vector<std::string> history = lines(pane("-S -"));
    ASSERT_GE(history.size(), 5u);
    EXPECT_EQ(history[3], "Nombre: a\xc3\xb1o");
    EXPECT_EQ(history[4], "[a\xc3\xb1o");
    EXPECT_EQ(history[5], "]FIN");
}

TEST_F(ConsoleTerminalTest, ExitMinusOneLeavesTheScreenAndRestoresTheTerminal) {
    start("exit");
    ASSERT_TRUE(eventually([&] { return pane_shows("LISTO"); })) << pane();
    keys("q");
    EXPECT_EQ(status(), 255);
    expect_settings_restored();
    // what the program showed stays; the cursor is on the line below the 25 rows
    const std::vector<std::string> history = lines(pane("-S -"));
    ASSERT_GE(history.size(), 25u);
    EXPECT_EQ(history[0], "╔═══╗");
    EXPECT_EQ(history[2], "LISTO");
    EXPECT_TRUE(eventually([&] { return cursor() == "0,24"; })) << cursor();
}

TEST_F(ConsoleTerminalTest, EveryEndingSignalRestoresTheTerminal) {
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(signal_number);
        TearDown();
        SetUp();
        const fs::path pid_file = dir_ / "pid";
        start("wait " + pid_file.string());
        ASSERT_TRUE(eventually([&] { return pane_shows("LISTO"); })) << pane();
        ASSERT_TRUE(fs::exists(pid_file));
        kill(std::stoi(read_file(pid_file)), signal_number);
        EXPECT_EQ(status(), 128 + signal_number);
        expect_settings_restored();
    }
}

// A program that does not come to a PC operation after a quit signal is ended by a
// second one, by that signal (the two may be taken in either order), the terminal
// put back on the way.
TEST_F(ConsoleTerminalTest, ASecondQuitSignalEndsAProgramStuckAfterTheFirst) {
    const fs::path pid_file = dir_ / "pid";
    kit::FileWatch written(dir_.string(), IN_CLOSE_WRITE);
    start("stuck " + pid_file.string());
    ASSERT_TRUE(
        written.wait_until([&] { return !read_file(pid_file).empty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(pane_shows("LISTO")) << pane();
    const pid_t pid = std::stoi(read_file(pid_file));
    kill(pid, SIGTERM);
    kill(pid, SIGHUP);
    const int ended = status();
    EXPECT_TRUE(ended == 128 + SIGTERM || ended == 128 + SIGHUP) << ended;
    expect_settings_restored();
}

// The terminal's title stack holds a title of the shell's; the probe sets none, so
// the fault's restore must pop nothing.
TEST_F(ConsoleTerminalTest, AFaultPutsTheTerminalBackPoppingNoTitleItNeverPushed) {
    const fs::path pid_file = dir_ / "pid";
    start("wait " + pid_file.string(), 80, 25,
          "printf '\\033]2;primero\\007\\033[22;0t\\033]2;antes\\007'");
    ASSERT_TRUE(eventually([&] { return pane_shows("LISTO"); })) << pane();
    kill(std::stoi(read_file(pid_file)), SIGSEGV);
    EXPECT_EQ(status(), 128 + SIGSEGV);
    expect_settings_restored();
    EXPECT_EQ(title(), "antes");
}

TEST_F(ConsoleTerminalTest, ASmallTerminalIsToldTheSizeAndTheScreenComesBackWhenResized) {
    start("draw", 60, 20);
    ASSERT_TRUE(eventually([&] { return pane_shows("60 x 20"); })) << pane();
    EXPECT_TRUE(pane_shows("80 x 24"));
    EXPECT_TRUE(pane_shows("peque\xc3\xb1o"));
    resize(70, 25);
    ASSERT_TRUE(eventually([&] { return pane_shows("70 x 25"); })) << pane();
    resize(80, 25);
    ASSERT_TRUE(eventually([&] { return pane_shows("LISTO"); })) << pane();
    const std::vector<std::string> shown = lines(pane());
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "╔═══╗");
    EXPECT_EQ(shown[1], "║Configuración: año Ñ ↑↓");
    keys("q");
    EXPECT_EQ(status(), 0);
}

TEST_F(ConsoleTerminalTest, StandardInputThatIsNotATerminalIsNoFailure) {
    start("flood 300 < /dev/null");
    EXPECT_EQ(status(), 0);
    expect_settings_restored();
}

}  // namespace
