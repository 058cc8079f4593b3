// The CPU-level board's clock held to the wall's: s51 runs as fast as its host lets
// it, and orbita-board holds it (SIGSTOP) whenever the board's time would be ahead of
// the wall, so that a second of the board's is never shorter than a real one.
//
// s51 counts its crystal's ticks (sim_ticks, 32 bits, 11,059,200 a second) and answers
// its console only between runs of about a million instructions (1.5 to 2.2 s of the
// board's time). Between two answers the board's time is estimated from the
// simulator's processor time at the rate of the interval before; each answer puts the
// estimate right again: a board held too long by an estimate that ran high runs free
// until it is on the wall's time again. A board never held in an interval had all the
// host gave it: if that left it behind by more than `max_lag`, the time is given up,
// not raced for, and if it brought it less of its time than of the wall's the host
// could not keep up: fell_behind() is true once, the first time.
//
// Plain arithmetic on the times it is given: no clock of its own, one thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace board {

class BoardClock {
  public:
    using ns = std::chrono::nanoseconds;
    static constexpr double crystal_hz = 11059200.0;
    static constexpr ns max_lag = std::chrono::milliseconds(100);

    // From the simulator's first answer on: what it ran before it (its start) is the
    // board's time up to that wall time, and gives the first rate.
    BoardClock(std::uint32_t ticks, ns cpu, ns wall);

    // An answer of the simulator: its tick count, read at that processor time and wall
    // time.
    void sample(std::uint32_t ticks, ns cpu, ns wall);
    // How long to hold the simulator from `wall` on (zero: let it run).
    ns hold(ns cpu, ns wall);
    // True the first time the host is seen not to keep up, false ever after.
    bool fell_behind();

    // The board's time, estimated, and the wall's on the board's reckoning.
    double board_seconds(ns cpu) const;
    double wall_seconds(ns wall) const;

  private:
    ns origin_{0};  // the wall time of the board's time zero (moves when time is given up)
    double sampled_board_ = 0;  // seconds, at the last answer
    ns sampled_cpu_{0};
    ns sampled_wall_{0};
    std::uint32_t sampled_ticks_ = 0;
    double rate_ = 1;  // board seconds per processor second
    ns held_{0};       // held since the last answer
    bool behind_ = false, said_ = false;
};

}  // namespace board
