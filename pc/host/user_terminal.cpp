// The user's terminal: termios, signals, the keys, the bytes written to it. Linux
// quirks gathered here:
// - Raw mode is cfmakeraw (which also turns off IXON and ISIG: Control-S,
//   Control-Q, Control-C and Control-Z reach the program as keys), VMIN 1, VTIME 0.
// - The signals are taken by handlers that only set lock-free atomics and wake the
//   processor (an eventfd write): no thread waits for them. A process-directed
//   signal goes to any thread that does not block it, so a handler may run on a
//   thread of another family (a test's); what it does is safe there too. With
//   SA_RESTART the program's reads and writes go on after it; its wait ends with
//   EINTR and looks again.
// - SIGPIPE is ignored while the console runs: output to a pipe that closed
//   fails with EPIPE and drawing stops, instead of a death with the keyboard raw.
// - Settings are put back with TCSANOW: a terminal held by flow control must not
//   keep the program from ending.
// - What the handlers read is shared with other threads: a handler runs on whichever
//   thread took the signal (a fault, a quit signal landing on a thread of another
//   family), and a second quit signal restores the terminal while stop() may be
//   running. volatile sig_atomic_t orders nothing between threads, so these are
//   lock-free atomics, which handlers may use: each is stored after what it guards
//   and loaded before it.
#include "pc/host/user_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pc/host/events.h"

namespace pc::host::user_terminal {
namespace {

constexpr auto kLoneEscapeWait = std::chrono::milliseconds(30);
constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kQuitCount = sizeof kQuitSignals / sizeof kQuitSignals[0];
constexpr size_t kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// Read by signal handlers: set before the handlers go in, cleared after they leave.
// saved_settings is written only while settings_changed is 0.
const int input_fd = STDIN_FILENO;
const int output_fd = STDOUT_FILENO;
termios saved_settings{};
std::atomic<bool> settings_changed{false};
std::atomic<bool> active{false};
static_assert(std::atomic<bool>::is_always_lock_free, "handlers need lock-free atomics");
// What the terminal has been sent that the end undoes, as of the last bytes written.
std::atomic<Restore> restore_state{Restore{}};
static_assert(std::atomic<Restore>::is_always_lock_free, "handlers need lock-free atomics");

// Between the signal handlers and the program's thread.
std::atomic<int> quit_signal{0};
std::atomic<bool> resized{false};
std::atomic<bool> suspend_asked{false};  // SIGTSTP came
std::atomic<bool> continued{false};      // SIGCONT came, not after a stop of our own
std::atomic<bool> own_stop{false};       // the program stopped itself: its SIGCONT is expected
std::atomic<bool> quit_asked{false};     // a quit signal came (a hang-up of the keyboard is none)
std::atomic<bool> input_is_terminal{false};

// Set at start, before the handlers go in; read by them and the program's thread.
Hooks hooks;

// The program's thread only.
struct Terminal {
    bool running = false;
    bool output_failed = false;
    struct sigaction previous_quit[kQuitCount] {};
    struct sigaction previous_watched[3]{};  // SIGWINCH, SIGTSTP, SIGCONT
    struct sigaction previous_fatal[kFatalCount] {};
    struct sigaction previous_pipe {};
};
Terminal terminal;

void emergency_restore() {
    if (!active.load()) return;
    if (settings_changed.load()) tcsetattr(input_fd, TCSANOW, &saved_settings);
    char bytes[kRestoreBytes];
    const ssize_t ignored = ::write(output_fd, bytes, restore_bytes(restore_state.load(), bytes));
    (void)ignored;
}

void fatal_handler(int signal_number) {
    emergency_restore();
    raise(signal_number);  // the disposition is the default again (SA_RESETHAND)
}

constexpr int kWatchedSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// A quit signal wakes the processor, whose next operation reports it to the program;
// a second one before that (a program that does not get there) ends it at once, by
// that signal: its default action, taken as this handler returns.
void quit_handler(int signal_number) {
    if (quit_asked.exchange(true)) {
        emergency_restore();
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(signal_number, &default_action, nullptr);
        raise(signal_number);  // blocked in its own handler: delivered on return
        return;
    }
    quit_signal.store(signal_number);
    hooks.wake();
}

void watched_handler(int signal_number) {
    if (signal_number == SIGWINCH) {
        resized.store(true);
    } else if (signal_number == SIGTSTP) {
        suspend_asked.store(true);
    } else if (own_stop.exchange(false)) {
        return;  // SIGCONT after a stop of our own: resumed where it stopped
    } else {
        continued.store(true);
    }
    hooks.wake();
}

void write_all(std::string_view bytes) {
    while (!bytes.empty() && !terminal.output_failed) {
        const ssize_t n = ::write(output_fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            terminal.output_failed = true;  // the terminal went away: draw no more
        }
    }
}

// A terminal in raw mode gives no end of input while it lives: its end is a hang-up
// (the window closed). The program ends as SIGHUP ends it, also when the signal went
// elsewhere (the program in a session of its own), so it does not hold the serial
// device for ever with nobody to type.
void hang_up() {
    int none = 0;
    if (quit_signal.compare_exchange_strong(none, SIGHUP)) hooks.wake();
}

// Standard input, read in the program's wait: the bytes to the key decoder, and a
// short deadline while they end in an Esc that may still begin a sequence.
void read_keys(short revents) {
    if (revents == 0) {
        hooks.escape_timeout();
        return;
    }
    char bytes[512];
    const ssize_t n = read(input_fd, bytes, sizeof bytes);
    if (n > 0) {
        const bool escape_waits = hooks.keys({bytes, static_cast<size_t>(n)});
        events::set_deadline(input_fd, escape_waits
                                           ? std::chrono::steady_clock::now() + kLoneEscapeWait
                                           : events::Time::max());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        events::unwatch(input_fd);  // standard input ended: no more keys
        if (input_is_terminal) hang_up();
    }
}

void take_raw_mode() {
    if (!input_is_terminal.load()) return;
    termios raw = saved_settings;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // From the background this stops the program (SIGTTOU) until it is in the
    // foreground again.
    if (tcsetattr(input_fd, TCSANOW, &raw) == 0) settings_changed.store(true);
}

void give_settings_back() {
    if (!settings_changed.load()) return;
    tcsetattr(input_fd, TCSANOW, &saved_settings);
    settings_changed.store(false);
}

// After a stop: raw mode again, and the whole screen to be drawn, as the terminal may
// show anything by now.
void resume() {
    if (!terminal.running) return;
    take_raw_mode();
    if (hooks.resumed) hooks.resumed();
}

// Job control's stop: the terminal as the program leaves it at its end, then the
// stop itself (SIGSTOP: SIGTSTP is taken by our handler); resumed here by SIGCONT.
void suspend() {
    if (!terminal.running) return;
    if (hooks.suspending) hooks.suspending();
    give_settings_back();
    own_stop.store(true);
    raise(SIGSTOP);
    resume();
}

}  // namespace

// Run at every wake: plain loads first, the exchanges (which lock the bus) only for a
// signal that came.
int poll() {
    if (const int signal_number = quit_signal.load()) return signal_number;
    if (suspend_asked.load(std::memory_order_relaxed) && suspend_asked.exchange(false)) suspend();
    if (continued.load(std::memory_order_relaxed) && continued.exchange(false)) resume();
    if (resized.load(std::memory_order_relaxed) && resized.exchange(false) && hooks.resized)
        hooks.resized();
    return 0;
}

void start(Hooks given, const Restore& restore) {
    if (terminal.running) return;
    hooks = std::move(given);
    terminal.output_failed = false;
    restore_state.store(restore);
    quit_signal.store(0);
    resized.store(false);
    suspend_asked.store(false);
    continued.store(false);
    own_stop.store(false);
    quit_asked.store(false);

    input_is_terminal.store(isatty(input_fd) != 0 && tcgetattr(input_fd, &saved_settings) == 0);
    take_raw_mode();
    active.store(true);

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = fatal_handler;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (size_t i = 0; i < kFatalCount; ++i) {
        sigaction(kFatalSignals[i], &action, &terminal.previous_fatal[i]);
    }

    struct sigaction ignore {};
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &terminal.previous_pipe);

    // The wait's wake event exists before a handler may write to it.
    events::watch(input_fd, POLLIN, read_keys);
    // Each handler runs with every watched signal blocked: one does not interrupt
    // another.
    struct sigaction watch {};
    sigemptyset(&watch.sa_mask);
    for (const int s : kQuitSignals) sigaddset(&watch.sa_mask, s);
    for (const int s : kWatchedSignals) sigaddset(&watch.sa_mask, s);
    watch.sa_flags = SA_RESTART;
    watch.sa_handler = quit_handler;
    for (size_t i = 0; i < kQuitCount; ++i) {
        sigaction(kQuitSignals[i], &watch, &terminal.previous_quit[i]);
    }
    watch.sa_handler = watched_handler;
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i) {
        sigaction(kWatchedSignals[i], &watch, &terminal.previous_watched[i]);
    }

    terminal.running = true;
}

void stop() {
    if (!terminal.running) return;
    terminal.running = false;
    give_settings_back();
    active.store(false);

    for (size_t i = 0; i < kQuitCount; ++i) {
        sigaction(kQuitSignals[i], &terminal.previous_quit[i], nullptr);
    }
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i) {
        sigaction(kWatchedSignals[i], &terminal.previous_watched[i], nullptr);
    }
    events::unwatch(input_fd);
    sigaction(SIGPIPE, &terminal.previous_pipe, nullptr);
    for (size_t i = 0; i < kFatalCount; ++i) {
        sigaction(kFatalSignals[i], &terminal.previous_fatal[i], nullptr);
    }
}

std::optional<std::pair<int, int>> size() {
    winsize size{};
    if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 || ioctl(input_fd, TIOCGWINSZ, &size) == 0) {
        if (size.ws_col > 0 && size.ws_row > 0)
            return std::pair<int, int>{size.ws_col, size.ws_row};
    }
    return std::nullopt;
}

void write(std::string_view bytes, const Restore& restore) {
    write_all(bytes);
    restore_state.store(restore);
}

}  // namespace pc::host::user_terminal
