/*
 * Runs the programs of an end-to-end test and lets the test act as the person at the keyboard.
 * Placa starts orbita-board as a child process and learns its device from the first line it
 * prints. Sesion runs a command in a tmux server of its own: keys go in through send-keys, and the
 * screen comes back as text from capture-pane. The exit status and the terminal settings travel by
 * another path, through files that the pane's shell writes in the folder. Because the screen
 * changes on its own time, tests wait with wait_for or wait_until before they read rows.
 */
#include "sesion_tmux.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

// Gives back standard output alone. The exit status is dropped and a failed popen gives an empty
// string, so callers can judge by the text only.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> chunk{};
    size_t got = 0;
    while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), got);
    pclose(pipe);
    return output;
}

// Makes one shell word of the text. A single quote can't stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

fs::path binary(const std::string& name) {
    return fs::path(ORBITA_BINARY_DIR) / name;
}

// Deletes what an earlier run left under this name, so two tests running at once must not share a
// name.
fs::path fresh_folder(const std::string& name) {
    const fs::path folder = fs::path(ORBITA_BINARY_DIR) / "e2e" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

Placa::Placa(const std::vector<std::string>& options) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<std::string> words{binary("orbita-board").string()};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, which must not grow or change between here
        // and execv.
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stream buffers copied from
        // the parent, which would otherwise run or be flushed twice.
        _exit(127);
    }
    // While the parent held the write end open, the read below would never see end of file if the
    // child died without printing.
    close(out[1]);
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') device_ += c;
    close(out[0]);
    if (device_.empty()) throw std::runtime_error("orbita-board printed no device");
}

Placa::~Placa() {
    stop();
}

void Placa::kill(int signal_number) {
    // A pid of 0 or -1 would signal a whole group of processes, so a board already reaped is left
    // alone.
    if (pid_ <= 0) return;
    ::kill(pid_, signal_number);
    int status = 0;
    // Blocks until the board has ended, so the signal must be one that ends it.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void Placa::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

namespace {
// Tells apart the sessions of one test process; the pid in the socket name tells apart the
// processes.
std::atomic<int> sessions{0};
}

Sesion::Sesion(const std::string& command, const fs::path& folder, int columns, int rows) {
    socket_ = "orbita-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
    status_file_ = folder / ("." + socket_ + ".status");
    before_file_ = folder / ("." + socket_ + ".before");
    after_file_ = folder / ("." + socket_ + ".after");
    // ended() trusts the status file, so one left by an earlier process with the same pid would
    // end a wait too soon.
    for (const auto& file : {status_file_, before_file_, after_file_}) fs::remove(file);
    // The pane's shell notes the terminal's settings around the command and its status,
    // prints a line of its own, then waits, so the screen stays readable.
    const std::string script =
        "cd " + quote(folder.string()) + " && stty -a > " + quote(before_file_.string()) + "; " +
        command + "; s=$?; stty -a > " + quote(after_file_.string()) + "; echo $s > " +
        quote(status_file_.string()) + "; echo '" + kAfterward + "'; sleep 600";
    // Two layers of quotes for two shells: the one popen starts removes the outer layer, the one
    // tmux starts removes the inner. The empty configuration keeps the user's own tmux settings
    // out.
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + quote("TERM=xterm-256color exec sh -c " + quote(script)));
    // The status line would take a row from the program, so it goes before the final resize.
    tmux("set-option -g status off");
    // Asked while the server runs, because the destructor needs the path after killing it.
    socket_path_ = tmux("display-message -p '#{socket_path}'");
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
    resize(columns, rows);
}

Sesion::~Sesion() {
    tmux("kill-server");
    // The server leaves its socket behind.
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
}

std::string Sesion::tmux(const std::string& arguments) {
    return run("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

// Left unquoted so that one call can send several keys, as in "Down Down Enter".
void Sesion::keys(const std::string& tmux_keys) {
    tmux("send-keys -t 0 " + tmux_keys);
}

void Sesion::literal(const std::string& text) {
    tmux("send-keys -t 0 -l " + quote(text));
}

std::string Sesion::screen() {
    return tmux("capture-pane -t 0 -p");
}

std::string Sesion::screen_with_colours() {
    return tmux("capture-pane -t 0 -p -e");
}

std::string Sesion::screen_joined() {
    return tmux("capture-pane -t 0 -p -J");
}

std::string Sesion::history() {
    return tmux("capture-pane -t 0 -p -S -");
}

std::string Sesion::tty() {
    std::string device = tmux("display-message -p -t 0 '#{pane_tty}'");
    while (!device.empty() && device.back() == '\n') device.pop_back();
    return device;
}

std::string Sesion::title() {
    std::string text = tmux("display-message -p '#{pane_title}'");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Rows count from 0, and one past the end gives an empty string. A call captures the screen anew,
// so two calls may see different moments.
std::string Sesion::row(int number) {
    std::istringstream lines(screen());
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i) {
        if (i == number) return line;
    }
    return {};
}

bool Sesion::wait_for(const std::string& text, std::chrono::seconds limit) {
    return wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; },
                      limit);
}

bool Sesion::wait_until(const std::function<bool(const std::string&)>& predicate,
                        std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate(screen())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look after the deadline catches a change that came during the final sleep.
    return predicate(screen());
}

bool Sesion::ended() {
    // The shell creates the file before echo writes to it, so an empty file doesn't count as ended
    // yet.
    return fs::exists(status_file_) && fs::file_size(status_file_) > 0;
}

int Sesion::exit_status() {
    std::ifstream in(status_file_);
    // Stays -1 while the file is absent or empty.
    int status = -1;
    in >> status;
    return status;
}

pid_t Sesion::command_pid() {
    const std::string shell = tmux("display-message -p -t 0 '#{pane_pid}'");
    const std::string child = run("pgrep -P " + std::to_string(std::stoi(shell)) + " | head -n 1");
    return child.empty() ? -1 : std::stoi(child);
}

void Sesion::resize(int columns, int rows) {
    tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void Sesion::close_window() {
    tmux("kill-pane -t 0");
}

namespace {
std::string contents(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

std::string Sesion::settings_before() {
    return contents(before_file_);
}

std::string Sesion::settings_after() {
    return contents(after_file_);
}

bool Sesion::cursor_shown() {
    return tmux("display-message -p -t 0 '#{cursor_flag}'").starts_with("1");
}

bool Sesion::afterward_in_default_colours() {
    std::istringstream lines(screen_with_colours());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(kAfterward) == std::string::npos) continue;
        // Every SGR sequence on the line may only reset: 0, 39 (foreground), 49 (background).
        for (size_t at = line.find("\x1b["); at != std::string::npos;
             at = line.find("\x1b[", at + 1)) {
            // For ESC[39;49m this stops at the m, and the parameters cut out are 39;49. A sequence
            // with another final letter sets no colour and is passed over.
            const size_t end = line.find_first_not_of("0123456789;", at + 2);
            if (end == std::string::npos || line[end] != 'm') continue;
            std::istringstream parameters(line.substr(at + 2, end - at - 2));
            std::string parameter;
            while (std::getline(parameters, parameter, ';')) {
                // An empty parameter means 0, a reset. A 31 makes the answer false.
                if (parameter != "" && parameter != "0" && parameter != "39" && parameter != "49")
                    return false;
            }
        }
        return true;
    }
    // The line never appeared, which counts as a failure too.
    return false;
}

}  // namespace e2e
