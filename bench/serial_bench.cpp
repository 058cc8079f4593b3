// Figures for the serial driver on the emulated PC, over a pty whose master plays
// the board (not pass/fail):
//   - CPU used while the program waits, in recibe_rs232c and in a
//     seriell_rx_status + halt poll loop, with the real 18.2 Hz clock;
//   - bytes a second moved from the pty into the ring with the reader keeping up.
// Usage: bench_serial [seconds of each wait, default 10] [megabytes, default 16]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <pc/dos.h>

#include "pc/core/machine.h"
#include "transmit.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Wait>
void measure_wait(const char* name, double seconds, Wait wait) {
    const auto start = Clock::now();
    const double cpu_before = cpu_seconds();
    long rounds = 0;
    while (seconds_since(start) < seconds) {
        wait();
        ++rounds;
    }
    const double wall = seconds_since(start);
    const double cpu = cpu_seconds() - cpu_before;
    std::printf("%-34s %6.1f s wall  %7.4f s CPU  %6.3f %% of one core  (%ld rounds)\n", name, wall,
                cpu, 100.0 * cpu / wall, rounds);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double megabytes = argc > 2 ? std::atof(argv[2]) : 16.0;

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("posix_openpt");
        return 1;
    }
    pc::Config config;
    config.console = pc::ConsoleKind::headless;
    config.clock = pc::ClockKind::real;
    config.stdio_on_console = false;
    config.com1_device = ::ptsname(master);
    pc::power_on(config);
    InitCom(1, 9600);

    // The board stays silent: each call waits out its 10 to 11 ticks.
    measure_wait("idle in recibe_rs232c", seconds, [] { (void)recibe_rs232c(); });
    measure_wait("idle in seriell_rx_status + halt", seconds, [] {
        if (seriell_rx_status()) (void)recibe_rs232c();
        halt();
    });

    const size_t total = static_cast<size_t>(megabytes * 1024 * 1024);
    std::thread board([&] {
        std::vector<uint8_t> chunk(64 * 1024);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i);
        size_t done = 0;
        while (done < total) {
            const ssize_t w = ::write(master, chunk.data(), std::min(chunk.size(), total - done));
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
    });
    const auto start = Clock::now();
    const double cpu_before = cpu_seconds();
    size_t got = 0;
    size_t wrong = 0;
    while (got < total) {
        const contador byte = recibe_rs232c();
        if (byte < 0) break;
        if (byte != static_cast<contador>((got % (64 * 1024)) & 0xFF)) ++wrong;
        ++got;
    }
    const double wall = seconds_since(start);
    const double cpu = cpu_seconds() - cpu_before;
    board.join();
    std::printf("%-34s %zu bytes in %.3f s: %.2f MB/s (%.1f s CPU, %zu out of order)\n",
                "pty -> ring, reader keeping up", got, wall, got / wall / 1e6, cpu, wrong);

    termina_rs232c();
    pc::power_off();
    ::close(master);
    return 0;
}
