/*
 * Starts a private tmux server on a socket in the given folder, then talks to it through a control
 * client whose stdin and stdout are pipes. The public calls build one line of tmux's language and
 * pass it to command, which writes it and has read_block collect the answer; read_block takes its
 * lines from read_line, which buffers the pipe in pending_. Commands and answers are paired by
 * order alone, so one command must be finished before the next is written, and two threads cannot
 * share an object.
 */
#include "tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace compara {

using Clock = std::chrono::steady_clock;

namespace {

constexpr auto command_limit = std::chrono::seconds(10);  // a safety net against a hung server

// Used where no control client can serve: to start the server and to stop it. Gives the exit code,
// or -1 when the program did not start or was ended by a signal. argv only borrows the strings of
// words, which outlive the call.
int run_and_wait(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string tmux_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // No escape exists inside single quotes, so the quote is closed, an escaped one added,
            // and a new one opened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

Tmux::Tmux(const std::string& folder) : socket_(folder + "/tmux.sock") {
    // The server's first session only holds the control client.
    if (run_and_wait({"tmux", "-u", "-S", socket_, "-f", "/dev/null", "new-session", "-d", "-s",
                      "base", "-x", "80", "-y", "25", "sleep 1000000"}) != 0) {
        throw std::runtime_error("tmux does not start");
    }
    int in[2];
    int out[2];
    // O_CLOEXEC keeps our ends of the pipes out of the client. The copies that dup2 makes on its
    // stdin and stdout do not carry the flag, so those two stay open across the exec.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> words{"tmux",           "-u", "-S",  socket_, "-C",
                                   "attach-session", "-t", "base"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&client_, "tmux", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The client's ends must be closed here: while we held out[1] ourselves, the death of the
    // client would never show as an end of file on from_client_.
    close(in[0]);
    close(out[1]);
    to_client_ = in[1];
    from_client_ = out[0];
    if (spawned != 0) throw std::runtime_error("tmux control client does not start");
    // Only the reading side is non-blocking, so that read_line can keep its deadline; writes to
    // the client still block.
    fcntl(from_client_, F_SETFL, O_NONBLOCK);

    // The attach answers with a block of its own: skip to the answer of a known command.
    const std::string hello = "compara-ready";
    const std::string ask = "display-message -p " + hello + "\n";
    if (write(to_client_, ask.data(), ask.size()) != static_cast<ssize_t>(ask.size())) {
        throw std::runtime_error("tmux control client does not listen");
    }
    bool ready = false;
    // Reading goes on until the block that holds hello, so that the next command finds its own
    // answer first in the pipe. Each read_block waits at most command_limit, and four blocks
    // without hello count as a failure.
    for (int blocks = 0; blocks < 4 && !ready; ++blocks) {
        for (const auto& line : read_block().lines) {
            if (line == hello) ready = true;
        }
    }
    if (!ready) throw std::runtime_error("tmux control client does not answer");
    // No %output flood while the programs print, and no say in the windows' size.
    // (window-size manual would do the latter, but with a control client attached
    // tmux 3.3a dies on the next new-session.)
    command("refresh-client -f no-output,ignore-size");
    // Global options, set before any spawn so that the sessions made later take them over. With
    // remain-on-exit the pane of a program that ended stays, and pane_dead and capture can still
    // ask about it.
    command("set-option -g default-size 80x25");
    command("set-option -g status off");
    command("set-option -g remain-on-exit on");
    command("set-option -g history-limit 0");
    command("set-option -g default-terminal xterm-256color");
}

Tmux::~Tmux() {
    run_and_wait({"tmux", "-S", socket_, "kill-server"});
    if (to_client_ >= 0) close(to_client_);
    if (from_client_ >= 0) close(from_client_);
    if (client_ > 0) {
        ::kill(client_, SIGTERM);  // the client we started, by its id
        // Reaps the client. Until this wait its process number cannot be given to another process,
        // so the kill above reaches the right one.
        waitpid(client_, nullptr, 0);
    }
    unlink(socket_.c_str());
}

// One read may bring several lines or part of one: the rest stays in pending_ for the next call.
// The deadline is looked at only when the pipe is empty, so lines already there are still
// delivered after it. False means the deadline passed, the client closed its output, or the read
// failed.
bool Tmux::read_line(std::string& line, Clock::time_point deadline) {
    for (;;) {
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        char chunk[65536];
        const ssize_t got = read(from_client_, chunk, sizeof chunk);
        if (got > 0) {
            pending_.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) return false;
        if (errno != EAGAIN && errno != EINTR) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd waiting{from_client_, POLLIN, 0};
        poll(&waiting, 1, static_cast<int>(left) + 1);
    }
}

// text must be a single command without a newline: a second command would produce a second block,
// which the next call would take for its own answer. Setting COMPARA_TRACE in the environment
// prints each command and its outcome on stderr.
Tmux::Answer Tmux::command(const std::string& text) {
    Answer answer;
    const std::string line = text + "\n";
    if (write(to_client_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return answer;
    }
    Answer answer_read = read_block();
    if (std::getenv("COMPARA_TRACE")) {
        std::fprintf(stderr, "tmux> %s -> %s %zu lines\n", text.c_str(),
                     answer_read.ok ? "ok" : "error", answer_read.lines.size());
    }
    return answer_read;
}

Tmux::Answer Tmux::read_block() {
    Answer answer;
    // One deadline for the whole block, notifications before it included, not for each line.
    const auto deadline = Clock::now() + command_limit;
    std::string got;
    // Notifications (%window-add, %sessions-changed, ...) may come before the block.
    std::string number;
    for (;;) {
        if (!read_line(got, deadline)) return answer;
        if (got.rfind("%begin ", 0) == 0) {
            // The second word after %begin is the command's number: "%begin 1700000000 42 1" gives
            // first at the blank before 42, second at the one after it, and number "42".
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
            // The number must match because a captured screen may itself show a line that starts
            // with "%end "; such a line is kept as output.
            if (got.substr(first + 1, second - first - 1) == number) {
                answer.ok = end;
                return answer;
            }
        }
        answer.lines.push_back(got);
    }
}

// The answer is dropped, so a session that could not be made shows only later, as a pane_pid of -1
// or a pane_dead of true. The session name goes in unquoted and must be a plain word;
// shell_command is quoted to reach tmux as one argument.
void Tmux::spawn(const std::string& session, const std::string& shell_command) {
    command("new-session -d -s " + session + " -x 80 -y 25 " + tmux_quote(shell_command));
}

void Tmux::kill(const std::string& session) {
    command("kill-session -t " + session);
}

std::string Tmux::capture(const std::string& session) {
    std::string screen;
    for (const auto& line : command("capture-pane -p -t " + session).lines) {
        screen += line;
        screen += '\n';
    }
    return screen;
}

// A process number as tmux printed it, or -1 for anything else.
static pid_t number_or_minus_one(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a positive number: "1234" gives 1234, while "", "12a" and "0" give
    // -1.
    return end != text.c_str() && *end == '\0' && value > 0 ? static_cast<pid_t>(value) : -1;
}

// With -l tmux types the characters as they are: "Enter" arrives as five letters here, but as the
// key through send_key.
void Tmux::send_literal(const std::string& session, const std::string& text) {
    command("send-keys -t " + session + " -l " + tmux_quote(text));
}

void Tmux::send_key(const std::string& session, const std::string& key) {
    command("send-keys -t " + session + " " + key);
}

// The number is that of the process tmux started in the pane, which can be the shell that runs the
// command rather than the program itself.
pid_t Tmux::pane_pid(const std::string& session) {
    const auto answer = command("display-message -p -t " + session + " '#{pane_pid}'");
    if (!answer.ok || answer.lines.empty()) return -1;
    return number_or_minus_one(answer.lines.front());
}

bool Tmux::pane_dead(const std::string& session) {
    const auto answer = command("display-message -p -t " + session + " '#{pane_dead}'");
    // No answer counts as dead, so a session that is gone does not look like a running program.
    return !answer.ok || answer.lines.empty() || answer.lines.front() == "1";
}

}  // namespace compara

namespace compara {

pid_t Tmux::server_pid() {
    const auto answer = command("display-message -p '#{pid}'");
    if (!answer.ok || answer.lines.empty()) return -1;
    return number_or_minus_one(answer.lines.front());
}

}  // namespace compara
