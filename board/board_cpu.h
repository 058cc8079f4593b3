// orbita-board --cpu: the board as its real firmware on a simulated CPU. The simulator
// s51 runs the ROM built in firmware/ (the monitor and the Forth) with the UART on a
// pty of its own; the board copies the bytes between that pty and the line that the
// program opens, so the program meets firmware, not a model of it.
//
// The board keeps the real board's time: s51 runs as fast as its host lets it and is
// held (SIGSTOP, SIGCONT) while its time is ahead of the wall's (board_clock.h, from
// its tick count asked on its console, board_console.h). --free-running leaves it as
// fast as the host lets it, for what waits on the board's own clock (the tests).
//
// Unheld, the simulator takes one core (it never sleeps); it takes about 12 MB. It is
// watched: when it ends by itself the board says so on standard error and ends too,
// which closes the line; on every way out the board ends it with SIGTERM, and the
// kernel does (SIGKILL, which ends a held one too) if the board itself is killed.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "board_clock.h"
#include "board_console.h"
#include "board_line.h"
#include "board_options.h"

namespace board {

struct CpuOptions {
    std::string firmware;           // folder of rom.ihx and orbita535.cmd
    std::string simulator = "s51";  // found on PATH
    bool paced = true;              // --free-running: false
    bool console = false;           // --simulator-console: a pty for s51's commands
};

// The command line of orbita-board --cpu: --cpu and --firmware DIR are taken out, the
// rest is parsed as the line's options; an option of the protocol-level board (its
// faults, its monitor's time-out) is an error here.
struct CpuArgs {
    CpuOptions cpu;
    ParsedOptions line;
};
bool cpu_requested(const std::vector<std::string>& args);
CpuArgs parse_cpu_options(const std::vector<std::string>& args);
std::string cpu_usage_text();

class CpuBoard {
  public:
    // Opens the line (a new pty, or options.device), starts the simulator and waits
    // until its monitor answers. Throws std::runtime_error with what went wrong (no
    // firmware, no simulator, no answer).
    CpuBoard(const Options& options, const CpuOptions& cpu);
    ~CpuBoard();  // stop()
    CpuBoard(const CpuBoard&) = delete;
    CpuBoard& operator=(const CpuBoard&) = delete;

    const std::string& path() const { return path_; }
    // The pty of s51's console with --simulator-console (empty without): a line
    // written there is s51's command; its answer comes back ending in a NUL.
    const std::string& console_path() const { return user_console_.slave_path; }
    pid_t simulator() const { return pid_; }

    // Bridges the line until a signal of `ending` arrives (blocked by the caller):
    // returns an empty text then, and signal_taken() says which; or until `watched`
    // (a pidfd, -1 for none) is readable: an empty text too; or until the simulator
    // ends by itself: returns what to say about it.
    std::string run(const sigset_t& ending, int watched = -1);
    int signal_taken() const { return signal_; }
    void stop();  // SIGTERM to the simulator and waits for it; idempotent

  private:
    using Clock = std::chrono::steady_clock;
    void start_simulator(const CpuOptions& cpu);
    void wait_for_monitor();
    void wait_for_clock();
    std::string simulator_ended();
    // s51's console: what is queued written, what it answered taken.
    void console_write();
    void console_read();
    void user_console_read();
    // Holds or lets go the simulator; the time at which to look again.
    Clock::time_point pace(Clock::time_point now);
    void hold(bool held);
    BoardClock::ns cpu_time() const;

    Options options_;
    Fd line_;
    Fd line_hold_;  // our own descriptor on the line's slave: re-opens are no hang-up
    std::string path_;
    Pty simulator_line_;
    Fd simulator_output_;  // what s51 prints: kept for the message when it dies
    Fd process_;           // a pidfd: readable once the simulator has ended
    pid_t pid_ = -1;
    std::string output_tail_;
    int signal_ = 0;

    bool paced_ = true;
    Pty console_;            // s51's command console (-c), when paced or asked for
    Pty user_console_;       // --simulator-console: relayed to console_
    std::string user_line_;  // what was typed there since the last line end
    SimulatorConsole questions_;
    std::optional<BoardClock> clock_;
    clockid_t cpu_clock_{};  // the simulator's processor time
    bool held_ = false;
    Clock::time_point held_until_{};
};

// orbita-board --cpu ... [--run [--] COMMAND ...]: with --run the command runs with
// ORBITA_COM1 naming the board's line, and its status is the board's (128 + n when a
// signal ended it); the simulator is ended on every way out.
int cpu_main(const std::vector<std::string>& args);

}  // namespace board
