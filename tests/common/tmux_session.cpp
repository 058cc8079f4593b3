// The session over the tmux driver: the program in the pane "prueba" of a server of
// its own, between the shell's notes of the terminal's settings and its status.
#include "tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tmux.h"

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPane = "prueba";  // the session, and so its one pane
// What the pane does not show is looked at this often.
constexpr auto kLookAgain = std::chrono::milliseconds(50);
// While the pane writes on and on (a flood), its screen is read once each this long
// at most, so that reading it takes the server from the program only a little.
constexpr auto kLeastGap = std::chrono::milliseconds(5);

// The words of send-keys as a shell would split them: at blanks outside quotes, the
// quotes taken away; each is then quoted for tmux, so that any byte but a line end
// goes as it stands.
std::string tmux_words(const std::string& keys) {
    std::string quoted;
    std::string word;
    bool in_word = false;
    char quote_open = 0;
    for (const char c : keys) {
        if (quote_open != 0) {
            if (c == quote_open) {
                quote_open = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote_open = c;
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) quoted += " " + kit::tmux_quote(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) quoted += " " + kit::tmux_quote(word);
    return quoted;
}

}  // namespace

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

// The shell reads single quotes as tmux's parser does.
std::string quote(const std::string& text) {
    return kit::tmux_quote(text);
}

fs::path binary(const std::string& name) {
    return fs::path(ORBITA_BINARY_DIR) / name;
}

fs::path fresh_folder(const std::string& name) {
    const fs::path folder = fs::path(ORBITA_BINARY_DIR) / "e2e" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

BoardProcess::BoardProcess(const std::vector<std::string>& options, const fs::path& errors) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (!errors.empty()) {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) dup2(fd, STDERR_FILENO);
        }
        std::vector<std::string> words{binary("orbita-board").string()};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') device_ += c;
    close(out[0]);
    if (device_.empty()) throw std::runtime_error("orbita-board printed no device");
}

BoardProcess::~BoardProcess() {
    stop();
}

void BoardProcess::kill(int signal_number) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal_number);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void BoardProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

namespace {
std::atomic<int> sessions{0};
}

Session::Session(const std::string& command, const fs::path& folder, int columns, int rows) {
    socket_ = "orbita-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
    status_file_ = folder / ("." + socket_ + ".status");
    before_file_ = folder / ("." + socket_ + ".before");
    after_file_ = folder / ("." + socket_ + ".after");
    for (const auto& file : {status_file_, before_file_, after_file_}) fs::remove(file);
    // The pane's shell notes the terminal's settings around the command and its status,
    // prints a line of its own, then waits, so the screen stays readable.
    const std::string script =
        "cd " + quote(folder.string()) + " && stty -a > " + quote(before_file_.string()) + "; " +
        command + "; s=$?; stty -a > " + quote(after_file_.string()) + "; echo $s > " +
        quote(status_file_.string()) + "; echo '" + kAfterward + "'; sleep 600";
    server_ = std::make_unique<kit::Tmux>(socket_, true);
    server_->spawn(kPane, "TERM=xterm-256color exec sh -c " + quote(script), columns, rows);
    server_->follow(kPane);
    resize(columns, rows);
}

Session::~Session() = default;  // the server killed with its driver

std::string Session::value(const std::string& format) {
    return server_->value("display-message -p -t " + std::string(kPane) + " " +
                          kit::tmux_quote(format));
}

void Session::keys(const std::string& tmux_keys) {
    server_->command("send-keys -t " + std::string(kPane) + tmux_words(tmux_keys));
}

void Session::literal(const std::string& text) {
    server_->send_literal(kPane, text);
}

std::string Session::screen() {
    return server_->capture(kPane);
}

std::string Session::screen_with_colours() {
    return server_->capture(kPane, "-e");
}

std::string Session::screen_joined() {
    return server_->capture(kPane, "-J");
}

std::string Session::history() {
    return server_->capture(kPane, "-S -");
}

std::string Session::tty() {
    return value("#{pane_tty}");
}

std::string Session::title() {
    return value("#{pane_title}");
}

std::string Session::row(int number) {
    std::istringstream lines(screen());
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i) {
        if (i == number) return line;
    }
    return {};
}

bool Session::wait_for(const std::string& text, std::chrono::seconds limit) {
    return wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; },
                      limit);
}

bool Session::wait_until(const std::function<bool(const std::string&)>& predicate,
                         std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const auto looked = Clock::now();
        if (predicate(screen())) return true;
        if (Clock::now() >= deadline) return false;
        if (server_->wait_for_output(std::min(deadline, looked + kLookAgain)))
            std::this_thread::sleep_until(std::min(deadline, looked + kLeastGap));
    }
}

bool Session::ended() {
    return fs::exists(status_file_) && fs::file_size(status_file_) > 0;
}

int Session::exit_status() {
    std::ifstream in(status_file_);
    int status = -1;
    in >> status;
    return status;
}

pid_t Session::command_pid() {
    const pid_t shell = server_->pane_pid(kPane);
    if (shell < 0) return -1;
    const std::string child = run("pgrep -P " + std::to_string(shell) + " | head -n 1");
    return child.empty() ? -1 : std::stoi(child);
}

void Session::resize(int columns, int rows) {
    server_->command("resize-window -t " + std::string(kPane) + " -x " + std::to_string(columns) +
                     " -y " + std::to_string(rows));
}

void Session::close_window() {
    server_->command("kill-pane -t " + std::string(kPane));
}

namespace {
std::string contents(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

std::string Session::settings_before() {
    return contents(before_file_);
}

std::string Session::settings_after() {
    return contents(after_file_);
}

bool Session::cursor_shown() {
    return value("#{cursor_flag}").starts_with("1");
}

bool Session::afterward_in_default_colours() {
    std::istringstream lines(screen_with_colours());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(kAfterward) == std::string::npos) continue;
        // Every SGR sequence on the line may only reset: 0, 39 (foreground), 49 (background).
        for (size_t at = line.find("\x1b["); at != std::string::npos;
             at = line.find("\x1b[", at + 1)) {
            const size_t end = line.find_first_not_of("0123456789;", at + 2);
            if (end == std::string::npos || line[end] != 'm') continue;
            std::istringstream parameters(line.substr(at + 2, end - at - 2));
            std::string parameter;
            while (std::getline(parameters, parameter, ';')) {
                if (parameter != "" && parameter != "0" && parameter != "39" && parameter != "49")
                    return false;
            }
        }
        return true;
    }
    return false;
}

}  // namespace e2e
