// bench_compara: orbita against picocom and tio, side by side. Each program runs in a
// tmux pane of 80 x 25 on a pty whose master this harness plays as the board, and
// the same figures are taken of each; the table has a column per program.
//
//   bench_compara [--orbita PATH] [--only NAME[,NAME]] [--tries N] [--idle-seconds N]
//                 [--paced-seconds N] [--show-screens]
//
// Without an executable orbita its column says "not measured".
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "medidas.h"
#include "proceso.h"
#include "pty.h"
#include "tmux.h"

namespace compara {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One terminal program under test, described by text and callbacks so that measure() needs no case
// for any of them. An empty not_measured means it can be run; a null to_terminal means its first
// screen is already the terminal.
struct Program {
    std::string name;
    std::function<std::string(const std::string& device)> command;
    std::string first_screen;  // text that shows the program's first screen is up
    // From the first screen to the terminal that shows the board's bytes; false when
    // the program never got there.
    std::function<bool(Tmux&, const std::string& session)> to_terminal;
    std::string not_measured;  // why, when the program cannot be run
};

// The counts that can be set from the command line are raised to at least 1 in run(); idle_seconds
// is a divisor in measure(), so 0 must never get there. No option sets starts.
struct Options {
    std::string orbita;
    std::string only;
    bool show_screens = false;  // the pane after each throughput run, on standard error
    int tries = 50;
    int idle_seconds = 10;
    int paced_seconds = 8;
    int starts = 5;
    int rounds = 1;  // the programs measured in turn this many times
};

using Column = std::map<std::string, std::string>;  // row -> figure

// Each string is both the label printed in the table and the key of the figure in a Column. Two
// leading spaces set a row under the one above it.
const std::string row_start = "start to first screen, ms (median)";
const std::string row_idle = "idle CPU in terminal, ms per 10 s";
const std::string row_idle_fine = "  the same from schedstat, ms";
const std::string row_wakeups = "  idle wake-ups per s";
const std::string row_paced = "CPU at 960 B/s of text, % of a core";
const std::string row_paced_switches = "  context switches per s at 960 B/s";
const std::string row_text_cpu = "CPU s per MB, text CR LF";
const std::string row_text_wall = "  wall s per MB, text CR LF";
const std::string row_text_server = "  tmux server CPU s per MB, text";
const std::string row_bytes_cpu = "CPU s per MB, bytes 0x20-0xFF";
const std::string row_bytes_wall = "  wall s per MB, bytes 0x20-0xFF";
const std::string row_bytes_server = "  tmux server CPU s per MB, bytes";
const std::string row_key = "key to line, ms median / p90";
const std::string row_line = "line to screen, ms median / p90";
const std::string row_capture = "  floor: capture-pane, ms med / p90";
const std::string row_send_keys = "  floor: send-keys, ms med / p90";
const std::string row_peak = "peak resident (VmHWM), KiB";
// This order is the order of the printed table. A row missing from the list would be measured but
// neither merged by median_round() nor printed, nor marked when a program fails.
const std::vector<std::string> rows = {
    row_start,    row_idle,      row_idle_fine,   row_wakeups,   row_paced,      row_paced_switches,
    row_text_cpu, row_text_wall, row_text_server, row_bytes_cpu, row_bytes_wall, row_bytes_server,
    row_key,      row_line,      row_capture,     row_send_keys, row_peak,
};

// Patterns take one or two doubles; with one, the default b is passed and ignored. Text beyond 63
// characters is cut off by snprintf.
std::string format(const char* pattern, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Gives text such as "1.23 / 2.50 (2 lost)". The median must come first, because median_round()
// orders the rounds by the number at the start of the text.
std::string figure(const Spread& s) {
    std::string text = format("%.2f / %.2f", s.median_ms, s.p90_ms);
    if (s.lost) text += " (" + std::to_string(s.lost) + " lost)";
    return text;
}

// An empty path, which is what options.orbita holds without --orbita, counts as not executable.
bool executable(const std::string& path) {
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    // Without a further colon, min() turns npos into the length, so the last folder is tried too.
    // For "/a:/b", of length 5, the pieces end at 2 and 5, and from becomes 3 and then 6, which
    // ends the loop.
    while (from <= dirs.size()) {
        const auto to = std::min(dirs.find(':', from), dirs.size());
        if (executable(dirs.substr(from, to - from) + "/" + name)) return true;
        from = to + 1;
    }
    return false;
}

// Builds the list in the order of the table's columns. Programs that cannot be run are listed too,
// with the reason in not_measured, so that their column still appears.
std::vector<Program> programs(const Options& options, const fs::path& folder) {
    std::vector<Program> list;
    // exec puts the program in the place of the shell that reads the command, under the same
    // process id. The pid measured later is then the program's and not that of a waiting shell.
    list.push_back(
        {"picocom",
         [](const std::string& device) { return "exec picocom -b 9600 --noreset " + device; },
         "Terminal ready", nullptr, on_path("picocom") ? "" : "picocom not installed"});
    list.push_back({"tio", [](const std::string& device) { return "exec tio -b 9600 " + device; },
                    "Connected", nullptr, on_path("tio") ? "" : "tio not installed"});
    // Copied into locals because the command lambda captures them by value and is called long
    // after this function has returned.
    const std::string orbita = options.orbita;
    const std::string cwd = (folder / "orbita-cwd").string();
    list.push_back(
        {"orbita",
         [orbita, cwd](const std::string& device) {
             // The program runs in a folder of its own inside the temporary one. The cd comes
             // before the exec, so orbita has to be an absolute path by now; run() sees to that.
             return "cd " + cwd + " && ORBITA_COM1=" + device + " exec " + orbita;
         },
         "PC Terminal ORBITA eFORTH",
         [](Tmux& tmux, const std::string& session) {
             // COM1 is highlighted on the port menu; ">Terminal" is the action's letter.
             tmux.send_key(session, "Enter");
             // Waits for the next menu to be drawn before any further key, as a letter sent too
             // early could go to the screen before it.
             if (!wait_for_text(tmux, session, "Salida a MS-DOS", milliseconds(10000), 2)) {
                 return false;
             }
             tmux.send_literal(session, "t");
             return wait_for_text(tmux, session, "Pulse CONTROL S", milliseconds(10000), 2)
                 .has_value();
         },
         executable(orbita) ? "" : "not measured: no executable build/orbita"});
    // The folder has to exist before the first command is spawned, or its cd would fail and the
    // exec after && would not run.
    fs::create_directories(cwd);
    return list;
}

// Ends a session in two steps: the session is killed, then the process has up to 3 s to go, looked
// at every 10 ms, before it is killed outright.
void stop(Tmux& tmux, const std::string& session, pid_t pid) {
    tmux.kill(session);  // the pane's program gets its hang-up
    const auto deadline = Clock::now() + milliseconds(3000);
    while (pid > 0 && alive(pid) && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    // The test pid > 0 matters: kill() with -1, the value pid has in measure() before the first
    // spawn, would signal every process this user may signal.
    if (pid > 0 && alive(pid)) kill(pid, SIGKILL);  // the program we started, by its id
}

// Takes all the figures of one program in one round. The start is timed on several fresh sessions,
// and the last of them then serves all the other rows, so the order matters: idle comes before any
// load, and the peak memory after all of it. Every way out leaves text in each row.
Column measure(const Program& program, const Options& options, Tmux& tmux) {
    Column column;
    std::fprintf(stderr, "== %s\n", program.name.c_str());
    if (!program.not_measured.empty()) {
        for (const auto& row : rows) column[row] = "not measured";
        std::fprintf(stderr, "   %s\n", program.not_measured.c_str());
        return column;
    }
    const std::string session = "run_" + program.name;

    // Start: a fresh pty and pane each time; the last one stays for the other rows.
    std::vector<double> starts;
    // Optional, so that each start can replace it: emplace() destroys the old pty before it makes
    // the new one.
    std::optional<Pty> pty;
    pid_t pid = -1;
    for (int attempt = 0; attempt < options.starts; ++attempt) {
        // The old program is stopped while its pty is still open, and the session's name is free
        // again for the next spawn.
        if (attempt > 0) stop(tmux, session, pid);
        pty.emplace();
        // Taken before the spawn, so the figure includes the time tmux needs to make the session.
        const auto spawned = Clock::now();
        tmux.spawn(session, program.command(pty->device()));
        const auto shown = wait_for_text(tmux, session, program.first_screen, milliseconds(10000));
        // Read before the check below, so that stop() has the process id even when the first
        // screen never came.
        pid = tmux.pane_pid(session);
        if (!shown) {
            std::fprintf(stderr, "   no first screen; the pane shows:\n%s\n",
                         tmux.capture(session).c_str());
            stop(tmux, session, pid);
            for (const auto& row : rows) column[row] = "failed";
            return column;
        }
        // Uses the time at which the capture with the text was taken, so the pid query in between
        // adds nothing.
        starts.push_back(std::chrono::duration<double, std::milli>(*shown - spawned).count());
    }
    column[row_start] = format("%.1f", spread(starts, 0).median_ms);
    // Asks tmux for the real size of the pane. Another size changes how much is drawn and where
    // lines wrap, so it is reported, but the run goes on.
    const auto size =
        tmux.command("display-message -p -t " + session + " '#{pane_width}x#{pane_height}'");
    if (!size.ok || size.lines.empty() || size.lines.front() != "80x25") {
        std::fprintf(stderr, "   warning: the pane is not 80 x 25\n");
    }
    std::fprintf(stderr, "   start %s ms\n", column[row_start].c_str());

    // A null std::function tests as false, so programs without this step go straight on.
    if (program.to_terminal && !program.to_terminal(tmux, session)) {
        std::fprintf(stderr, "   no terminal; the pane shows:\n%s\n",
                     tmux.capture(session).c_str());
        stop(tmux, session, pid);
        // The start row already holds a real figure at this point and is kept.
        for (const auto& row : rows) {
            if (row != row_start) column[row] = "failed";
        }
        return column;
    }
    std::this_thread::sleep_for(milliseconds(500));  // let the start-up work settle
    // The loop above has run, since starts is 5 and no option changes it; pty therefore holds a
    // value and pid belongs to the last start.
    const Running running{tmux, session, *pty, pid};

    const Idle quiet = idle(running, std::chrono::seconds(options.idle_seconds));
    // Brings any span to the ten seconds the rows speak of: after 20 s idle the factor is 0.5.
    const double per_10_s = 10.0 / options.idle_seconds;
    // idle() stores the CPU time only when both of its readings are zero or more; a negative value
    // here is shown as "gone".
    column[row_idle] =
        quiet.cpu_seconds < 0 ? "gone" : format("%.0f", quiet.cpu_seconds * 1000 * per_10_s);
    column[row_idle_fine] = format("%.2f", quiet.scheduled_ms * per_10_s);
    column[row_wakeups] = format("%.1f", quiet.runs / options.idle_seconds);
    std::fprintf(stderr, "   idle %s (%s ms, %s wake-ups/s)\n", column[row_idle].c_str(),
                 column[row_idle_fine].c_str(), column[row_wakeups].c_str());

    // 960 bytes a second is what 9600 baud carries at ten bits a byte, so this is the load of a
    // full serial line.
    const Paced slow = paced_text(running, 960, std::chrono::seconds(options.paced_seconds));
    column[row_paced] = slow.cpu_percent < 0 ? "failed" : format("%.2f", slow.cpu_percent);
    column[row_paced_switches] = format("%.0f", slow.switches_per_second);
    std::fprintf(stderr, "   960 B/s %s %% (%s switches/s)\n", column[row_paced].c_str(),
                 column[row_paced_switches].c_str());

    column[row_key] = figure(key_to_line(running, options.tries));
    std::fprintf(stderr, "   key %s\n", column[row_key].c_str());
    column[row_line] = figure(line_to_screen(running, options.tries));
    std::fprintf(stderr, "   line %s\n", column[row_line].c_str());
    // The two floors time the bare tmux calls that the two rows above also contain. They are
    // printed beside those figures, not subtracted from them.
    column[row_capture] = figure(capture_floor(running, options.tries));
    column[row_send_keys] = figure(send_keys_floor(running, options.tries));

    for (const auto payload : {Payload::text_crlf, Payload::bytes_20_ff}) {
        const bool text = payload == Payload::text_crlf;
        const std::string& cpu_row = text ? row_text_cpu : row_bytes_cpu;
        const std::string& wall_row = text ? row_text_wall : row_bytes_wall;
        const std::string& server_row = text ? row_text_server : row_bytes_server;
        // Up to three runs while they are quick, for the median: a machine shared with
        // builds moves single runs by a third.
        std::vector<double> cpu_per_mb;
        std::vector<double> wall_per_mb;
        std::vector<double> server_per_mb;
        // Declared outside the loop because the last run's result decides, further down, what the
        // rows say.
        Throughput t;
        const auto first = Clock::now();
        // The 8 s limit only stops a new run from starting. Runs of 3 s start at 0, 3 and 6 s, so
        // all three are made; runs of 5 s start at 0 and 5 s, and there is no third.
        for (int run = 0; run < 3 && Clock::now() - first < std::chrono::seconds(8); ++run) {
            t = throughput(running, payload);
            if (options.show_screens) std::fprintf(stderr, "%s", tmux.capture(session).c_str());
            // Also keeps the divisions below from dividing by zero when nothing was written.
            if (!t.shown || t.megabytes <= 0) {
                std::fprintf(stderr, "   the marker never showed; the pane:\n%s",
                             tmux.capture(session).c_str());
                break;
            }
            cpu_per_mb.push_back(t.cpu_seconds / t.megabytes);
            wall_per_mb.push_back(t.wall_seconds / t.megabytes);
            server_per_mb.push_back(t.server_cpu_seconds / t.megabytes);
        }
        // A failed last run makes the rows report the failure, even if earlier runs gave figures.
        // When it holds, the vectors have at least one sample each.
        if (t.shown && t.megabytes > 0) {
            const std::string runs = std::to_string(cpu_per_mb.size()) + " x ";
            // The figures are medians over the runs, while the size and the word "cut" are those
            // of the last run.
            column[cpu_row] = format(t.cut ? "%.3f (%.3g MB, cut)" : "%.3f (%.3g MB)",
                                     spread(cpu_per_mb, 0).median_ms, t.megabytes);
            // Puts the number of runs after the bracket: "0.512 (1 MB)" becomes "0.512 (3 x 1 MB)"
            // for three. The median stays in front, where median_round() reads it.
            column[cpu_row].insert(column[cpu_row].find('(') + 1, runs);
            column[wall_row] = format("%.3f", spread(wall_per_mb, 0).median_ms);
            column[server_row] = format("%.3f", spread(server_per_mb, 0).median_ms);
        } else {
            column[cpu_row] = format("marker unseen, %.1f MB", t.megabytes);
            column[wall_row] = "-";
            column[server_row] = "-";
        }
        std::fprintf(stderr, "   %s %s / %s\n", cpu_row.c_str(), column[cpu_row].c_str(),
                     column[wall_row].c_str());
    }

    // Has to be read before stop(), while the process still exists.
    const long peak = peak_resident_kib(pid);
    column[row_peak] = peak < 0 ? "gone" : std::to_string(peak);
    // The session can still be asked about a dead pane because run() sets remain-on-exit.
    if (tmux.pane_dead(session)) {
        std::fprintf(stderr, "   the program ended during the run\n");
    }
    stop(tmux, session, pid);
    return column;
}

// Of several rounds, each row as the round whose first figure is the median gave it
// (a pair such as median / p90 stays that round's pair).
Column median_round(const std::vector<Column>& rounds) {
    // With the default single round nothing has to be merged, and the texts go through as they
    // are.
    if (rounds.size() == 1) return rounds.front();
    Column column;
    for (const auto& row : rows) {
        std::vector<std::pair<double, std::string>> seen;
        std::vector<std::string> words;
        for (const auto& round : rounds) {
            const auto found = round.find(row);
            if (found == round.end()) continue;
            char* end = nullptr;
            // Reads only the number in front: "1.23 / 2.50" gives 1.23. If end has not moved, the
            // text starts with no number, as with "failed" or "-".
            const double value = std::strtod(found->second.c_str(), &end);
            if (end == found->second.c_str()) {
                words.push_back(found->second);  // "failed", "gone", ...
            } else {
                seen.emplace_back(value, found->second);
            }
        }
        // One round without a figure is enough for its word to fill the row, so a failure is not
        // hidden by the rounds that went well.
        if (!words.empty()) {
            column[row] = words.front();
        } else if (!seen.empty()) {
            std::sort(seen.begin(), seen.end());
            // Takes the lower of the two middle rounds when their number is even: index 1 of four,
            // and index 1 of three as well. The text is always one that a round really gave, never
            // an average.
            column[row] = seen[(seen.size() - 1) / 2].second;
        }
    }
    return column;
}

// The columns are not const because operator[] is used to read them; a row that is missing becomes
// an empty cell.
void print_table(const std::vector<std::string>& names, std::map<std::string, Column>& columns) {
    std::size_t label = 0;
    for (const auto& row : rows) label = std::max(label, row.size());
    std::vector<std::size_t> widths;
    for (const auto& name : names) {
        std::size_t width = name.size();
        // Each column is as wide as its longest cell or its name, whichever is longer.
        for (const auto& row : rows) width = std::max(width, columns[name][row].size());
        widths.push_back(width);
    }
    std::printf("%-*s", static_cast<int>(label), "");
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::printf(" | %-*s", static_cast<int>(widths[k]), names[k].c_str());
    }
    std::printf("\n");
    for (const auto& row : rows) {
        std::printf("%-*s", static_cast<int>(label), row.c_str());
        for (std::size_t k = 0; k < names.size(); ++k) {
            std::printf(" | %-*s", static_cast<int>(widths[k]), columns[names[k]][row].c_str());
        }
        std::printf("\n");
    }
}

// Reads the options, measures the chosen programs round by round and prints the table. Progress
// goes to standard error and the table to standard output, so the table can be redirected alone.
// Returns 2 for a bad command line.
int run(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        // An option that needs a value but stands last matches no branch and ends in the usage
        // text.
        const bool has_value = k + 1 < argc;
        if (word == "--orbita" && has_value) {
            options.orbita = argv[++k];
        } else if (word == "--only" && has_value) {
            options.only = argv[++k];
        } else if (word == "--show-screens") {
            options.show_screens = true;
        } else if (word == "--tries" && has_value) {
            // atoi() gives 0 for a word that is no number, which max() turns into 1, as it does
            // with negative values.
            options.tries = std::max(1, std::atoi(argv[++k]));
        } else if (word == "--idle-seconds" && has_value) {
            options.idle_seconds = std::max(1, std::atoi(argv[++k]));
        } else if (word == "--paced-seconds" && has_value) {
            options.paced_seconds = std::max(1, std::atoi(argv[++k]));
        } else if (word == "--rounds" && has_value) {
            options.rounds = std::max(1, std::atoi(argv[++k]));
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--orbita PATH] [--only NAME[,NAME]] [--tries N] [--idle-seconds N]\n"
                "       [--paced-seconds N] [--rounds N] [--show-screens]\n",
                argv[0]);
            return 2;
        }
    }
    // Made absolute while the current folder is still the user's; the command built in programs()
    // changes folder before it runs the path.
    if (!options.orbita.empty()) options.orbita = fs::absolute(options.orbita).string();

    // An array and not a pointer to a literal, because mkdtemp() writes the final name over the
    // X's.
    char pattern[] = "/tmp/compara.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) throw std::runtime_error("no temporary folder");
    const fs::path folder = made;
    std::vector<std::string> names;
    std::map<std::string, std::vector<Column>> rounds;
    {
        // The inner block makes the Tmux object end before remove_all() deletes the folder that
        // holds its socket.
        Tmux tmux((folder / "tmux.sock").string());
        // A pane whose program ended stays, to be looked at; no pane keeps a history,
        // so what the programs scroll costs the server only its drawing.
        tmux.command("set-option -g remain-on-exit on");
        tmux.command("set-option -g history-limit 0");
        std::vector<Program> chosen;
        for (auto& program : programs(options, folder)) {
            // Commas on both sides make only whole names match: ",picocom,tio," contains ",tio,",
            // but "--only pico" gives ",pico,", which does not contain ",picocom,".
            if (!options.only.empty() &&
                ("," + options.only + ",").find("," + program.name + ",") == std::string::npos)
                continue;
            // The name is copied before the move below, which may leave program.name empty.
            names.push_back(program.name);
            chosen.push_back(std::move(program));
        }
        // In turn, so that a machine whose speed drifts moves every column alike.
        for (int round = 0; round < options.rounds; ++round) {
            if (options.rounds > 1) std::fprintf(stderr, "== round %d\n", round + 1);
            for (const auto& program : chosen)
                rounds[program.name].push_back(measure(program, options, tmux));
        }
    }
    std::map<std::string, Column> columns;
    for (const auto& name : names) columns[name] = median_round(rounds[name]);
    fs::remove_all(folder);
    std::printf("\n");
    print_table(names, columns);
    return 0;
}

}  // namespace
}  // namespace compara

// With SIGPIPE ignored, a write to a pipe that nobody reads returns an error instead of ending the
// harness. Exceptions from the set-up or a measurement end it with status 1.
int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    try {
        return compara::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_compara: %s\n", error.what());
        return 1;
    }
}
