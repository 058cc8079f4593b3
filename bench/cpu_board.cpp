// The CPU-level board (orbita-board --cpu: the firmware on s51): what the simulator
// costs while the board waits, and how quickly the firmware answers on an unpaced
// line, with the simulator as fast as the machine lets it (--free-running); and with
// the board's time held to the wall's (orbita-board's own way), what the simulator
// costs and how long 1000 MS takes. orbita-board runs as a child; the bench plays the
// PC on its line.
//
//   build/bench/bench_cpu_board
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class Board {
  public:
    explicit Board(bool paced) {
        const fs::path program =
            fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "orbita-board";
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        const pid_t bench = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != bench) _exit(127);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            if (paced)
                execl(program.c_str(), program.c_str(), "--cpu", static_cast<char*>(nullptr));
            else
                execl(program.c_str(), program.c_str(), "--cpu", "--free-running",
                      static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string path;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') path += c;
        close(out[0]);
        if (path.empty()) throw std::runtime_error("orbita-board --cpu did not start");
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        tcgetattr(fd_, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd_, TCSANOW, &raw);
        std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                               "/children");
        children >> simulator_;
    }
    ~Board() {
        close(fd_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    void write(const Bytes& b) {
        for (std::size_t done = 0; done < b.size();) {
            const ssize_t n = ::write(fd_, b.data() + done, b.size() - done);
            if (n <= 0) throw std::runtime_error("write");
            done += static_cast<std::size_t>(n);
        }
    }
    void write(const std::string& s) { write(Bytes(s.begin(), s.end())); }
    Bytes read(std::size_t n) {
        Bytes got;
        std::uint8_t chunk[4096];
        while (got.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) throw std::runtime_error("no answer");
            const ssize_t r = ::read(fd_, chunk, std::min(sizeof chunk, n - got.size()));
            if (r <= 0) throw std::runtime_error("line lost");
            got.insert(got.end(), chunk, chunk + r);
        }
        return got;
    }
    // The simulator's CPU time so far, in seconds, and its resident set in MB.
    double cpu_seconds() const {
        std::ifstream stat("/proc/" + std::to_string(simulator_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoul(field);
            if (i == 15) stime = std::stoul(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    double resident_mb() const {
        std::ifstream status("/proc/" + std::to_string(simulator_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }
    bool in_forth = false;

  private:
    pid_t pid_ = -1;
    pid_t simulator_ = -1;
    int fd_ = -1;
};

Board& board() {
    static Board b(false);
    return b;
}

Board& paced_board() {
    static Board b(true);
    return b;
}

// Brings the board to the monitor from either mode, so the benchmarks do not depend on their
// order. The one-byte answer is consumed before the flag changes.
void monitor(Board& b) {
    if (!b.in_forth) return;
    b.write(Bytes{0x87});
    b.read(1);
    b.in_forth = false;
}

void forth(Board& b) {
    if (b.in_forth) return;
    const std::string greeting = "ORBITA 535 eFORTH 1.0 en ROM\r\n ok\r\n";
    b.write(Bytes{0x86, 0x01, 0x00, 0x01});
    // One byte of answer and then the greeting, 35 characters with its line ends: 36 in all. The
    // greeting's text serves only for its length; what arrives is not compared.
    b.read(1 + greeting.size());
    b.in_forth = true;
}

// The share of a core that the simulator takes while the 8051 waits for a byte.
void simulator_while_the_board_waits(benchmark::State& state, Board& b) {
    double cores = 0;
    for (auto _ : state) {
        const double before = b.cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        cores = (b.cpu_seconds() - before) / wall.count();
    }
    state.counters["cores"] = cores;
    state.counters["resident_MB"] = b.resident_mb();
}
void BM_SimulatorWhileTheBoardWaits(benchmark::State& state) {
    simulator_while_the_board_waits(state, board());
}
BENCHMARK(BM_SimulatorWhileTheBoardWaits)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_PacedSimulatorWhileTheBoardWaits(benchmark::State& state) {
    simulator_while_the_board_waits(state, paced_board());
}
BENCHMARK(BM_PacedSimulatorWhileTheBoardWaits)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "1000 MS" from its CR to its " ok" on the paced board: a second on a real one (the
// board's time is estimated between the simulator's answers, about every 1.5 s, and
// put right at each: a figure a few percent off a second).
void BM_PacedThousandMs(benchmark::State& state) {
    Board& b = paced_board();
    forth(b);
    const std::string line = "1000 MS";
    for (auto _ : state) {
        state.PauseTiming();
        b.write(line);
        b.read(line.size());
        state.ResumeTiming();
        b.write(std::string("\r"));
        b.read(5);
    }
}
BENCHMARK(BM_PacedThousandMs)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The monitor's attention byte there and back.
void BM_MonitorAttention(benchmark::State& state) {
    Board& b = board();
    monitor(b);
    for (auto _ : state) {
        b.write(Bytes{0xFF});
        b.read(1);
    }
}
BENCHMARK(BM_MonitorAttention)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A write memory command of 4096 bytes, as fast as the simulated UART takes them.
void BM_MonitorWrite4096(benchmark::State& state) {
    Board& b = board();
    monitor(b);
    Bytes command = {0x83, 0x90, 0x00, 0x10, 0x00};
    // The sum covers the bytes after the leading 0x83, modulo 256. It starts at 0x90 + 0x10 =
    // 0xA0, as the other two header bytes are zero, and the loop adds the data.
    std::uint8_t sum = 0x90 + 0x10;
    for (int i = 0; i < 4096; ++i) {
        command.push_back(static_cast<std::uint8_t>(i * 7));
        sum = static_cast<std::uint8_t>(sum + i * 7);
    }
    command.push_back(sum);
    for (auto _ : state) {
        // 4102 bytes go out: 5 of header, 4096 of data and the sum. The single byte of answer ends
        // the measured time.
        b.write(command);
        if (b.read(1) != Bytes{0x83}) state.SkipWithError("not stored");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_MonitorWrite4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Forth's echo of one character.
void BM_ForthEcho(benchmark::State& state) {
    Board& b = board();
    forth(b);
    for (auto _ : state) {
        b.write(std::string("x"));
        b.read(1);
    }
    b.write(std::string("\b"));
    b.read(1);
}
BENCHMARK(BM_ForthEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A line from its CR to the end of its answer: "1 2 + ." answered "3  ok".
void BM_ForthLine(benchmark::State& state) {
    Board& b = board();
    forth(b);
    const std::string line = "1 2 + .";
    for (auto _ : state) {
        state.PauseTiming();
        b.write(line);
        // The echo of the 7 characters is taken while the clock is stopped; left on the line, it
        // would be read below as the answer.
        b.read(line.size());
        state.ResumeTiming();
        b.write(std::string("\r"));
        // Two characters for the printed number and the five of " ok\r\n".
        b.read(7);
    }
}
BENCHMARK(BM_ForthLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// A thousand turns of an empty DO LOOP: the inner interpreter's pace.
void BM_ForthThousandLoops(benchmark::State& state) {
    Board& b = board();
    forth(b);
    b.write(std::string(": MIL 1000 0 DO LOOP ;\r"));
    // The echo of the 22 characters before the CR, then the five of " ok\r\n". The word is
    // compiled once, outside the timed loop.
    b.read(22 + 5);
    for (auto _ : state) {
        b.write(std::string("MIL\r"));
        // The echo of MIL and " ok\r\n", 8 bytes; the time therefore includes the echo and the
        // lookup of the word besides the 1000 turns.
        b.read(3 + 5);
    }
}
BENCHMARK(BM_ForthThousandLoops)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
