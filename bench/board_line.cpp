// orbita-board's line: the rate it holds with --hold-9600 (960 bytes a second each
// way, it should report close to 960) and unpaced, and the CPU it uses while idle.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "board.h"

namespace {

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool read_exactly(int fd, std::size_t n) {
    std::vector<std::uint8_t> buf(4096);
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        const ssize_t r = read(fd, buf.data(), std::min(buf.size(), n - got));
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The board answers a read memory command of `length` bytes: length + 2 bytes back.
void read_block(benchmark::State& state, unsigned bytes_per_second) {
    board::Options o;
    o.bytes_per_second = bytes_per_second;
    auto b = board::Board::start(o);
    const int fd = open(b->path().c_str(), O_RDWR | O_NOCTTY);
    const auto length = static_cast<std::uint16_t>(state.range(0));
    const std::uint8_t hi = static_cast<std::uint8_t>(length >> 8);
    const std::uint8_t lo = static_cast<std::uint8_t>(length);
    const std::uint8_t cmd[] = {0x82, 0x80, 0x00,
                                hi,   lo,   static_cast<std::uint8_t>(0x80 + hi + lo)};
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (write(fd, cmd, sizeof cmd) != sizeof cmd || !read_exactly(fd, length + 2u)) {
            state.SkipWithError("line failed");
            break;
        }
        bytes += length + 2u;
    }
    state.counters["bytes_per_second"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
    close(fd);
}

void BM_ReadBlockHeld9600(benchmark::State& state) {
    read_block(state, board::bytes_per_second_9600);
}
BENCHMARK(BM_ReadBlockHeld9600)
    ->Arg(958)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ReadBlockUnpaced(benchmark::State& state) {
    read_block(state, 0);
}
BENCHMARK(BM_ReadBlockUnpaced)->Arg(2048)->Arg(65535)->UseRealTime();

// One second of a board with its slave open by nobody but itself.
void BM_IdleBoardCpu(benchmark::State& state) {
    auto b = board::Board::start();
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpu_seconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu += cpu_seconds() - before;
    }
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleBoardCpu)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
