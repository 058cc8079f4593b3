// orbita-board --cpu: the board as its real firmware on a simulated CPU. The simulator
// s51 runs the ROM built in firmware/ (the monitor and the Forth) with the UART on a
// pty of its own; the board copies the bytes between that pty and the line that the
// program opens, so the program meets firmware, not a model of it.
//
// The simulator takes one core while it runs (it never sleeps) and about 12 MB. It is
// watched: when it ends by itself the board says so on standard error and ends too,
// which closes the line; on every way out the board ends it with SIGTERM, and the
// kernel does if the board itself is killed.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "board_line.h"
#include "board_options.h"

namespace board {

struct CpuOptions {
    std::string firmware;           // folder of rom.ihx and orbita535.cmd
    std::string simulator = "s51";  // found on PATH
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
    pid_t simulator() const { return pid_; }

    // Bridges the line until a signal of `ending` arrives (blocked by the caller):
    // returns an empty text then, and signal_taken() says which; or until `watched`
    // (a pidfd, -1 for none) is readable: an empty text too; or until the simulator
    // ends by itself: returns what to say about it.
    std::string run(const sigset_t& ending, int watched = -1);
    int signal_taken() const { return signal_; }
    void stop();  // SIGTERM to the simulator and waits for it; idempotent

  private:
    void start_simulator(const CpuOptions& cpu);
    void wait_for_monitor();
    std::string simulator_ended();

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
};

// orbita-board --cpu ... [--run [--] COMMAND ...]: with --run the command runs with
// ORBITA_COM1 naming the board's line, and its status is the board's (128 + n when a
// signal ended it); the simulator is ended on every way out.
int cpu_main(const std::vector<std::string>& args);

}  // namespace board
