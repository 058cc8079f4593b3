/*
 * Takes its figures from /proc afresh on each call and keeps no state, so a rate comes from two
 * readings and a subtraction. The first three functions read one file of the process as a whole;
 * the last two add up a file of each thread listed under task. For a process that has gone the
 * first group answers -1 or false, the second zeros.
 */
#include "proceso.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace compara {

double cpu_seconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return -1;
    // The name in parentheses may hold blanks: count fields from its closing one.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // The +2 steps over the parenthesis and the blank after it: "1234 (a b) S 1" leaves "S 1",
    // whose first word is field 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int number = 3; fields >> field; ++number) {  // field 3 is the state
        if (number == 14) utime = std::stoull(field);
        if (number == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    // At 100 ticks a second, utime 250 and stime 50 give 3.0 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long peak_resident_kib(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        // stol skips the blanks and stops at the unit: "VmHWM:   5120 kB" gives 5120.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

bool alive(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return false;
    const auto close = line.rfind(')');
    // A process that ended but was not yet waited for keeps its stat file, with state Z; it counts
    // as dead here.
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace compara

namespace compara {

// A thread that ends takes its counts with it, so a later total can be lower than an earlier one.
Scheduled scheduled(pid_t pid) {
    Scheduled total;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream file(task.path() / "schedstat");
        double cpu_ns = 0;
        double waiting_ns = 0;
        double runs = 0;
        if (file >> cpu_ns >> waiting_ns >> runs) {
            total.cpu_ns += cpu_ns;
            total.runs += runs;
        }
    }
    return total;
}

double context_switches(pid_t pid) {
    double total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream file(task.path() / "status");
        std::string line;
        while (std::getline(file, line)) {
            // Both names are matched from the start of the line, since "nonvoluntary" also
            // contains "voluntary".
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stod(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

}  // namespace compara
