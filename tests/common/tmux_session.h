// End to end: the built orbita in a real terminal (a tmux pane of 80 x 25) against
// the built orbita-board on a pty. Each session has a tmux server of its own (the
// driver of tmux.h), so tests can run side by side.
#ifndef TESTS_COMMON_TMUX_SESSION_H
#define TESTS_COMMON_TMUX_SESSION_H

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Tmux;
}

namespace e2e {

std::string run(const std::string& command);  // its standard output
std::string quote(const std::string& text);   // for the shell

// orbita-board as a child process on a pty of its own.
class BoardProcess {
  public:
    // Its standard error goes to `errors` when one is named (its trace, with --trace).
    explicit BoardProcess(const std::vector<std::string>& options = {},
                          const std::filesystem::path& errors = {});
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;
    const std::string& device() const { return device_; }
    void stop();
    // Kills it with this signal and waits for it: SIGKILL is the adapter pulled (the
    // kernel closes the pty's master; the board cleans nothing up).
    void kill(int signal_number);

  private:
    pid_t pid_ = -1;
    std::string device_;
};

class Session {
  public:
    // Runs command in folder inside a new tmux server, in a pane of columns x rows.
    Session(const std::string& command, const std::filesystem::path& folder, int columns = 80,
            int rows = 25);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void keys(const std::string& tmux_keys);  // as tmux send-keys takes them (Enter, Up, ...)
    void literal(const std::string& text);    // typed as it stands
    std::string screen();                     // the pane's text, one line per row
    std::string screen_with_colours();        // with the terminal's escape sequences
    std::string screen_joined();              // rows the pane wrapped joined, blanks kept
    std::string history();                    // the pane's history and then its screen
    std::string row(int number);              // one row, from 0
    std::string title();                      // the pane's title, as the program set it
    // Waits until the pane shows text (or predicate holds); false after the limit,
    // a safety net against a hang, not a measure of speed. The screen is looked at
    // again when the pane has written something, and every 50 ms for what the pane
    // does not show (a file, the state of a process).
    bool wait_for(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20));
    bool wait_until(const std::function<bool(const std::string&)>& predicate,
                    std::chrono::seconds limit = std::chrono::seconds(20));
    bool ended();         // the command has finished
    int exit_status();    // after ended(): its status
    pid_t command_pid();  // the program's process in the pane
    std::string tty();    // the pane's terminal device
    void resize(int columns, int rows);
    void close_window();  // the pane killed: its terminal hangs up

    // The terminal's settings (stty -a) just before the command started and just
    // after it ended; empty until then.
    std::string settings_before();
    std::string settings_after();
    // After ended(): the pane's shell has printed a line of its own below what the
    // command left (wait_for(kAfterward)); the terminal's cursor is shown, and that
    // line is drawn in the terminal's own colours.
    static constexpr const char* kAfterward = "-- afterward --";
    bool cursor_shown();
    bool afterward_in_default_colours();

  private:
    std::string value(const std::string& format);  // of the pane, as display-message -p gives it
    std::string socket_;
    std::unique_ptr<kit::Tmux> server_;
    std::filesystem::path status_file_;
    std::filesystem::path before_file_;
    std::filesystem::path after_file_;
};

std::filesystem::path binary(const std::string& name);        // build/orbita, build/orbita-board
std::filesystem::path fresh_folder(const std::string& name);  // empty, under the build tree

}  // namespace e2e

#endif
