// The user's terminal as the console's display: the renderer, the pace of its frames.
#include "pc/console/terminal_display.h"

#include <pc/fault.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "pc/console/renderer.h"
#include "pc/core/machine.h"
#include "pc/video/cp437.h"
#include "pc/video/text_screen.h"

namespace pc::console::terminal_display {
namespace {

constexpr auto kFlushEvery = std::chrono::milliseconds(20);
// At rest, frames go out a few at once (a screen drawn in steps) and then one each
// kFrameGap: text that comes a byte at a time (a board at 9600 baud) is drawn a few
// bytes a frame, not one write a byte.
constexpr auto kFrameGap = std::chrono::milliseconds(4);
constexpr auto kFrameBurst = 2 * kFrameGap;  // three frames at once

struct Terminal {
    bool running = false;
    void (*before_draw)() = nullptr;
    Renderer renderer{""};
    video::TextScreen* screen = nullptr;    // what is drawn, while running
    std::chrono::nanoseconds last_flush{};  // on the coarse clock
    // Frames at rest go out from this time less kFrameBurst; each frame moves it on.
    std::chrono::steady_clock::time_point frames_from{};
};
Terminal terminal;

// The renderer's bytes, and then what the end is to undo of them.
void write_frame(const std::string& bytes) {
    host::user_terminal::write(bytes, terminal.renderer.restore());
}

void query_size() {
    if (const auto size = host::user_terminal::size())
        terminal.renderer.resize(size->first, size->second);
}

// After a stop: the whole screen, as the terminal may show anything by now.
void resumed() {
    terminal.renderer.invalidate();
    query_size();
    flush();
}

// Before job control's stop: the terminal as the program leaves it at its end.
void suspending() {
    flush();
    write_frame(terminal.renderer.finish());
}

void resized() {
    query_size();
    flush();
}

void stop_at_exit() {
    stop();
}

// Read at every byte the program writes: the coarse clock costs a memory read where
// the precise one reads the time stamp counter, and a tick of it is far below 20 ms.
std::chrono::nanoseconds coarse_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

void start(Hooks hooks, video::TextScreen& screen, const std::string& program) {
    if (terminal.running) return;
    terminal.before_draw = hooks.before_draw;
    terminal.renderer = Renderer{program, [](int columns, int rows) {
                                     Report report;
                                     report.kind = PC_TERMINAL_SMALL;
                                     report.columns = columns;
                                     report.rows = rows;
                                     return program_words(report);
                                 }};
    terminal.screen = &screen;
    host::user_terminal::start(
        {std::move(static_cast<host::user_terminal::Input&>(hooks)), suspending, resumed, resized},
        terminal.renderer.restore());
    static const bool registered = (std::atexit(stop_at_exit), true);
    (void)registered;
    terminal.running = true;
    query_size();
    flush();  // clears the terminal and draws the screen at its top-left
}

// A quit signal ends the program as a failure of the PC does: the program is told.
void poll() {
    if (const int signal_number = host::user_terminal::poll()) [[unlikely]] {
        Report report;
        report.kind = PC_SIGNAL;
        report.status = 128 + signal_number;
        report.signal = signal_number;
        fatal(report);
    }
}

void stop() {
    if (!terminal.running) return;
    terminal.renderer.set_status("", false);  // the PC's own rows, as the program left them
    terminal.renderer.set_progress("");
    flush();
    write_frame(terminal.renderer.finish());
    terminal.running = false;
    host::user_terminal::stop();
}

void flush() {
    if (!terminal.running) return;
    if (terminal.before_draw) terminal.before_draw();
    terminal.last_flush = coarse_now();
    const auto now = std::chrono::steady_clock::now();
    terminal.frames_from = std::max(terminal.frames_from, now) + kFrameGap;
    const std::string bytes = terminal.renderer.frame(*terminal.screen);
    if (!bytes.empty()) write_frame(bytes);
}

std::chrono::steady_clock::time_point rest() {
    constexpr auto none = std::chrono::steady_clock::time_point::max();
    if (!terminal.running || !terminal.renderer.pending(*terminal.screen)) return none;
    const auto allowed = terminal.frames_from - kFrameBurst;
    if (std::chrono::steady_clock::now() >= allowed) {
        flush();
        return none;
    }
    // Drawn at a rest once allowed; a gap later at the latest, when the text stops (a
    // deadline at the time allowed would wake the sleep just before the next byte).
    return allowed + kFrameGap;
}

void flush_if_due() {
    if (!terminal.running) return;
    if (coarse_now() - terminal.last_flush >= kFlushEvery) flush();
}

void bell() {
    terminal.renderer.bell();
}

void notice(const std::string& text) {
    terminal.renderer.set_status(video::cp437::from_utf8(text), true);
    flush();
}

void status(const std::string& text) {
    terminal.renderer.set_progress(text);
    flush();
}

}  // namespace pc::console::terminal_display
