// How much a pty holds for a reader that does not read: bytes written to the master
// (the board's end) while nobody reads the raw slave (the program's end), until the
// write would block. On a pty the writer then waits; a serial line does not wait,
// and what finds no room is lost. Figures: held_bytes, readable_bytes (what the
// slave's read buffer has of it), seconds_at_9600 (at 960 bytes a second).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

void PtyHoldsForAReaderThatDoesNotRead(benchmark::State& state) {
    const size_t chunk = static_cast<size_t>(state.range(0));
    const std::vector<char> bytes(chunk, 'x');
    long held = 0;
    int readable = 0;
    for (auto _ : state) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            state.SkipWithError("no pty");
            return;
        }
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        held = 0;
        for (;;) {
            const ssize_t n = write(master, bytes.data(), bytes.size());
            if (n > 0) {
                held += n;
            } else if (n < 0 && errno == EAGAIN) {
                // The kernel moves bytes to the slave's read buffer by a worker: give
                // it a moment, then the buffers are full for good.
                usleep(100000);
                const ssize_t again = write(master, bytes.data(), bytes.size());
                if (again <= 0) break;
                held += again;
            } else {
                break;
            }
        }
        ioctl(slave, FIONREAD, &readable);
        close(slave);
        close(master);
    }
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["readable_bytes"] = readable;
    state.counters["seconds_at_9600"] = static_cast<double>(held) / 960.0;
}
BENCHMARK(PtyHoldsForAReaderThatDoesNotRead)->Arg(1)->Arg(256)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
