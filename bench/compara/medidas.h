// The figures taken of one program: each function runs one row's measurement on a
// program already running in a tmux session, with the pty's master as the board.
// Every wait has a limit, so that a program that hangs costs seconds, not the run.
#ifndef COMPARA_MEDIDAS_H
#define COMPARA_MEDIDAS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pty.h"
#include "tmux.h"

namespace compara {

using kit::Pty;  // the cable, as the tests have it
using kit::Tmux;

struct Running {
    Tmux& tmux;
    std::string session;
    Pty& pty;
    pid_t pid = -1;
};

struct Spread {
    double median_ms = 0;
    double p90_ms = 0;
    int lost = 0;  // tries whose byte or marker never came
};
Spread spread(std::vector<double> samples_ms, int lost);

// Polls the pane (no pause between captures when poll_ms is 0) until text shows;
// the time it showed, or nothing after the limit.
std::optional<std::chrono::steady_clock::time_point> wait_for_text(Tmux& tmux,
                                                                   const std::string& session,
                                                                   const std::string& text,
                                                                   std::chrono::milliseconds limit,
                                                                   int poll_ms = 0);

struct Idle {
    double cpu_seconds = -1;  // utime + stime
    double scheduled_ms = 0;  // the same from the scheduler, finer
    double runs = 0;          // times a thread got a CPU
};
Idle idle(const Running& program, std::chrono::seconds span);

struct Throughput {
    bool shown = false;    // the last marker reached the screen
    bool cut = false;      // the program took less than planned within the limit
    double megabytes = 0;  // written on the master
    double cpu_seconds = 0;
    double server_cpu_seconds = 0;  // the tmux server's, that draws what it is sent
    double wall_seconds = 0;
};
enum class Payload { text_crlf, bytes_20_ff };
Throughput throughput(const Running& program, Payload payload);

// Text written on the master one byte at a time, at bytes_per_second, for span, as
// a slow line would bring it: the program's CPU (from the scheduler) and its context
// switches over that time.
struct Paced {
    double cpu_percent = -1;  // of one core
    double switches_per_second = 0;
};
Paced paced_text(const Running& program, double bytes_per_second, std::chrono::seconds span);

Spread key_to_line(const Running& program, int tries);
Spread line_to_screen(const Running& program, int tries);
Spread capture_floor(const Running& program, int tries);    // an unchanged screen
Spread send_keys_floor(const Running& program, int tries);  // a key no program reads

}  // namespace compara

#endif
