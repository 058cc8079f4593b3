/*
 * Runs the firmware on s51 as a child process and carries bytes between the PC's line and the
 * simulated UART. The constructor opens the ptys, starts the simulator, waits for the monitor's
 * answer and, with a console, for the first tick count. run() is then one poll loop in which bytes
 * pass through queues of timed entries and pace() stops and continues the child as the clock says.
 * cpu_main() parses the arguments, blocks the ending signals before a child exists, and prints the
 * line's path or runs a command on it.
 */
#include "board_cpu.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace board {
namespace {

using Clock = std::chrono::steady_clock;

// A byte and the time from which it may be written. write_due() stops at the first entry not yet
// due, so a queue leaves in the order it was filled.
struct Timed {
    std::uint8_t byte;
    Clock::time_point due;
};

// How the simulator is started: the ORBITA 535's controller and crystal, its UART on
// the given pty, the command file that maps the RAM into the code space, and the ROM.
constexpr const char* cpu_type = "C517";
constexpr const char* crystal = "11.0592M";
constexpr std::size_t output_kept = 2048;  // the end of what s51 printed
constexpr auto stop_grace = std::chrono::seconds(2);
// s51 flushes its pty when it takes it, so bytes sent before are lost: the line is
// offered only once the monitor has answered an attention byte.
constexpr auto answer_limit = std::chrono::seconds(20);
// Also the length of silence that ends the draining in wait_for_monitor().
constexpr int attention_every_ms = 200;
// The board's question on s51's console; how often a running board is looked at and
// the shortest hold (a SIGSTOP and a SIGCONT each).
constexpr const char* tick_count = "expression sim_ticks";
constexpr auto look_every = std::chrono::milliseconds(5);
// A lead shorter than this is not held for; pace() looks again after look_every, when it may have
// grown.
constexpr auto shortest_hold = std::chrono::milliseconds(1);

// A few bytes on a pty whose other end reads them at once: they fit, and a reader that
// is gone is no matter here.
void offer(int fd, const std::string& text) {
    [[maybe_unused]] const auto n = ::write(fd, text.data(), text.size());
}

// Keeps the descriptor out of the programs started with execvp: a pty end left open in a child
// would hide from the other side that the board has closed it.
void close_on_exec(int fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// firmware/ beside orbita-board in the build tree; installed, the folder make install
// put the images in, found from orbita-board's own (so DESTDIR and a moved PREFIX work).
std::string default_firmware() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "firmware";
    const fs::path beside = self.parent_path() / "firmware";
    const fs::path installed = (self.parent_path() / ORBITA_FIRMWARE_FROM_BIN).lexically_normal();
    // The installed folder is taken only when it has the ROM and the build tree's has not. With
    // neither, the build tree's path is returned and start_simulator() names it in its error.
    if (!fs::exists(beside / "rom.ihx", ec) && fs::exists(installed / "rom.ihx", ec))
        return installed.string();
    return beside.string();
}

void trace(const char* direction, const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) std::fprintf(stderr, "%s %02X\n", direction, bytes[i]);
}

// Writes the bytes of `queue` that are due; false when the descriptor takes no more
// for now (poll for POLLOUT).
bool write_due(int fd, std::deque<Timed>& queue, Clock::time_point now, const char* traced) {
    std::vector<std::uint8_t> chunk;
    for (const auto& t : queue) {
        if (t.due > now) break;
        chunk.push_back(t.byte);
    }
    if (chunk.empty()) return true;
    const ssize_t n = ::write(fd, chunk.data(), chunk.size());
    // A full descriptor is no error: the queue stays as it is and the caller waits for POLLOUT.
    if (n < 0) return !(errno == EAGAIN || errno == EWOULDBLOCK);
    if (traced) trace(traced, chunk.data(), static_cast<std::size_t>(n));
    // After a short write, say 3 bytes of 5, the first 3 leave the queue and the other 2 keep
    // their due times; false tells the caller to wait for room.
    queue.erase(queue.begin(), queue.begin() + n);
    return static_cast<std::size_t>(n) == chunk.size();
}

// Reads what is there into `queue`, each byte given its slot on the pacer. False on
// an end of file or an error other than "nothing yet".
bool read_into(int fd, std::deque<Timed>& queue, Pacer& pacer, Clock::time_point now,
               const char* traced) {
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    if (traced) trace(traced, buffer, static_cast<std::size_t>(n));
    for (ssize_t i = 0; i < n; ++i) queue.push_back({buffer[i], pacer.slot(now)});
    return true;
}

}  // namespace

bool cpu_requested(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--cpu") return true;
    return false;
}

// Takes out the options of the CPU-level board itself, refuses those that belong only to the
// protocol-level one, and leaves the rest to parse_options(). The first error ends the parse and
// comes back in line.error.
CpuArgs parse_cpu_options(const std::vector<std::string>& args) {
    CpuArgs out;
    out.cpu.firmware = default_firmware();
    // What the CPU-level board shares with the protocol-level one: the line.
    const std::set<std::string> with_value = {"--device", "--rate"};
    const std::set<std::string> flags = {"--hold-9600", "--trace", "--help", "-h"};
    std::vector<std::string> line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Without a '=' find() gives npos and the name is the whole argument. For --rate=100 the
        // name has 6 characters of 10, so the value is inline.
        const std::string name = arg.substr(0, arg.find('='));
        const bool inline_value = name.size() < arg.size();
        if (arg == "--cpu") continue;
        if (arg == "--free-running") {
            out.cpu.paced = false;
            continue;
        }
        if (arg == "--simulator-console") {
            out.cpu.console = true;
            continue;
        }
        if (name == "--firmware") {
            if (inline_value) {
                out.cpu.firmware = arg.substr(name.size() + 1);
            } else if (i + 1 < args.size()) {
                out.cpu.firmware = args[++i];
            } else {
                out.line.error = "--firmware needs a value";
                return out;
            }
            continue;
        }
        if (flags.count(name) == 0 && with_value.count(name) == 0) {
            // The bare name is tried on the other parser only to tell an option nobody knows from
            // one of the protocol-level board. A complaint of another kind, such as a missing
            // value, still means that the option is known.
            const std::string unknown = parse_options({name}).error;
            out.line.error = unknown.rfind("unknown option", 0) == 0
                                 ? unknown
                                 : name + " is an option of the protocol-level board, not of --cpu";
            return out;
        }
        line.push_back(arg);
        // A value in a word of its own goes along with its option, or the next turn would take it
        // for an option. When there is none, parse_options() gets the option alone and judges it.
        if (with_value.count(name) && !inline_value && i + 1 < args.size())
            line.push_back(args[++i]);
    }
    out.line = parse_options(line);
    return out;
}

std::string cpu_usage_text() {
    return R"(
The CPU-level board (orbita-board --cpu [--firmware DIR] [line options]):
  the real firmware (monitor and Forth, built from firmware/ with sdcc) on the
  simulator s51, started with DIR/rom.ihx and DIR/orbita535.cmd (DIR defaults to
  firmware/ beside orbita-board). Every byte goes to the simulated UART and back.
  Of the options above only --device, --hold-9600, --rate and --trace apply.
  The board keeps a real board's time (11.0592 MHz against the wall): the simulator
  is held while it is ahead; a machine too slow for it is said once on standard
  error, and the board then runs slower.
  --free-running  the simulator as fast as the machine lets it, a core all the time
  --simulator-console  a second pty, its path on the second line of standard
  output: each line written there is a command of s51 (expression sfr[0x90]: port
  1), whose answer comes back ending in a NUL; s51 reads it between runs of about a
  million instructions (1.5 to 2 s of the board's time).
  If the simulator ends by itself the board says so on standard error and ends with
  status 1, closing the line.
  --run [--] COMMAND ...  runs COMMAND with ORBITA_COM1 naming the board's line
  (orbita-board --cpu --run -- orbita --batch rom --send tests.f) and ends with
  its status (128 + n when signal n ended it); the simulator ends with it.
  COMMAND runs in a process group of its own: a signal for the board, or the
  simulator's end, ends the whole group (what COMMAND started too).
)";
}

CpuBoard::CpuBoard(const Options& options, const CpuOptions& cpu)
    : options_(options), paced_(cpu.paced) {
    if (!options.device.empty()) {
        line_ = open_device(options.device);
        path_ = options.device;
    } else {
        Pty pty = open_pty();
        line_ = std::move(pty.master);
        // The slave stays open here so that the master sees no hang-up while no program, or one
        // after another, has the line open.
        line_hold_ = std::move(pty.slave);
        path_ = pty.slave_path;
    }
    simulator_line_ = open_pty();
    // The tick count is asked on this console, so pacing needs it even when the user did not ask
    // for one. Free-running without --simulator-console has none, and then clock_ stays empty.
    if (paced_ || cpu.console) console_ = open_pty();
    if (cpu.console) user_console_ = open_pty();
    for (const int fd : {line_.get(), line_hold_.get(), simulator_line_.master.get(),
                         simulator_line_.slave.get(), console_.master.get(), console_.slave.get(),
                         user_console_.master.get(), user_console_.slave.get()})
        if (fd >= 0) close_on_exec(fd);
    start_simulator(cpu);
    wait_for_monitor();
    // Comes last so that the first tick count covers the start-up, which gives the clock its first
    // rate. A free-running board with a console waits here too: console_read() passes nothing to
    // the user until clock_ is set.
    if (console_.master) wait_for_clock();
}

// Puts the first question and reads the console until console_read() has made clock_ from the
// answer. Text without a number leaves clock_ empty, and the loop goes on to the deadline.
void CpuBoard::wait_for_clock() {
    questions_.ask(tick_count, SimulatorConsole::Owner::board);
    const auto deadline = Clock::now() + answer_limit;
    while (!clock_) {
        console_write();
        // Rounded up so that the last part of a millisecond is slept, not spun through with a
        // timeout of 0; zero or less means that the deadline has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) throw std::runtime_error("the simulator's console does not answer");
        pollfd fds[2] = {{console_.master.get(), POLLIN, 0}, {process_.get(), POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        if (fds[1].revents & POLLIN) throw std::runtime_error(simulator_ended());
        if (fds[0].revents & POLLIN) console_read();
    }
}

// Processor time the simulator has used, which stands still while it is stopped. A failed read
// gives zero, and BoardClock::sample() then keeps the rate it had.
BoardClock::ns CpuBoard::cpu_time() const {
    timespec t{};
    if (clock_gettime(cpu_clock_, &t) != 0) return {};
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// May be called at any moment: to_send() gives nothing while a command is unanswered, so a second
// one is not written on top of the first.
void CpuBoard::console_write() {
    const std::string command = questions_.to_send();
    if (!command.empty()) offer(console_.master.get(), command);
}

void CpuBoard::console_read() {
    char buffer[4096];
    const ssize_t n = ::read(console_.master.get(), buffer, sizeof buffer);
    if (n <= 0) return;
    for (const auto& answer : questions_.feed(buffer, static_cast<std::size_t>(n))) {
        if (answer.owner == SimulatorConsole::Owner::user) {
            // What s51 said as it started, before its first answer, is nobody's.
            if (clock_ && user_console_.master) offer(user_console_.master.get(), answer.text);
            continue;
        }
        if (const auto value = expression_value(answer)) {
            // The clock works on the low 32 bits, the same whether s51 prints the count signed or
            // unsigned: -1 and 4294967295 both become 0xFFFFFFFF. The unsigned difference in
            // sample() then carries over a wrap.
            const auto ticks = static_cast<std::uint32_t>(*value);
            // Must come from the same steady clock as the time pace() passes to hold(), since the
            // two are compared.
            const BoardClock::ns wall = Clock::now().time_since_epoch();
            if (clock_)
                clock_->sample(ticks, cpu_time(), wall);
            else
                clock_.emplace(ticks, cpu_time(), wall);
            if (clock_->fell_behind())
                std::fprintf(stderr,
                             "orbita-board: this machine cannot run the simulator at the board's "
                             "11.0592 MHz: the board runs slower than a real one\n");
        }
        // Asked again only after an answer to the board's own question, so a paced board has one
        // such question in the queue, not a growing number. It goes behind the user's waiting
        // lines, which thus get their turn. A free-running board asks just once, in
        // wait_for_clock().
        if (paced_) questions_.ask(tick_count, SimulatorConsole::Owner::board);
    }
    // The answer may have freed the front of the queue, so the next command goes out now; nothing
    // else would send it.
    console_write();
}

void CpuBoard::user_console_read() {
    char buffer[1024];
    const ssize_t n = ::read(user_console_.master.get(), buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
        // user_line_ lives on between reads, so a line may come in pieces. CR LF ends one command,
        // as the LF finds the line empty. Empty lines must not be queued: an empty command would
        // be found in whatever text feed() looks at.
        if (buffer[i] != '\r' && buffer[i] != '\n') {
            user_line_ += buffer[i];
        } else if (!user_line_.empty()) {
            questions_.ask(user_line_, SimulatorConsole::Owner::user);
            user_line_.clear();
        }
    }
    console_write();
}

// Sends a signal only on a change of state. The test of pid_ is needed because kill() takes -1 as
// every process it may signal and 0 as the caller's own group.
void CpuBoard::hold(bool held) {
    if (held == held_ || pid_ <= 0) return;
    ::kill(pid_, held ? SIGSTOP : SIGCONT);
    held_ = held;
}

// Stops or continues the simulator as the clock asks and returns when run() must call again;
// time_point::max() means that pacing needs no wake-up.
CpuBoard::Clock::time_point CpuBoard::pace(Clock::time_point now) {
    if (!paced_ || !clock_) return Clock::time_point::max();
    if (held_) {
        // Traffic on the line wakes the loop during a hold, and the end set at its start still
        // stands.
        if (now < held_until_) return held_until_;
        hold(false);
    }
    // With the board estimated at 10.020 s and the wall at 10.000 s the lead is 20 ms: the
    // simulator is stopped and held_until_ is now + 20 ms. With a lead of 0.5 ms it runs on and is
    // looked at again in 5 ms.
    const auto h = clock_->hold(cpu_time(), now.time_since_epoch());
    if (h < shortest_hold) return now + look_every;
    hold(true);
    held_until_ = now + std::chrono::duration_cast<Clock::duration>(h);
    return held_until_;
}

// Sends an attention byte, waits up to 200 ms for anything to come back and repeats, so about 100
// tries fit into the 20 s of answer_limit.
void CpuBoard::wait_for_monitor() {
    const int simulator = simulator_line_.master.get();
    const std::uint8_t attention = 0xFF;
    const auto deadline = Clock::now() + answer_limit;
    while (Clock::now() < deadline) {
        // EAGAIN means that the pty is full of attention bytes not yet read; that is waited out
        // like silence.
        if (::write(simulator, &attention, 1) != 1 && errno != EAGAIN)
            throw std::runtime_error(std::string("simulator line: ") + std::strerror(errno));
        pollfd fds[2] = {{simulator, POLLIN, 0}, {process_.get(), POLLIN, 0}};
        if (poll(fds, 2, attention_every_ms) < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        if (fds[1].revents & POLLIN) throw std::runtime_error(simulator_ended());
        if (fds[0].revents & POLLIN) {
            // The answer and the answers to the attention bytes still on their way.
            std::uint8_t buffer[256];
            // Reads until 200 ms pass without a byte. An answer left here would later reach the PC
            // as if the board had sent it unasked.
            do {
                while (::read(simulator, buffer, sizeof buffer) > 0) {
                }
                fds[0].revents = 0;
            } while (poll(fds, 1, attention_every_ms) > 0);
            return;
        }
    }
    throw std::runtime_error("the simulated board does not answer");
}

CpuBoard::~CpuBoard() {
    // Does nothing when simulator_ended() has already reaped the child, since pid_ is -1 by then.
    stop();
}

// Starts s51 and returns only once execvp has succeeded. The report pipe is close-on-exec: a
// successful exec closes it and the parent reads end of file, while a failed one sends its errno
// through it.
void CpuBoard::start_simulator(const CpuOptions& cpu) {
    namespace fs = std::filesystem;
    const std::string rom = (fs::path(cpu.firmware) / "rom.ihx").string();
    const std::string commands = (fs::path(cpu.firmware) / "orbita535.cmd").string();
    if (access(rom.c_str(), R_OK) != 0 || access(commands.c_str(), R_OK) != 0)
        throw std::runtime_error("no firmware in " + cpu.firmware +
                                 " (rom.ihx and orbita535.cmd are built by make when sdcc "
                                 "is installed)");

    int output[2], report[2];
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    std::vector<std::string> words = {
        cpu.simulator, "-t",     cpu_type, "-X", crystal, "-s", simulator_line_.slave_path,
        "-C",          commands, "-g"};
    // Its console without colours, each answer ending in a NUL.
    if (console_.master) words.insert(words.end(), {"-b", "-P", "-c", console_.slave_path});
    words.push_back(rom);
    // argv points into the strings of words, so words must not be changed from here on.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // Taken before the fork for the child's check: if the board died before prctl() took effect,
    // no death signal would come, but getppid() would no longer match.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Ended with the board even when the board is killed outright, held or not.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // The signal mask is inherited through fork and exec, and cpu_main() has blocked SIGTERM.
        // Without this the SIGTERM of stop() would stay pending, and each stop would take the
        // whole grace time and a SIGKILL.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        const int null = ::open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        // The copies made by dup2() are not close-on-exec, so the output pipe outlives the exec on
        // these two descriptors only.
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        execvp(argv[0], argv.data());
        const int e = errno;
        [[maybe_unused]] const auto n = ::write(report[1], &e, sizeof e);
        _exit(127);
    }
    ::close(output[1]);
    ::close(report[1]);
    // The parent's write ends had to be closed first: with its own copy of the report pipe open,
    // the read below would never see end of file.
    Fd report_read(report[0]);
    simulator_output_.reset(output[0]);
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    int e = 0;
    if (::read(report_read.get(), &e, sizeof e) == static_cast<ssize_t>(sizeof e)) {
        // Reaped here and pid_ reset, so that stop() does not signal a number that may belong to
        // another process.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("cannot start the simulator " + cpu.simulator + ": " +
                                 std::strerror(e) + " (apt-get install sdcc-ucsim)");
    }
    // A pidfd becomes readable when the process ends, which lets poll() wait for that along with
    // the lines, with no SIGCHLD handler.
    process_.reset(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    if (!process_) throw std::runtime_error(std::string("pidfd_open: ") + std::strerror(errno));
    if (clock_getcpuclockid(pid_, &cpu_clock_) != 0)
        throw std::runtime_error("the simulator's processor time cannot be read");
    // simulator_ended() reads this pipe until nothing is there, and must not wait should another
    // process still hold the other end. The flag belongs to the read end alone; s51's writes still
    // block.
    fcntl(simulator_output_.get(), F_SETFL, O_NONBLOCK);
}

void CpuBoard::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (held_) ::kill(pid_, SIGCONT);  // the SIGTERM is taken once it runs
    held_ = false;
    // Zero from poll() means that the grace time ran out with the simulator still alive. The
    // waitpid() below then reaps it in either case.
    pollfd fd{process_.get(), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::chrono::milliseconds(stop_grace).count())) == 0)
        ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// To be called once process_ is readable, so that waitpid() returns at once. Reaps the child and
// builds the message for the user.
std::string CpuBoard::simulator_ended() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    std::string said = "the simulator ended by itself";
    if (WIFEXITED(status))
        said += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    else if (WIFSIGNALED(status))
        said += " (signal " + std::to_string(WTERMSIG(status)) + ")";
    said += "; the board is gone";
    // A simulator that gave up says why on its last line.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(simulator_output_.get(), buffer, sizeof buffer)) > 0)
            output_tail_.append(buffer, static_cast<std::size_t>(n));
        // Cuts out the last line that is not blank. For "ab\ncd\r\n" end is 4 (the d), the newline
        // before it is at 2, start is 3, and the 2 characters "cd" are added.
        const auto end = output_tail_.find_last_not_of(" \r\n");
        if (end != std::string::npos) {
            const auto newline = output_tail_.rfind('\n', end);
            const auto start = newline == std::string::npos ? 0 : newline + 1;
            said += ": " + output_tail_.substr(start, end + 1 - start);
        }
    }
    return said;
}

// Carries bytes until something ends the board. An empty string means a signal, then in signal_,
// or that the watched descriptor became readable; otherwise the text says what was lost. The
// signals in `ending` must already be blocked, or they act in the usual way and do not reach the
// signalfd.
std::string CpuBoard::run(const sigset_t& ending, int watched) {
    Fd signals(signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!signals) throw std::runtime_error(std::string("signalfd: ") + std::strerror(errno));
    Pacer to_pc_pace(options_.bytes_per_second), to_board_pace(options_.bytes_per_second);
    std::deque<Timed> to_pc, to_board;
    // The PC's bytes are traced as they are read and the board's as they are written to the line.
    // The simulator's side passes nullptr, or each byte would show twice.
    const char* from_pc = options_.trace ? "<" : nullptr;
    const char* to_pc_traced = options_.trace ? ">" : nullptr;
    const int simulator = simulator_line_.master.get();
    bool line_open = true, output_open = true;
    bool line_full = false, simulator_full = false;

    for (;;) {
        const auto now = Clock::now();
        line_full = !write_due(line_.get(), to_pc, now, to_pc_traced);
        simulator_full = !write_due(simulator, to_board, now, nullptr);

        Clock::time_point next = pace(now);
        // A queue whose descriptor is full is left out: its front is already due and would make
        // the timeout 0 again and again. POLLOUT wakes the loop for it instead.
        if (!to_pc.empty() && !line_full) next = std::min(next, to_pc.front().due);
        if (!to_board.empty() && !simulator_full) next = std::min(next, to_board.front().due);
        // A descriptor of -1 (none watched, no console) is passed over by poll.
        pollfd fds[8] = {
            {signals.get(), POLLIN, 0},
            {process_.get(), POLLIN, 0},
            {simulator_output_.get(), static_cast<short>(output_open ? POLLIN : 0), 0},
            {simulator, static_cast<short>(POLLIN | (simulator_full ? POLLOUT : 0)), 0},
            {line_.get(), static_cast<short>((line_open ? POLLIN : 0) | (line_full ? POLLOUT : 0)),
             0},
            {watched, POLLIN, 0},
            {console_.master.get(), POLLIN, 0},
            {user_console_.master.get(), POLLIN, 0},
        };
        // Waits without limit when nothing is queued for a time and pacing asks for no look.
        int timeout_ms = -1;
        if (next != Clock::time_point::max()) {
            // Rounded up: 0.3 ms cut to 0 would spin until the byte is due. The cost is a wake-up
            // up to a millisecond late.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
            timeout_ms = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
        }
        if (poll(fds, 8, timeout_ms) < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        // Read again because poll() may have slept long; bytes that came in just now are given
        // slots from this time, not from before the sleep.
        const auto then = Clock::now();

        // The order of these checks decides between events of one wake-up: a signal comes before
        // the command's end, and that before the simulator's, so a command that finished still
        // gives its own status.
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(signals.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                signal_ = static_cast<int>(info.ssi_signo);
            return {};
        }
        if (watched >= 0 && (fds[5].revents & POLLIN)) return {};
        if (fds[1].revents & POLLIN) return simulator_ended();
        if (fds[2].revents & (POLLIN | POLLHUP)) {
            char buffer[1024];
            const ssize_t n = ::read(simulator_output_.get(), buffer, sizeof buffer);
            if (n > 0) {
                output_tail_.append(buffer, static_cast<std::size_t>(n));
                // Keeps the end, where the reason of a failure stands: 2000 bytes and 1024 more
                // make 3024, so the oldest 976 go.
                if (output_tail_.size() > output_kept)
                    output_tail_.erase(0, output_tail_.size() - output_kept);
            } else if (n == 0) {
                output_open = false;
            }
        }
        if (fds[6].revents & POLLIN) console_read();
        if (fds[7].revents & POLLIN) user_console_read();
        // The result is not needed here, as the simulator's end is told by its pidfd.
        if (fds[3].revents & POLLIN) read_into(simulator, to_pc, to_pc_pace, then, nullptr);
        if (fds[4].revents & POLLIN) {
            if (!read_into(line_.get(), to_board, to_board_pace, then, from_pc))
                return "the line " + path_ + " is lost";
        } else if (fds[4].revents & (POLLHUP | POLLERR)) {
            // Our hold on a pty's slave keeps this from happening there; a device that
            // hangs up is gone.
            if (!line_hold_) return "the line " + path_ + " is lost";
            line_open = false;
        }
    }
}

namespace {

// The terminal the board was started from, when the board's job is in its
// foreground: the command's group is given it while it runs. -1 otherwise.
int foreground_terminal() {
    return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp() ? STDIN_FILENO : -1;
}

// The terminal's foreground given to a group; SIGTTOU held meanwhile, since a group
// in the background that sets it is sent one.
void give_terminal(int terminal, pid_t group) {
    if (terminal < 0) return;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetpgrp(terminal, group);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The command, with the board's line as its COM1, in a process group of its own
// (whatever it starts is in it too, and is ended with it). Its pidfd, or -1 (errno
// set).
int start_command(const std::vector<std::string>& command, const std::string& line, pid_t& pid,
                  int terminal) {
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    pid = fork();
    if (pid == 0) {
        // The group must exist before the terminal can be given to it; its number is the child's
        // own pid.
        setpgid(0, 0);
        give_terminal(terminal, getpid());
        // The board's blocked signals would pass through the exec, and Ctrl-C or end_group()'s
        // SIGTERM would then not reach the command.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        setenv("ORBITA_COM1", line.c_str(), 1);
        execvp(argv[0], argv.data());
        const int e = errno;
        [[maybe_unused]] const auto n = ::write(report[1], &e, sizeof e);
        _exit(127);
    }
    // Both sides set the group: whichever runs first, no signal finds it unmade.
    if (pid > 0) setpgid(pid, pid);
    ::close(report[1]);
    int e = 0;
    const bool failed =
        pid < 0 || ::read(report[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e);
    ::close(report[0]);
    // The child may have taken the terminal before its exec failed, so the board takes it back
    // after reaping it.
    if (failed) {
        if (pid > 0) waitpid(pid, nullptr, 0);
        give_terminal(terminal, getpgrp());
        errno = pid < 0 ? errno : e;
        return -1;
    }
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// The command's status as a shell gives it.
int status_of(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return 1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A command ended by SIGKILL, number 9, gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The command's group ended: the signal to all of it, a moment for the command to end
// by itself, then SIGKILL for whatever of the group is left.
void end_group(pid_t pid, int pidfd, int signal_number) {
    ::kill(-pid, signal_number);
    pollfd fd{pidfd, POLLIN, 0};
    // The pidfd tells only of the command itself. The SIGKILL follows whatever poll() says, for
    // members of the group that outlive it.
    poll(&fd, 1, static_cast<int>(std::chrono::milliseconds(stop_grace).count()));
    ::kill(-pid, SIGKILL);
}

// A signal for the board while the command runs goes to the command's group.
int end_command(pid_t pid, int pidfd, int signal_number) {
    end_group(pid, pidfd, signal_number);
    // Reaped only after the group's last signal: until then the pid, which is also the group's
    // number, cannot pass to another process.
    status_of(pid);
    // Tells which signal the board took, however the command ended: 130 for SIGINT, number 2.
    return 128 + signal_number;
}

}  // namespace

int cpu_main(const std::vector<std::string>& all_args) {
    std::vector<std::string> args, command;
    for (std::size_t i = 0; i < all_args.size(); ++i) {
        if (all_args[i] != "--run") {
            args.push_back(all_args[i]);
            continue;
        }
        // All that follows --run is the command's, even words that look like the board's options,
        // and one leading -- is dropped. From "--cpu --run -- orbita --batch rom" args gets --cpu
        // and command gets orbita, --batch and rom.
        command.assign(all_args.begin() + static_cast<std::ptrdiff_t>(i) + 1, all_args.end());
        if (!command.empty() && command.front() == "--") command.erase(command.begin());
        if (command.empty()) {
            std::fprintf(stderr, "orbita-board: --run needs a command\n(try --help)\n");
            return 2;
        }
        break;
    }
    const CpuArgs parsed = parse_cpu_options(args);
    if (parsed.line.help) {
        std::fputs((usage_text() + cpu_usage_text()).c_str(), stdout);
        return 0;
    }
    if (!parsed.line.error.empty()) {
        std::fprintf(stderr, "orbita-board: %s\n(try --help)\n", parsed.line.error.c_str());
        return 2;
    }
    sigset_t ending;
    sigemptyset(&ending);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    // Blocked before the board is made, so a signal that comes during the start-up stays pending
    // and is taken by run() in its first turn.
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    // A write to a pipe whose reader is gone then fails with an error and does not end the board.
    // Both children set the default again before their exec.
    signal(SIGPIPE, SIG_IGN);
    try {
        // Its destructor stops the simulator on each way out of this block.
        CpuBoard board(parsed.line.options, parsed.cpu);
        if (!command.empty()) {
            // Asked before the command starts, since the command's group then holds the
            // foreground.
            const int terminal = foreground_terminal();
            pid_t pid = -1;
            Fd process(start_command(command, board.path(), pid, terminal));
            if (!process) {
                std::fprintf(stderr, "orbita-board: cannot run %s: %s\n", command.front().c_str(),
                             std::strerror(errno));
                return 127;
            }
            const std::string said = board.run(ending, process.get());
            int status;
            // Must be looked at first: run() returns an empty string for a signal as well as for
            // the command's own end.
            if (board.signal_taken() != 0) {
                status = end_command(pid, process.get(), board.signal_taken());
            } else if (!said.empty()) {
                // The board is gone: the command, on a dead line, is ended as by a signal.
                std::fprintf(stderr, "orbita-board: %s\n", said.c_str());
                end_command(pid, process.get(), SIGTERM);
                status = 1;
            } else {
                status = status_of(pid);
                // What it started and left behind would stay on a line that is gone.
                ::kill(-pid, SIGTERM);
            }
            give_terminal(terminal, getpgrp());
            return status;
        }
        std::printf("%s\n", board.path().c_str());
        if (!board.console_path().empty()) std::printf("%s\n", board.console_path().c_str());
        // Into a pipe stdout is buffered, and run() may go on for hours; without the flush a
        // program waiting for the path would not get it.
        std::fflush(stdout);
        const std::string said = board.run(ending);
        if (!said.empty()) {
            std::fprintf(stderr, "orbita-board: %s\n", said.c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orbita-board: %s\n", e.what());
        return 1;
    }
}

}  // namespace board
