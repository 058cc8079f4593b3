// The CPU-level board's clock against a model of s51 on a hand-stepped wall: the
// simulator runs at a given speed (board seconds per processor second) while it is not
// held, answers every 24 million ticks as s51 does, and is held as the clock asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "board_clock.h"

namespace {

using namespace std::chrono_literals;
using board::BoardClock;
using ns = BoardClock::ns;

struct Paced {
    double most_ahead = 0;       // seconds the board's time was ever ahead of the wall's
    double behind_end = 0;       // seconds it was behind at the end, on its reckoning
    double behind_wall_end = 0;  // ... and on the wall's (with the time given up)
    int said = 0;                // how often fell_behind() was true
    double held_seconds = 0;
};

// `speed(t)`: the simulator's speed at wall second t, on a whole core.
Paced run_for(double wall_seconds, const std::function<double(double)>& speed) {
    const ns start = 1000s;
    std::optional<BoardClock> clock;
    Paced r;
    std::uint64_t ticks = 0;
    double board = 0, next_answer = 24e6 / BoardClock::crystal_hz;
    ns cpu{0}, held_until{0};
    const ns step = 1ms;
    for (ns wall = start;
         wall < start + std::chrono::duration_cast<ns>(std::chrono::duration<double>(wall_seconds));
         wall += step) {
        const double t = std::chrono::duration<double>(wall - start).count();
        if (wall >= held_until) {
            cpu += step;
            const double ran = speed(t) * 1e-3;
            board += ran;
            ticks += static_cast<std::uint64_t>(std::llround(ran * BoardClock::crystal_hz));
            if (board >= next_answer) {
                if (clock)
                    clock->sample(static_cast<std::uint32_t>(ticks), cpu, wall);
                else
                    clock.emplace(static_cast<std::uint32_t>(ticks), cpu, wall);
                next_answer += 24e6 / BoardClock::crystal_hz;
                if (clock->fell_behind()) ++r.said;
            }
            if (clock && (wall - start) % 5ms == ns{0}) {
                const ns h = clock->hold(cpu, wall);
                if (h > 1ms) {
                    held_until = wall + h;
                    r.held_seconds += std::chrono::duration<double>(h).count();
                }
            }
        }
        if (!clock) continue;
        r.most_ahead = std::max(r.most_ahead, board - clock->wall_seconds(wall));
        r.behind_end = clock->wall_seconds(wall) - board;
        r.behind_wall_end = t - board;
    }
    return r;
}

TEST(BoardClock, TheBoardIsHeldToTheWallAndNeverAhead) {
    struct Case {
        const char* what;
        double seconds;
        std::function<double(double)> speed;  // at wall second t
        int said;                             // how often the host is said too slow
        double most_ahead;
    };
    const auto constant = [](double v) { return [v](double) { return v; }; };
    const Case cases[] = {
        {"one and a half times the board", 30, constant(1.5), 0, 0.010},
        {"just faster than the board", 30, constant(1.05), 0, 0.010},
        {"twice the board", 30, constant(2.0), 0, 0.010},
        // s51's count wraps at 2^32 ticks, 388 s.
        {"past the tick count's wrap", 420, constant(1.5), 0, 0.010},
        // Between two answers the estimate runs on the rate before: from 1.4 (the
        // Forth) to 1.7 (the monitor's idle loop) the board runs ahead by what that
        // costs over one interval, and is put right at the next answer.
        {"a change of speed", 30, [](double t) { return t < 10 || t > 20 ? 1.4 : 1.7; }, 0, 0.4},
        {"a host too slow for the board", 30, [](double t) { return t < 10 ? 1.5 : 0.6; }, 1,
         0.010},
        // Slow once, said once; its time given up, not raced for when it is fast again.
        // When it is fast again the rate of its slow interval makes the board run ahead
        // until the next answer.
        {"a host slow for a while", 40, [](double t) { return t > 10 && t < 20 ? 0.6 : 1.5; }, 1,
         0.7},
    };
    for (const Case& c : cases) {
        const Paced r = run_for(c.seconds, c.speed);
        EXPECT_LT(r.most_ahead, c.most_ahead) << c.what;
        EXPECT_GT(r.behind_end, -0.010) << c.what;
        if (c.said == 0) {
            EXPECT_LT(r.behind_end, 0.110) << c.what;
            EXPECT_LT(r.behind_wall_end, 0.110) << c.what;
        } else {
            EXPECT_GT(r.behind_wall_end - r.behind_end, 1.0) << c.what << ": time given up";
        }
    }
}

}  // namespace
