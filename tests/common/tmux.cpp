// The tmux driver. The client's standard input is one end of a socket pair, written
// with MSG_NOSIGNAL: a client that has died is an error to the write, not SIGPIPE to
// the caller's process.
#include "tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Drives a tmux server through one control-mode client: commands go out as lines of text and
// answers come back as blocks framed by %begin and %end or %error. The constructor starts the
// client, reads up to a known answer and only then sends settings, because command pairs each line
// it writes with the next block read. Blocks and output notifications share one stream, which
// read_line splits through pending_. Once client_gone_ is set, command sends nothing more.
extern char** environ;

namespace kit {

using Clock = std::chrono::steady_clock;

namespace {

constexpr auto command_limit = std::chrono::seconds(10);  // a safety net against a hung server

// Gives the exit status, or -1 when the program could not be started or was ended by a signal.
int run_and_wait(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    // The pointers borrow from words, which outlives the call; the cast only suits the signature,
    // as the spawn does not write to the strings.
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process number as tmux printed it, or -1 for anything else.
pid_t number_or_minus_one(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a positive number: "812" gives 812, while "", "12x" and "0" give -1.
    return end != text.c_str() && *end == '\0' && value > 0 ? static_cast<pid_t>(value) : -1;
}

}  // namespace

std::string tmux_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and a new quote opened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::vector<std::string> Tmux::words(const std::vector<std::string>& more) const {
    std::vector<std::string> all{"tmux", "-u", socket_option_, socket_};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// A socket with a slash is taken as a path (-S); without one it is a name that tmux places in its
// own directory (-L).
Tmux::Tmux(const std::string& socket, bool output_notifications)
    : socket_option_(socket.find('/') == std::string::npos ? "-L" : "-S"), socket_(socket) {
    int in[2];
    int out[2];
    // Close-on-exec keeps our ends out of the client, which would otherwise hold its own input
    // open and never see it end. The copies made by dup2 below lose the flag, so the client keeps
    // its two.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the tmux client");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The client starts the server with the session that holds it.
    std::vector<std::string> client = words({"-f", "/dev/null", "-C", "new-session", "-s", "base",
                                             "-x", "80", "-y", "25", "sleep 1000000"});
    std::vector<char*> argv;
    for (auto& word : client) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&client_, "tmux", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With this writing end still open here, a client that died would never show as end of file in
    // read_line.
    close(out[1]);
    to_client_ = in[1];
    from_client_ = out[0];
    if (spawned != 0) throw std::runtime_error("tmux does not start");
    fcntl(from_client_, F_SETFL, O_NONBLOCK);

    // The new session answers with a block of its own: skip to the answer of a known
    // command.
    const std::string hello = "tmux-ready";
    const std::string ask = "display-message -p " + hello + "\n";
    if (send(to_client_, ask.data(), ask.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(ask.size())) {
        throw std::runtime_error("tmux control client does not listen");
    }
    bool ready = false;
    // Stopping at the block that holds the greeting leaves the next block to the next command. A
    // silent client can take the ten-second limit four times, so 40 seconds, before this gives up.
    for (int blocks = 0; blocks < 4 && !ready; ++blocks) {
        for (const auto& line : read_block().lines) {
            if (line == hello) ready = true;
        }
    }
    if (!ready) throw std::runtime_error("tmux control client does not answer");
    // No say in the windows' size, and no %output flood unless asked for.
    // (window-size manual would do the former, but with a control client attached
    // tmux 3.3a dies on the next new-session.)
    command(output_notifications ? "refresh-client -f ignore-size"
                                 : "refresh-client -f no-output,ignore-size");
    command("set-option -g default-size 80x25");
    command("set-option -g status off");
    command("set-option -g default-terminal xterm-256color");
    command("set-option -g detach-on-destroy off");  // a session's end sends the client to base
    socket_path_ = value("display-message -p '#{socket_path}'");
}

Tmux::~Tmux() {
    // Sent by a separate tmux process, so it works even when the control client has died.
    run_and_wait(words({"kill-server"}));
    if (to_client_ >= 0) close(to_client_);
    if (from_client_ >= 0) close(from_client_);
    if (client_ > 0) {
        ::kill(client_, SIGTERM);  // the client we started, by its id
        // Collects the ended client, which would otherwise remain as a zombie of the test process.
        waitpid(client_, nullptr, 0);
    }
    // The server leaves its socket behind.
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
}

// Lines already in pending_ are handed out first, even after the client has gone or the deadline
// has passed. At least one read is tried before the clock is looked at, so a deadline of now means
// "whatever is here". An unfinished line stays in pending_ for the next call.
bool Tmux::read_line(std::string& line, Clock::time_point deadline) {
    for (;;) {
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        if (client_gone_) return false;
        char chunk[65536];
        const ssize_t got = read(from_client_, chunk, sizeof chunk);
        if (got > 0) {
            pending_.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            client_gone_ = true;
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd waiting{from_client_, POLLIN, 0};
        // The cast cut off the fraction, so one is added: with 7.6 ms left, poll waits 8 rather
        // than waking early.
        poll(&waiting, 1, static_cast<int>(left) + 1);
    }
}

// The text must hold no newline: the client would take it as two commands, and the second answer
// would be left for the next call.
Tmux::Answer Tmux::command(const std::string& text) {
    Answer answer;
    const std::string line = text + "\n";
    if (client_gone_ || send(to_client_, line.data(), line.size(), MSG_NOSIGNAL) !=
                            static_cast<ssize_t>(line.size())) {
        return answer;
    }
    Answer answer_read = read_block();
    if (std::getenv("COMPARA_TRACE")) {
        std::fprintf(stderr, "tmux> %s -> %s %zu lines\n", text.c_str(),
                     answer_read.ok ? "ok" : "error", answer_read.lines.size());
    }
    return answer_read;
}

// A failed command and an empty answer both give the empty string, which number_or_minus_one turns
// into -1.
std::string Tmux::value(const std::string& line) {
    const Answer answer = command(line);
    return answer.ok && !answer.lines.empty() ? answer.lines.front() : std::string();
}

Tmux::Answer Tmux::read_block() {
    Answer answer;
    // One deadline covers the whole block; when it passes, the lines read so far are returned
    // without ok being set.
    const auto deadline = Clock::now() + command_limit;
    std::string got;
    // Notifications (%window-add, %output, ...) may come before the block, never in it.
    std::string number;
    for (;;) {
        if (!read_line(got, deadline)) return answer;
        if (got.rfind("%begin ", 0) == 0) {
            // The number is the third word: in "%begin 1700000000 42 1" the spaces found are at 17
            // and 20, which leaves "42".
            const auto first = got.find(' ', 7);
            const auto second = got.find(' ', first + 1);
            number = got.substr(first + 1, second - first - 1);
            break;
        }
    }
    for (;;) {
        if (!read_line(got, deadline)) return answer;
        const bool end = got.rfind("%end ", 0) == 0;
        const bool error = got.rfind("%error ", 0) == 0;
        if (end || error) {
            const auto first = got.find(' ', got.find(' ') + 1);
            const auto second = got.find(' ', first + 1);
            // Captured text may itself begin with "%end "; unless its number matches, it is kept
            // as an ordinary line of the answer.
            if (got.substr(first + 1, second - first - 1) == number) {
                answer.ok = end;
                return answer;
            }
        }
        answer.lines.push_back(got);
    }
}

// Notifications that read_block skipped while looking for an answer are gone and do not count
// here. The client must have been started with output_notifications, or tmux sends none.
bool Tmux::wait_for_output(Clock::time_point deadline) {
    std::string got;
    bool seen = false;
    if (client_gone_) {
        // nothing will come: the rest of the time, not a loop of quick answers
        const auto left = deadline - Clock::now();
        if (left > Clock::duration::zero())
            poll(nullptr, 0,
                 static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        return false;
    }
    // What came already, then what comes before the deadline.
    while (read_line(got, seen ? Clock::now() : deadline)) {
        // After the first output the deadline becomes now, so the rest of a burst is drained
        // without further waiting and counts as one. Other notifications do not end the wait.
        if (got.rfind("%output ", 0) == 0 || got.rfind("%extended-output ", 0) == 0) seen = true;
    }
    return seen;
}

void Tmux::spawn(const std::string& session, const std::string& shell_command, int columns,
                 int rows) {
    // The shell command is quoted into one word for tmux to hand to a shell; the session name goes
    // in bare, so it must need no quoting.
    command("new-session -d -s " + session + " -x " + std::to_string(columns) + " -y " +
            std::to_string(rows) + " " + tmux_quote(shell_command));
}

void Tmux::follow(const std::string& session) {
    // A control client is told of output only from the session it is attached to, so this comes
    // before wait_for_output.
    command("switch-client -t " + session);
}

void Tmux::kill(const std::string& session) {
    command("kill-session -t " + session);
}

std::string Tmux::capture(const std::string& session, const std::string& options) {
    std::string screen;
    for (const auto& line :
         command("capture-pane -p " + (options.empty() ? "" : options + " ") + "-t " + session)
             .lines) {
        screen += line;
        screen += '\n';
    }
    return screen;
}

void Tmux::send_literal(const std::string& session, const std::string& text) {
    // With -l the text is typed as it stands: "Enter" gives five letters here, but the Return key
    // through send_key.
    command("send-keys -t " + session + " -l " + tmux_quote(text));
}

void Tmux::send_key(const std::string& session, const std::string& key) {
    command("send-keys -t " + session + " " + key);
}

pid_t Tmux::pane_pid(const std::string& session) {
    return number_or_minus_one(value("display-message -p -t " + session + " '#{pane_pid}'"));
}

pid_t Tmux::server_pid() {
    return number_or_minus_one(value("display-message -p '#{pid}'"));
}

bool Tmux::pane_dead(const std::string& session) {
    const Answer answer = command("display-message -p -t " + session + " '#{pane_dead}'");
    // A session that no longer exists makes the command fail, and that counts as dead too.
    return !answer.ok || answer.lines.empty() || answer.lines.front() == "1";
}

}  // namespace kit
