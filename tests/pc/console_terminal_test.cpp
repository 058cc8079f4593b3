// The console in a real terminal: the probe program runs inside tmux at 80 x 25;
// the pane shows what the user would see. Glyphs, colours and keys as the PC had
// them, the terminal's settings back after every way out, the small-terminal
// message and the redraw on resize, standard input that is not a terminal.
//
// Waiting here is for another process (tmux, the probe) to get somewhere, with a
// generous deadline; nothing is timed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One tmux server of our own, one 80 x 25 session running the probe between two
// readings of the terminal's settings.
class ConsoleTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        static int count = 0;
        socket_ = "orbita-pc-" + std::to_string(getpid()) + "-" + std::to_string(++count);
        dir_ = fs::temp_directory_path() / socket_;
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (socket_.empty()) return;
        // The server leaves its socket behind.
        std::string socket_path = run(tmux("display -p '#{socket_path}'") + " 2>/dev/null");
        while (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
        run(tmux("kill-server") + " 2>/dev/null");
        if (!socket_path.empty()) unlink(socket_path.c_str());
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string tmux(const std::string& arguments) const {
        return "tmux -L " + socket_ + " -f /dev/null " + arguments;
    }

    // prelude: shell commands run in the pane before the probe.
    void start(const std::string& probe_arguments, int columns = 80, int rows = 25,
               const std::string& prelude = "") {
        const std::string d = dir_.string();
        const std::string script = (prelude.empty() ? "" : prelude + "; ") + "stty -g > " + d +
                                   "/before; " + kProbe + " " + probe_arguments + "; echo $? > " +
                                   d + "/rc.tmp; stty -g > " + d + "/after; mv " + d + "/rc.tmp " +
                                   d + "/rc; sleep 60";
        run(tmux("new-session -d -s probe -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " " + quoted(script)));
    }

    std::string pane(const std::string& options = "") const {
        return run(tmux("capture-pane -p " + options + " -t probe"));
    }
    bool pane_shows(const std::string& text) const {
        return pane().find(text) != std::string::npos;
    }
    std::string cursor() const {
        std::string at = run(tmux("display -p -t probe '#{cursor_x},#{cursor_y}'"));
        if (!at.empty() && at.back() == '\n') at.pop_back();
        return at;
    }
    void keys(const std::string& names) const { run(tmux("send-keys -t probe " + names)); }
    std::string title() const {
        std::string text = run(tmux("display -p -t probe '#{pane_title}'"));
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    // The probe's exit status once it ended; -1 if it did not.
    int status() const {
        if (!eventually([&] { return fs::exists(dir_ / "rc"); })) return -1;
        return std::stoi(read_file(dir_ / "rc"));
    }
    void expect_settings_restored() const {
        const std::string before = read_file(dir_ / "before");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(read_file(dir_ / "after"), before);
    }

    std::string socket_;
    fs::path dir_;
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
    run(tmux("resize-window -t probe -x 70 -y 25"));
    ASSERT_TRUE(eventually([&] { return pane_shows("70 x 25"); })) << pane();
    run(tmux("resize-window -t probe -x 80 -y 25"));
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
