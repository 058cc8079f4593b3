// The user's terminal as the PC's console: raw mode, the renderer's output, the
// keys, the signals that end the program or resize the screen.
//
// Principles of operation: start() (program thread) puts standard input in raw
// mode when it is a terminal (software flow control and signal keys off: Control-S
// and Control-C are keys for the program), clears the terminal, watches standard
// input in the program's wait (pc/host/events.h: terminal bytes to the key
// decoder, a short deadline for a lone Esc) and takes SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, SIGWINCH, SIGTSTP and SIGCONT with handlers that note the signal and wake
// the processor (no thread waits for them). A quit signal wakes the processor;
// at its next PC operation poll() ends the program with exit(128 + signal), so the
// terminal is restored by the exit path; a second quit signal before that ends it
// at once. The end of a
// terminal's input is its hang-up (the window closed) and ends the program as
// SIGHUP does, whether or not the signal reaches it. SIGWINCH redraws. SIGTSTP
// (job control's stop) puts the terminal back as at the end, then stops the
// program; SIGCONT (fg) takes raw mode again and redraws the whole screen. Control-Z
// typed is a key for the program, as Control-C is. SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT put the terminal back with async-signal-safe
// calls only (the renderer's restore of what the terminal was sent, the bytes stop()
// writes) and are raised again.
// stop() (program thread; also at exit) draws what is left, puts colours, cursor
// and settings back, leaves the cursor below the PC's rows and gives the signals back;
// calling it twice is harmless. If standard input is not a terminal, the termios
// work is skipped and keys are still read from it until its end.
#ifndef PC_HOST_USER_TERMINAL_H
#define PC_HOST_USER_TERMINAL_H

#include <chrono>
#include <string>
#include <string_view>

namespace pc::video {
struct TextScreen;
}

namespace pc::host::user_terminal {

// What the machine hands the terminal: how to wake the processor (any thread and
// signal handlers: async-signal-safe), where the typed bytes go (program thread, in
// the wait: true while a trailing Esc may still begin a sequence), the lone Esc's end,
// and what runs before every draw (the screen brought up to date; may be empty).
struct Hooks {
    void (*wake)() = nullptr;
    bool (*keys)(std::string_view) = nullptr;
    void (*escape_timeout)() = nullptr;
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

}  // namespace pc::host::user_terminal

#endif
