// orbita-board --cpu --run as a CI job runs it: the command in a process group of its
// own, which a signal for the board or the simulator's end ends whole; and the
// README's CI line as a new user copies it, from what make install put in place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#include "placa_cpu.h"
#include "tmux_session.h"
#include "wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

class S51Run : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        folder_ =
            e2e::fresh_folder(std::string("cpu_run_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        if (hijo_ > 0) ::kill(hijo_, SIGKILL);
        if (board_ > 0) {
            ::kill(board_, SIGKILL);
            waitpid(board_, nullptr, 0);
        }
    }
    std::string contents(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The board running a shell that starts a child of its own and waits for it (their
    // outputs away from the test's); the child's pid once the shell has written it (0
    // after a safety limit).
    pid_t start() {
        const pid_t test = getpid();
        board_ = fork();
        if (board_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != test || chdir(folder_.c_str()) != 0) _exit(127);
            const std::string board = e2e::binary("orbita-board").string();
            execl(board.c_str(), board.c_str(), "--cpu", "--run", "--", "sh", "-c",
                  "exec >/dev/null 2>&1; sleep 300 & echo $! > hijo.tmp && mv hijo.tmp hijo; wait",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        kit::FileWatch watch(folder_.string(), IN_MOVED_TO);
        watch.wait_until([&] { return fs::exists(folder_ / "hijo"); }, 60s);
        const std::string pid = contents("hijo");
        hijo_ = pid.empty() ? 0 : std::stoi(pid);
        return hijo_;
    }
    // The board's status (-1 after a safety limit).
    int board_status() {
        int status = 0;
        if (!kit::wait_gone(board_, 30s) || waitpid(board_, &status, 0) != board_) return -1;
        board_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The process is gone (or a zombie nobody has reaped yet), within a safety limit.
    static bool gone(pid_t pid) { return kit::wait_gone(pid, 10s); }
    // The simulator the board started: its child named s51.
    pid_t simulator() {
        std::ifstream children("/proc/" + std::to_string(board_) + "/task/" +
                               std::to_string(board_) + "/children");
        for (pid_t pid; children >> pid;) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "s51") return pid;
        }
        return 0;
    }
    fs::path folder_;
    pid_t board_ = -1;
    pid_t hijo_ = 0;  // the shell's child, killed at the end whatever happened
};

TEST_F(S51Run, ASignalForTheBoardEndsTheCommandsWholeGroup) {
    const pid_t hijo = start();
    ASSERT_GT(hijo, 0);
    ::kill(board_, SIGTERM);
    EXPECT_EQ(board_status(), 128 + SIGTERM);
    EXPECT_TRUE(gone(hijo)) << "what the command started outlived the board";
}

TEST_F(S51Run, TheSimulatorsEndEndsTheCommandsWholeGroup) {
    const pid_t hijo = start();
    ASSERT_GT(hijo, 0);
    const pid_t s51 = simulator();
    ASSERT_GT(s51, 0);
    ::kill(s51, SIGKILL);
    EXPECT_EQ(board_status(), 1);
    EXPECT_TRUE(gone(hijo)) << "what the command started outlived the simulator";
}

// The indented lines of the README that follow `after` (its first block after it).
std::vector<std::string> block_after(const std::string& readme, const std::string& after) {
    std::istringstream in(readme.substr(readme.find(after) + after.size()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("    ")) {
            lines.push_back(line.substr(4));
        } else if (!lines.empty()) {
            break;
        }
    }
    return lines;
}

// make install's own step into a DESTDIR, then the README's file and line, run as
// written from the installed programs: the status and the words it documents.
TEST_F(S51Run, TheReadmesCiLineWorksFromWhatMakeInstallPutInPlace) {
    const fs::path root = folder_ / "raiz";
    const std::string install = "DESTDIR=" + e2e::quote(root.string()) + " cmake --install " +
                                e2e::quote(ORBITA_BINARY_DIR) +
                                " --prefix /usr/local >/dev/null 2>&1; echo $?";
    ASSERT_EQ(std::stoi(e2e::run(install)), 0);
    for (const char* file : {"bin/orbita", "bin/orbita-board", "share/orbita/firmware/rom.ihx",
                             "share/orbita/firmware/eforth.bin"})
        EXPECT_TRUE(fs::exists(root / "usr/local" / file)) << file;

    std::ifstream in(fs::path(ORBITA_SOURCE_DIR) / "README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), {});
    const auto line = block_after(readme, "### A Forth project's CI with no board");
    const auto pruebas = block_after(readme, "With `pruebas.f`");
    const auto said = block_after(readme, "the run says on\nstandard error, with status 1:");
    ASSERT_EQ(line.size(), 1u);
    ASSERT_FALSE(pruebas.empty());
    ASSERT_FALSE(said.empty());
    std::ofstream file(folder_ / "pruebas.f");
    for (const auto& text : pruebas) file << text << "\n";
    file.close();

    const std::string command = "cd " + e2e::quote(folder_.string()) +
                                " && PATH=" + e2e::quote((root / "usr/local/bin").string()) +
                                ":$PATH " + line[0] + " >salida 2>errores; echo $?";
    EXPECT_EQ(std::stoi(e2e::run(command)), 1) << contents("errores");
    for (const auto& words : said) EXPECT_THAT(contents("errores"), HasSubstr(words));
}

}  // namespace
