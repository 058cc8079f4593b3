#include "board_clock.h"

#include <algorithm>

namespace board {
namespace {

double seconds(BoardClock::ns t) {
    return std::chrono::duration<double>(t).count();
}

}  // namespace

BoardClock::BoardClock(std::uint32_t ticks, ns cpu, ns wall)
    : sampled_board_(ticks / crystal_hz),
      sampled_cpu_(cpu),
      sampled_wall_(wall),
      sampled_ticks_(ticks) {
    origin_ = wall - std::chrono::duration_cast<ns>(std::chrono::duration<double>(sampled_board_));
    if (cpu > ns{0} && ticks > 0) rate_ = sampled_board_ / seconds(cpu);
}

double BoardClock::board_seconds(ns cpu) const {
    // No slower than the board itself: a host that was slow may be fast again.
    return sampled_board_ + seconds(cpu - sampled_cpu_) * std::max(rate_, 1.0);
}

double BoardClock::wall_seconds(ns wall) const {
    return seconds(wall - origin_);
}

void BoardClock::sample(std::uint32_t ticks, ns cpu, ns wall) {
    // The count wraps every 388 s; answers come every two or so.
    const double board =
        sampled_board_ + static_cast<std::uint32_t>(ticks - sampled_ticks_) / crystal_hz;
    const double ran = board - sampled_board_;
    if (cpu > sampled_cpu_ && ran > 0) rate_ = ran / seconds(cpu - sampled_cpu_);
    // A board held in the interval is behind by the estimate's fault, and makes it good;
    // one never held had all the host gave it.
    const double lag = wall_seconds(wall) - board;
    if (held_ == ns{0}) {
        if (ran < 0.98 * seconds(wall - sampled_wall_)) behind_ = true;
        if (lag > seconds(max_lag))
            origin_ += std::chrono::duration_cast<ns>(std::chrono::duration<double>(lag) - max_lag);
    }
    sampled_board_ = board;
    sampled_cpu_ = cpu;
    sampled_wall_ = wall;
    sampled_ticks_ = ticks;
    held_ = ns{0};
}

BoardClock::ns BoardClock::hold(ns cpu, ns wall) {
    const double lead = board_seconds(cpu) - wall_seconds(wall);
    if (lead <= 0) return ns{0};
    const auto h = std::chrono::duration_cast<ns>(std::chrono::duration<double>(lead));
    held_ += h;
    return h;
}

bool BoardClock::fell_behind() {
    if (!behind_ || said_) return false;
    said_ = true;
    return true;
}

}  // namespace board
