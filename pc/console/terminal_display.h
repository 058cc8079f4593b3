// The user's terminal as the console's display: the renderer's frames of the text
// screen written there (pc/host/user_terminal.h), paced, with the status row and the
// window title.
//
// Principles of operation: program thread only. start() takes the user's terminal
// (raw mode, keys, signals), clears it and draws the screen at its top-left; a
// resize, a stop and a continue of job control draw again as they ask. stop() (also
// at exit) draws what is left, puts colours, cursor and title back, leaves the cursor
// below the PC's rows and gives the terminal back; calling it twice is harmless.
#ifndef PC_CONSOLE_TERMINAL_DISPLAY_H
#define PC_CONSOLE_TERMINAL_DISPLAY_H

#include <chrono>
#include <string>

#include "pc/host/user_terminal.h"

namespace pc::video {
struct TextScreen;
}

namespace pc::console::terminal_display {

// What the machine hands the terminal: what the keys need (the host's Input), and
// what runs before every draw (the screen brought up to date; may be empty).
struct Hooks : host::user_terminal::Input {
    void (*before_draw)() = nullptr;
};

// The screen drawn (the machine's, kept while the terminal runs) and the program's
// name for the renderer's messages.
void start(Hooks hooks, video::TextScreen& screen, const std::string& program);
// Program thread, from a poll of the machine: what the signals asked (the end of the
// program, a stop, a redraw).
void poll();
void stop();
void flush();         // draw what changed, now
void flush_if_due();  // the same when ~20 ms passed since the last flush
// The processor is about to sleep: flush() what changed, as long as the frames keep
// to one each 4 ms (three may go at once). Else the time by which rest() is to run
// again (the sleep ends there at the latest); time_point::max() when nothing waits.
// What changed is read from the screen as it is: before_draw is not run first, so
// the caller brings the screen up to date (the processor's idle hook does).
std::chrono::steady_clock::time_point rest();
void bell();
// A line of the PC's own (UTF-8, "" for none) outside the PC's screen: on the row
// under it when the terminal has one, else over the screen's top row while it is set.
void notice(const std::string& text);
// The program's state (code page 437): the window title, and the status row while no
// notice takes it.
void status(const std::string& text);

}  // namespace pc::console::terminal_display

#endif
