// The line: pacing, the far end going away, a given descriptor, the options and the
// orbita-board executable itself.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "wire.h"

using namespace board_test;
using namespace std::chrono_literals;

extern char** environ;

namespace {

TEST(Pacer, HoldsBytesOneByteTimeApartAndRestartsWhenIdle) {
    board::Pacer p(board::bytes_per_second_9600);
    ASSERT_TRUE(p.active());
    const auto bt = p.byte_time();
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(bt).count(), 1041);
    const auto t0 = board::Clock::time_point{} + 1h;
    // A burst ready at once goes out one byte time apart.
    EXPECT_EQ(p.slot(t0), t0);
    EXPECT_EQ(p.slot(t0), t0 + bt);
    EXPECT_EQ(p.slot(t0 + bt / 2), t0 + 2 * bt);
    // After the line was idle, the next byte goes at once.
    EXPECT_EQ(p.slot(t0 + 10s), t0 + 10s);
    EXPECT_EQ(p.slot(t0 + 10s), t0 + 10s + bt);
    // 960 bytes take one second.
    board::Pacer q(board::bytes_per_second_9600);
    board::Clock::time_point last{};
    for (int i = 0; i < 961; ++i) last = q.slot(t0);
    EXPECT_NEAR(std::chrono::duration<double>(last - t0).count(), 1.0, 0.001);
}

TEST(Pacer, UnpacedLineSendsAtOnce) {
    board::Pacer p(0);
    EXPECT_FALSE(p.active());
    const auto t0 = board::Clock::time_point{} + 1h;
    EXPECT_EQ(p.slot(t0), t0);
    EXPECT_EQ(p.slot(t0), t0);
}

TEST(Line, HeldTo9600TheBoardStillAnswersByteForByte) {
    board::Options o;
    o.bytes_per_second = board::bytes_per_second_9600;
    Bench b(o);
    EXPECT_EQ(b.wire.ask(write_memory(0x8000, pattern(64)), 1), Bytes{0x83});
    EXPECT_EQ(b.wire.ask(read_memory(0x8000, 64), 66), block(pattern(64)));
    ASSERT_TRUE(b.board->wait_sent(67));  // the last byte may be read before it is logged
    const auto log = b.board->log();
    // What it sent went out no faster than the rate: the block's first byte has its
    // slot no sooner than the command's last byte arrived, and its last byte is sent
    // 65 byte times after that slot or later (a property of the schedule, not a timing
    // measurement: the time of a write is never before its slot, however late the
    // thread gets to it).
    std::vector<board::Clock::time_point> sent;
    board::Clock::time_point last_received{};
    for (const auto& e : log) {
        if (e.direction == board::Direction::sent) sent.push_back(e.at);
        if (e.direction == board::Direction::received) last_received = e.at;
    }
    ASSERT_EQ(sent.size(), 67u);
    EXPECT_GE(sent.back() - last_received, 65 * board::Pacer(960).byte_time());
}

TEST(Line, ExitOnCloseEndsWhenTheFarEndCloses) {
    board::Options o;
    o.exit_on_close = true;
    o.close_grace_ms = 100;
    Bench b(o);
    // Before the far end said anything, a close is no end (someone may be probing).
    b.wire.close();
    b.wire.open(b.board->path());
    EXPECT_EQ(b.wire.ask({0xFF}, 1), Bytes{0xFF});
    EXPECT_FALSE(b.board->finished());
    b.wire.close();
    EXPECT_TRUE(b.board->wait_finished(20s));
}

TEST(Line, ExitOnCloseToleratesAQuickReopen) {
    board::Options o;
    o.exit_on_close = true;
    o.close_grace_ms = 3000;
    Bench b(o);
    EXPECT_EQ(b.wire.ask({0xFF}, 1), Bytes{0xFF});
    b.wire.close();
    b.wire.open(b.board->path());
    EXPECT_EQ(b.wire.ask({0x87}, 1), Bytes{0x87});
    EXPECT_FALSE(b.board->finished());
}

TEST(Line, BoardOnAGivenDescriptor) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto b = board::Board::start_on_fd(pair[0]);
    EXPECT_TRUE(b->path().empty());
    const Bytes cmd = {0xFF, 0x87};
    ASSERT_EQ(::write(pair[1], cmd.data(), cmd.size()), 2);
    ASSERT_TRUE(b->wait_sent(2));
    std::uint8_t got[2] = {};
    ASSERT_EQ(::read(pair[1], got, 2), 2);
    EXPECT_EQ(Bytes(got, got + 2), cmd);
    ::close(pair[1]);  // a closed peer must not kill the process with SIGPIPE
    b->send({0x41});
    b->stop();
    EXPECT_TRUE(b->finished());
}

TEST(Options, ParsesEveryFlag) {
    const auto p = board::parse_options({"--device",
                                         "/dev/null",
                                         "--hold-9600",
                                         "--exit-on-close",
                                         "--close-grace=50",
                                         "--command-timeout",
                                         "0",
                                         "--silent",
                                         "--silent-after",
                                         "40",
                                         "--wrong-answer",
                                         "0x83:0x55",
                                         "--wrong-answer-bank",
                                         "4",
                                         "--drop-echo-every",
                                         "7",
                                         "--drop-echo-of",
                                         "0x20",
                                         "--noise",
                                         "5",
                                         "--noise-period",
                                         "250",
                                         "--seed",
                                         "99",
                                         "--corrupt-bank",
                                         "4:0x10",
                                         "--drop-read",
                                         "3",
                                         "--drop-read-bank",
                                         "15",
                                         "--upload-wrong-sum",
                                         "--trace"});
    ASSERT_EQ(p.error, "");
    const auto& o = p.options;
    const auto& f = o.faults;
    EXPECT_EQ(o.device, "/dev/null");
    EXPECT_EQ(o.bytes_per_second, 960u);
    EXPECT_TRUE(o.exit_on_close);
    EXPECT_EQ(o.close_grace_ms, 50u);
    EXPECT_EQ(o.command_timeout_ms, 0u);
    EXPECT_TRUE(o.trace);
    EXPECT_TRUE(f.silent);
    EXPECT_EQ(f.silent_after, 40u);
    EXPECT_EQ(f.wrong_answer_cmd, 0x83);
    EXPECT_EQ(f.wrong_answer_byte, 0x55);
    EXPECT_EQ(f.wrong_answer_bank, 4);
    EXPECT_EQ(f.drop_echo_every, 7u);
    EXPECT_EQ(f.drop_echo_of, 0x20);
    EXPECT_EQ(f.noise_per_mille, 5u);
    EXPECT_EQ(f.noise_period_ms, 250u);
    EXPECT_EQ(f.noise_seed, 99u);
    EXPECT_EQ(f.corrupt_bank, 4);
    EXPECT_EQ(f.corrupt_offset, 0x10);
    EXPECT_EQ(f.drop_read_bytes, 3u);
    EXPECT_EQ(f.drop_read_bank, 15);
    EXPECT_TRUE(f.upload_wrong_sum);
    EXPECT_FALSE(p.help);
    EXPECT_EQ(board::parse_options({"--rate", "120"}).options.bytes_per_second, 120u);
    EXPECT_TRUE(board::parse_options({"-h"}).help);
}

TEST(Options, RejectsBadArguments) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"},
             {"--rate"},
             {"--rate", "-1"},
             {"--rate", "9x"},
             {"--wrong-answer", "0x41"},  // no monitor command
             {"--wrong-answer", "0x83:256"},
             {"--corrupt-bank", "16"},
             {"--corrupt-bank", "1:0x800"},
             {"--drop-echo-of", "300"},
             {"--silent=1"},
             {"--device", ""},
         }) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_NE(board::parse_options(args).error, "");
    }
}

TEST(Options, HelpNamesTheRequestWordsAndTheFaults) {
    const std::string help = board::usage_text();
    for (const char* s : {"INCLUDE", "UPLOAD", "BYE", "--hold-9600", "--silent", "--corrupt-bank",
                          "--drop-read", "--noise", "--wrong-answer", "--drop-echo-every"})
        EXPECT_NE(help.find(s), std::string::npos) << s;
}

// The executable: the slave's path on the first line, then a board, then a clean exit
// on SIGTERM.
TEST(Executable, PrintsThePathServesAndEndsOnSigterm) {
    const std::string exe = std::string(ORBITA_BINARY_DIR) + "/orbita-board";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "orbita-board not built";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // A failed assertion must not leave the board running.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{pid};
    ::close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::string path(line);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(path.back(), '\n');
    path.pop_back();
    {
        Wire wire(path);
        EXPECT_EQ(wire.ask({0xFF, 0x87}, 2), (Bytes{0xFF, 0x87}));
    }
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    reaper.pid = 0;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::fclose(f);
}

}  // namespace

namespace {

// On a line held to 9600 a warm start stops a long upload: what had not gone out by the
// time the 87 arrived is never sent, and the 87 comes next.
TEST(Line, WarmStartCutsOffWhatWasStillToBeSent) {
    board::Options o;
    o.bytes_per_second = board::bytes_per_second_9600;
    Bench b(o);
    ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()).size(), 1 + rom_banner.size());
    const std::string command = "32768 20000 UPLOAD\r";  // about 21 s of data
    b.wire.write(command);
    ASSERT_EQ(b.wire.read(command.size() - 1 + 4),
              cat(bytes("32768 20000 UPLOAD"), {0x1B, 0x01, 0x4E, 0x20}));
    b.wire.write(Bytes{0x87});
    std::size_t data = 0;
    for (;;) {
        const Bytes one = b.wire.read(1);
        ASSERT_EQ(one.size(), 1u);
        if (one[0] == 0x87) break;
        EXPECT_EQ(one[0], 0x00);  // the RAM's zeros
        ++data;
    }
    EXPECT_LT(data, 20000u);
    EXPECT_EQ(b.wire.ask({0xFF}, 1), Bytes{0xFF});
    EXPECT_EQ(b.board->mode(), board::Mode::monitor);
}

}  // namespace
