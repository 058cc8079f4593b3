// The user's terminal as the host of the PC's console: raw mode, the keys, the
// signals that end the program, stop it or resize its window, and the bytes written
// to it. What is drawn there is the console's business (pc/console/terminal_display.h).
//
// Principles of operation: start() (program thread) puts standard input in raw
// mode when it is a terminal (software flow control and signal keys off: Control-S
// and Control-C are keys for the program), watches standard input in the program's
// wait (pc/host/events.h: terminal bytes to the keys hook, a short deadline for a
// lone Esc) and takes SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP and
// SIGCONT with handlers that note the signal and wake the processor (no thread
// waits for them). A quit signal wakes the processor; at its next PC operation
// poll() returns it, for the machine to end the program (its terminal restored on
// the way); a second quit signal before that ends it at once, by that signal. The end of a
// terminal's input is its hang-up (the window closed) and ends the program as
// SIGHUP does, whether or not the signal reaches it. SIGWINCH tells the resized
// hook. SIGTSTP (job control's stop) runs the suspending hook (the terminal put back
// as at the end), gives the settings back, then stops the program; SIGCONT (fg)
// takes raw mode again and runs the resumed hook (the whole screen drawn again).
// Control-Z typed is a key for the program, as Control-C is. SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT put the terminal back with async-signal-safe calls only
// (restore_bytes of the last Restore written, the settings) and are raised again.
// stop() (program thread) puts the settings back and gives the signals back;
// calling it twice is harmless. If standard input is not a terminal, the termios
// work is skipped and keys are still read from it until its end.
//
//   start(hooks, restore)   as above; restore: what undoes the terminal's state now
//   poll()                  program thread, from a poll of the machine: what the
//                           signals asked (a stop, a resize); the quit signal that
//                           came, or 0
//   size()                  the terminal's columns and rows, when it tells them
//   write(bytes, restore)   bytes to the terminal (none once a write failed: it went
//                           away), then what undoes what it has been sent
#ifndef PC_HOST_USER_TERMINAL_H
#define PC_HOST_USER_TERMINAL_H

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "pc/host/terminal_restore.h"

namespace pc::host::user_terminal {

// What the keys need: how to wake the processor (any thread and signal handlers:
// async-signal-safe), where the typed bytes go (program thread, in the wait: true
// while a trailing Esc may still begin a sequence), the lone Esc's end.
struct Input {
    void (*wake)() = nullptr;
    bool (*keys)(std::string_view) = nullptr;
    void (*escape_timeout)() = nullptr;
};
// And, on the program's thread, what a stop, a continue and a resize ask of the
// screen drawn there (each may be empty).
struct Hooks : Input {
    std::function<void()> suspending;
    std::function<void()> resumed;
    std::function<void()> resized;
};

void start(Hooks hooks, const Restore& restore);
int poll();
void stop();
std::optional<std::pair<int, int>> size();
void write(std::string_view bytes, const Restore& restore);

}  // namespace pc::host::user_terminal

#endif
