// A tmux server of the harness's own, driven through one control-mode client kept
// open on pipes: a command costs a round trip on the server's socket, not the start
// of a tmux process, so the figures measure the programs and not the harness.
// Each program runs in a session of its own, in a window of 80 x 25 that no client
// resizes (the control client ignores sizes).
#ifndef COMPARA_TMUX_H
#define COMPARA_TMUX_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace compara {

class Tmux {
  public:
    explicit Tmux(const std::string& folder);  // throws std::runtime_error
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // One tmux command; its output lines. ok is false on %error or a silent server.
    struct Answer {
        bool ok = false;
        std::vector<std::string> lines;
    };
    Answer command(const std::string& line);

    void spawn(const std::string& session, const std::string& shell_command);
    void kill(const std::string& session);
    std::string capture(const std::string& session);  // the visible pane, row per line
    void send_literal(const std::string& session, const std::string& text);
    void send_key(const std::string& session, const std::string& key);  // Enter, C-a, ...
    pid_t pane_pid(const std::string& session);
    pid_t server_pid();
    bool pane_dead(const std::string& session);

  private:
    Answer read_block();
    bool read_line(std::string& line, std::chrono::steady_clock::time_point deadline);
    std::string socket_;
    pid_t client_ = -1;
    int to_client_ = -1;
    int from_client_ = -1;
    std::string pending_;
};

std::string tmux_quote(const std::string& text);  // single quotes for tmux's parser

}  // namespace compara

#endif
