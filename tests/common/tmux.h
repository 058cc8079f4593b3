// A tmux server of the caller's own, driven through one control-mode client kept
// open on pipes: a command costs a round trip on the server's socket, not the start
// of a tmux process, so what is timed is the programs and not the driver.
// The server's first session, "base", runs a sleep that only holds the client (and
// reads no keys); each program runs in a session of its own, in a window of the size
// it was given, which the client never resizes (it ignores sizes).
//
// One thread drives it. Every command waits for its answer at most 10 s (a safety net
// against a hung server); a server that has gone answers nothing, and quickly.
#ifndef TESTS_COMMON_TMUX_H
#define TESTS_COMMON_TMUX_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kit {

class Tmux {
  public:
    // socket: a path (it holds a '/') or a name in tmux's own folder. With
    // output_notifications the client is told of every pane's output (for
    // wait_for_output); without, a program's output costs the server no more than
    // drawing it. Throws std::runtime_error when tmux does not start.
    explicit Tmux(const std::string& socket, bool output_notifications = false);
    ~Tmux();  // the server killed, its socket removed
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // One tmux command; its output lines. ok is false on %error or a silent server.
    struct Answer {
        bool ok = false;
        std::vector<std::string> lines;
    };
    Answer command(const std::string& line);
    // The first line of a command's output ("" when none), as display-message -p gives it.
    std::string value(const std::string& line);

    void spawn(const std::string& session, const std::string& shell_command, int columns = 80,
               int rows = 25);
    void kill(const std::string& session);
    // The visible pane, row per line; options as capture-pane takes them (-e, -J, -S -).
    std::string capture(const std::string& session, const std::string& options = "");
    void send_literal(const std::string& session, const std::string& text);
    void send_key(const std::string& session, const std::string& key);  // Enter, C-a, ...
    pid_t pane_pid(const std::string& session);
    pid_t server_pid();
    bool pane_dead(const std::string& session);
    const std::string& socket_path() const { return socket_path_; }

    // Output notifications are of the panes of the session the client is in: base, or
    // this one from now until it ends.
    void follow(const std::string& session);
    // With output notifications: waits until a pane followed has written something
    // since the last call (true) or the deadline passes (false).
    bool wait_for_output(std::chrono::steady_clock::time_point deadline);

  private:
    Answer read_block();
    bool read_line(std::string& line, std::chrono::steady_clock::time_point deadline);
    std::vector<std::string> words(const std::vector<std::string>& more) const;
    std::string socket_option_;
    std::string socket_;
    std::string socket_path_;
    pid_t client_ = -1;
    int to_client_ = -1;
    int from_client_ = -1;
    bool client_gone_ = false;
    std::string pending_;
};

std::string tmux_quote(const std::string& text);  // single quotes for tmux's parser

}  // namespace kit

#endif
