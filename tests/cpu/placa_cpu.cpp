/*
 * Runs the board as a child process and gives a test its serial line. The constructor forks, reads
 * the line's path from the child's standard output through a pipe, and leaves a pidfd that wait()
 * polls for the child's end. Standard error goes to a file in the test's folder, which said()
 * reads back at any time. A Cable then opens the printed path and moves raw bytes, with its reads
 * bounded in time. Processor time comes from /proc, through the board's first child.
 */
#include "placa_cpu.h"

#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace cpu {

namespace fs = std::filesystem;

fs::path firmware(const std::string& name) {
    return fs::path(ORBITA_BINARY_DIR) / "firmware" / name;
}

std::string missing() {
    for (const char* name : {"rom.ihx", "eforth.bin", "orbita535.cmd"})
        if (!fs::exists(firmware(name)))
            return "no firmware built (sdcc is not installed: apt-get install sdcc sdcc-ucsim)";
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    // An empty PATH entry is skipped, and an unset PATH gives no entries at all, so the simulator
    // counts as missing.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / "s51").c_str(), X_OK) == 0) return {};
    return "no simulator s51 (apt-get install sdcc-ucsim)";
}

PlacaCpu::PlacaCpu(const fs::path& folder, Arranque arranque)
    : errors_(folder / ".orbita-board.stderr") {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Made before the fork: the child only calls what is safe there.
    const std::string program = (fs::path(ORBITA_BINARY_DIR) / "orbita-board").string();
    std::vector<const char*> argv = {program.c_str(), "--cpu"};
    if (!arranque.paced) argv.push_back("--free-running");
    if (arranque.console) argv.push_back("--simulator-console");
    argv.push_back(nullptr);
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A test killed outright (a time-out) takes its board, and so the simulator, along.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal is armed only from the prctl on. If the test died before it, no signal
        // would come, but the parent has changed by then and the child leaves by itself.
        if (getppid() != test) _exit(127);
        if (chdir(folder.c_str()) != 0) _exit(127);
        // The copy made by dup2 lacks close-on-exec, so it outlives execv while both original pipe
        // ends close.
        dup2(out[1], STDOUT_FILENO);
        const int err = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        execv(program.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    // With this copy left open, the read below would never see end of file when the child dies
    // before printing a line.
    close(out[1]);
    if (pid_ < 0) throw std::runtime_error("fork");
    process_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') device_ += c;
    while (arranque.console && ::read(out[0], &c, 1) == 1 && c != '\n') console_ += c;
    close(out[0]);
    if (device_.empty()) {
        const int status = wait(std::chrono::seconds(30));
        if (status < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // A constructor that throws gets no destructor call, so the child and the pidfd are
        // released here.
        if (process_ >= 0) close(process_);
        throw std::runtime_error("orbita-board --cpu printed no line (status " +
                                 std::to_string(status) + "): " + said());
    }
}

PlacaCpu::~PlacaCpu() {
    // After wait() has reaped the child, pid_ is -1, and kill with -1 would signal every process
    // the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (process_ >= 0) close(process_);
}

pid_t PlacaCpu::simulator() const {
    std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                           "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

std::chrono::milliseconds PlacaCpu::simulator_cpu() const {
    const pid_t s51 = simulator();
    if (s51 <= 0) return {};
    std::ifstream stat("/proc/" + std::to_string(s51) + "/stat");
    std::string text;
    std::getline(stat, text);
    // After the command's name in parentheses: the state, then fields 4 to 13, then
    // utime and stime in clock ticks.
    const size_t paren = text.rfind(')');
    // No text was read, as when the process ended in between: that counts as zero.
    if (paren == std::string::npos) return {};
    std::istringstream fields(text.substr(paren + 1));
    std::string skipped;
    for (int i = 3; i <= 13; ++i) fields >> skipped;
    long long user = 0, system = 0;
    fields >> user >> system;
    // At 100 ticks a second, 200 user and 50 system ticks give 2500 ms.
    return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

int PlacaCpu::wait(std::chrono::seconds limit) {
    pollfd ended{process_, POLLIN, 0};
    if (poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(limit).count())) <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A death by signal is told from an exit: SIGTERM, 15, gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string PlacaCpu::said() const {
    std::ifstream in(errors_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Cable::Cable(const std::string& device) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + device);
    termios raw{};
    tcgetattr(fd_, &raw);
    // Otherwise the terminal layer could echo bytes, turn CR into NL and hold input until a line
    // is complete.
    cfmakeraw(&raw);
    tcsetattr(fd_, TCSANOW, &raw);
}

Cable::~Cable() {
    if (fd_ >= 0) close(fd_);
}

void Cable::write(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (w <= 0) throw std::runtime_error("line write");
        done += static_cast<size_t>(w);
    }
}

void Cable::write(const std::string& text) {
    write(std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Cable::read(size_t n, std::chrono::milliseconds limit) {
    return kit::read_bytes(fd_, n, limit);
}

std::string Cable::read_text(size_t n) {
    const auto bytes = read(n);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Cable::read_to(const std::string& end, std::chrono::milliseconds limit) {
    std::vector<uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The whole text is tested after each chunk, so an ending split over two reads is still found.
    // Bytes that follow it in the same chunk hide it, and reading goes on.
    while (!std::string(got.begin(), got.end()).ends_with(end)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t chunk[4096];
        const ssize_t r = ::read(fd_, chunk, sizeof chunk);
        if (r <= 0) break;
        got.insert(got.end(), chunk, chunk + r);
    }
    return got;
}

}  // namespace cpu
