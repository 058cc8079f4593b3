// Figures for the console: the CPU time to take 1 MB of printf("%c") output (all
// 256 codes) through the screen model, and through the renderer into a pty as the
// user's terminal would get it.
//   bench_console_render                  (the probe is found next to the tests)
//   ORBITA_PROBE=path bench_console_render
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/core/machine.h"

namespace {

constexpr long kBytes = 1 << 20;

std::string probe_path() {
    if (const char* path = std::getenv("ORBITA_PROBE")) return path;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "tests" / "pc_console_probe").string();
}

void BM_PrintfIntoTheModel(benchmark::State& state) {
    pc::Config config;
    config.console = pc::ConsoleKind::headless;
    config.clock = pc::ClockKind::manual;
    pc::power_on(config);
    for (auto _ : state) {
        for (long i = 0; i < kBytes; ++i) std::printf("%c", static_cast<int>(i & 0xFF));
    }
    pc::power_off();
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PrintfIntoTheModel)->Unit(benchmark::kMillisecond);

// The probe floods its console, a pty of 80 x 25; its CPU time (user + system)
// is the figure, the bytes the terminal got a counter.
void BM_PrintfThroughTheRendererIntoAPty(benchmark::State& state) {
    const std::string probe = probe_path();
    double terminal_bytes = 0;
    for (auto _ : state) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            state.SkipWithError("no pty");
            return;
        }
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ioctl(master, TIOCSWINSZ, &size);
        const std::string slave_name = ptsname(master);
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            const int slave = open(slave_name.c_str(), O_RDWR);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            execl(probe.c_str(), probe.c_str(), "flood", std::to_string(kBytes).c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                terminal_bytes += static_cast<double>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;  // EIO: the probe ended and closed the pty
            }
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        close(master);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed");
            return;
        }
        const double cpu_s =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(cpu_s);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
    state.counters["terminal_bytes"] =
        benchmark::Counter(terminal_bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrintfThroughTheRendererIntoAPty)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
