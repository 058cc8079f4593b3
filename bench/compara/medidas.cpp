/*
 * Takes the figures of one program in a tmux pane by acting as the board on the master side of its
 * pty. Bytes are written to or read from the pty, the result is looked for in captures of the
 * pane, and CPU time and switches are the difference between readings of the process before and
 * after. Latency tries collect samples in milliseconds, which spread() reduces to a median and a
 * 90th percentile. The measurements share one pane and pty, so they must run one after another.
 */
#include "medidas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "proceso.h"

namespace compara {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Gaps between tries that do not keep one phase against a program's own clock
// (a 20 ms flush, a tick of 55 ms).
void pause_between_tries(int attempt) {
    // The first waits are 15, 32, 49 and 25 ms. As 17 and 41 have no common factor, all 41 values
    // from 15 to 55 ms come up before one repeats.
    std::this_thread::sleep_for(milliseconds(15 + (attempt * 17) % 41));
}

// Tries after which a program that answered none is given up, so that a deaf one
// costs seconds.
constexpr int give_up = 5;

// Makes whole lines of 80 bytes: 8 for the number and its space, 70 of text, 2 for the line end.
// The block can pass the asked size by up to 79 bytes, hence the larger reserve. line_number is
// the caller's, so the next block goes on counting.
std::string text_block(std::size_t bytes, std::size_t& line_number) {
    std::string block;
    block.reserve(bytes + 80);
    static const char words[] =
        "The quick brown fox jumps over the lazy dog; 0123456789 ok: PACK THE BOX "
        "with five dozen liquor jugs! (a+b)*c = d/e - f%g <html> [x] {y} #z $w @v ~u ^t `s'r";
    // Leaves out the terminating null, which would otherwise be sent as part of the text.
    const std::size_t count = sizeof words - 1;
    while (block.size() < bytes) {
        char head[16];
        std::snprintf(head, sizeof head, "%07zu ", line_number);
        block += head;
        // 70 printable characters after the number: 78 a line, no wrap at 80
        for (std::size_t k = 0; k < 70; ++k) block += words[(line_number * 7 + k) % count];
        block += "\r\n";
        ++line_number;
    }
    return block;
}

// Runs through 0x20 to 0xFF again and again: k = 223 gives 0xFF and k = 224 is back at 0x20. It
// holds no control codes below 0x20, so no line ends either.
std::string byte_block(std::size_t bytes) {
    std::string block(bytes, ' ');
    for (std::size_t k = 0; k < bytes; ++k) block[k] = static_cast<char>(0x20 + k % 0xE0);
    return block;
}

}  // namespace

// Works on its own copy, as it sorts it. Without samples only the lost count is set.
Spread spread(std::vector<double> samples_ms, int lost) {
    Spread result;
    result.lost = lost;
    if (samples_ms.empty()) return result;
    std::sort(samples_ms.begin(), samples_ms.end());
    const std::size_t n = samples_ms.size();
    result.median_ms = n % 2 ? samples_ms[n / 2] : (samples_ms[n / 2 - 1] + samples_ms[n / 2]) / 2;
    // The rank is rounded up and then made an index: 5 samples give 4.5, so rank 5 and index 4,
    // the largest; a single sample gives index 0.
    const auto p90 = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(n))) - 1;
    result.p90_ms = samples_ms[std::min(p90, n - 1)];
    return result;
}

std::optional<Clock::time_point> wait_for_text(Tmux& tmux, const std::string& session,
                                               const std::string& text, milliseconds limit,
                                               int poll_ms) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const std::string screen = tmux.capture(session);
        // The time is taken after the capture returns, so it includes the capture's own cost. The
        // text is searched before the deadline is checked, so at least one capture is always
        // looked at.
        const auto seen = Clock::now();
        if (screen.find(text) != std::string::npos) return seen;
        if (seen >= deadline) return std::nullopt;
        if (poll_ms > 0) std::this_thread::sleep_for(milliseconds(poll_ms));
    }
}

Idle idle(const Running& program, std::chrono::seconds span) {
    Idle result;
    const double before = cpu_seconds(program.pid);
    const Scheduled first = scheduled(program.pid);
    std::this_thread::sleep_for(span);
    const double after = cpu_seconds(program.pid);
    const Scheduled last = scheduled(program.pid);
    // Stored only if both readings worked; otherwise the field keeps its initial value, which
    // measure() tests for.
    if (before >= 0 && after >= 0) result.cpu_seconds = after - before;
    result.scheduled_ms = (last.cpu_ns - first.cpu_ns) / 1e6;
    result.runs = last.runs - first.runs;
    return result;
}

Throughput throughput(const Running& program, Payload payload) {
    constexpr std::size_t megabyte = 1 << 20;
    // At least 1 MB; more while the CPU used is too few kernel ticks to be a figure.
    constexpr double enough_cpu_seconds = 1.0;
    constexpr std::size_t most_megabytes = 16;
    // A program slower than the limit is measured on what it took by then.
    constexpr auto writing_limit = std::chrono::seconds(30);
    constexpr auto showing_limit = milliseconds(30000);

    Throughput result;
    program.pty.drain();
    std::size_t line_number = 0;
    const pid_t server = program.tmux.server_pid();
    const double server_before = cpu_seconds(server);
    const double before = cpu_seconds(program.pid);
    const auto start = Clock::now();
    std::size_t written = 0;
    bool complete = true;
    // Goes on block by block until 16 MB are written, the program has used 1 s of CPU, half the
    // writing limit is over or a write was cut short.
    do {
        const std::string block = payload == Payload::text_crlf ? text_block(megabyte, line_number)
                                                                : byte_block(megabyte);
        std::size_t put = 0;
        complete = program.pty.write_all(block, start + writing_limit, put);
        // Added even when the block was cut, so the rate rests on the bytes that really went out.
        written += put;
    } while (complete && written < most_megabytes * megabyte &&
             cpu_seconds(program.pid) - before < enough_cpu_seconds &&
             Clock::now() - start < writing_limit / 2);
    result.megabytes = static_cast<double>(written) / megabyte;
    char marker[40];
    // The letter keeps a marker of the other payload, still on the screen, from matching. One text
    // block is 13108 lines or 1048640 bytes, so the number is 13108 + 48730 = 61838.
    std::snprintf(marker, sizeof marker, "EndOfRun%c%05zu",
                  payload == Payload::text_crlf ? 'T' : 'B', line_number + written % 99991);
    result.cut = !complete;
    std::size_t put = 0;
    // The line end in front starts the marker at the left edge; broken over two rows of the pane
    // it would not be found. Its write has a time limit of its own, so a run that was cut can
    // still finish.
    if (program.pty.write_all(std::string("\r\n") + marker + "\r\n", Clock::now() + showing_limit,
                              put)) {
        // Polled at 5 ms: captures in a tight loop would take the tmux server from the
        // program's output.
        const auto seen = wait_for_text(program.tmux, program.session, marker, showing_limit, 5);
        if (seen) {
            result.shown = true;
            result.wall_seconds = std::chrono::duration<double>(*seen - start).count();
        }
    }
    // Read after the wait for the marker, so the work on bytes still queued when the writing ended
    // is counted.
    result.cpu_seconds = cpu_seconds(program.pid) - before;
    result.server_cpu_seconds = cpu_seconds(server) - server_before;
    return result;
}

Paced paced_text(const Running& program, double bytes_per_second, std::chrono::seconds span) {
    Paced result;
    program.pty.drain();
    std::size_t line_number = 0;
    const auto count =
        static_cast<std::size_t>(bytes_per_second * static_cast<double>(span.count()));
    const std::string text = text_block(count, line_number);
    const auto gap = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / bytes_per_second));
    const Scheduled first = scheduled(program.pid);
    const double switches = context_switches(program.pid);
    const auto start = Clock::now();
    for (std::size_t k = 0; k < count; ++k) {
        // Each byte has its moment counted from the start, not from the byte before, so a late
        // wake-up does not add up and the average rate holds.
        std::this_thread::sleep_until(start + gap * static_cast<long>(k));
        std::size_t put = 0;
        if (!program.pty.write_all(text.substr(k, 1), Clock::now() + milliseconds(1000), put)) {
            return result;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Scheduled last = scheduled(program.pid);
    // Nanoseconds to seconds, then a share of the real time: 40 ms of CPU in 8 s is 0.5 %.
    result.cpu_percent = (last.cpu_ns - first.cpu_ns) / 1e9 / seconds * 100;
    result.switches_per_second = (context_switches(program.pid) - switches) / seconds;
    return result;
}

Spread key_to_line(const Running& program, int tries) {
    std::vector<double> samples;
    int lost = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        pause_between_tries(attempt);
        program.pty.drain();
        // Taken before the tmux call, so a sample includes the cost that send_keys_floor() shows
        // alone.
        const auto sent = Clock::now();
        program.tmux.send_literal(program.session, "x");
        const int byte = program.pty.read_byte(sent + milliseconds(2000));
        const auto arrived = Clock::now();
        // A timeout or a different byte counts as lost and adds no sample.
        if (byte == 'x') {
            samples.push_back(ms_between(sent, arrived));
        } else {
            ++lost;
        }
        // One answered key is enough to keep going through all the tries.
        if (lost >= give_up && samples.empty()) break;
    }
    return spread(samples, lost);
}

Spread line_to_screen(const Running& program, int tries) {
    std::vector<double> samples;
    int lost = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        pause_between_tries(attempt);
        char marker[32];
        // The attempt number makes each marker different, as earlier ones may still be on the
        // screen. Attempt 3 with pid 123456 gives "Mark0003q23456".
        std::snprintf(marker, sizeof marker, "Mark%04dq%05d", attempt, program.pid % 100000);
        std::size_t put = 0;
        const auto sent = Clock::now();
        program.pty.write_all(std::string(marker) + "\r\n", sent + milliseconds(1000), put);
        const auto seen = wait_for_text(program.tmux, program.session, marker, milliseconds(2000));
        if (seen) {
            samples.push_back(ms_between(sent, *seen));
        } else {
            ++lost;
        }
        if (lost >= give_up && samples.empty()) break;
    }
    return spread(samples, lost);
}

// Each sample of line_to_screen() contains at least one such capture, so this is the least it
// could show.
Spread capture_floor(const Running& program, int tries) {
    std::vector<double> samples;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const auto start = Clock::now();
        program.tmux.capture(program.session);
        samples.push_back(ms_between(start, Clock::now()));
    }
    return spread(samples, 0);
}

Spread send_keys_floor(const Running& program, int tries) {
    // The base session's sleep reads no keys: only the server's work is timed.
    std::vector<double> samples;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const auto start = Clock::now();
        program.tmux.send_literal("base", "x");
        samples.push_back(ms_between(start, Clock::now()));
    }
    return spread(samples, 0);
}

}  // namespace compara
