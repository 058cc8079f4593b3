/*
 * Pairs the commands sent to s51 with the text that answers them. ask() queues a command,
 * to_send() releases the front one once, and feed() cuts the bytes at each NUL and retires the
 * front when its echo is in the piece. One command at most is outstanding, so only the front can
 * be answered.
 */
#include "board_console.h"

#include <algorithm>
#include <cstdlib>

namespace board {

void SimulatorConsole::ask(const std::string& command, Owner owner) {
    queue_.push_back({command, owner});
}

bool SimulatorConsole::asking(Owner owner) const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [owner](const Pending& p) { return p.owner == owner; });
}

std::string SimulatorConsole::to_send() {
    if (queue_.empty() || queue_.front().sent) return {};
    queue_.front().sent = true;
    return queue_.front().command + "\n";
}

std::vector<SimulatorConsole::Answer> SimulatorConsole::feed(const char* bytes, std::size_t n) {
    std::vector<Answer> answers;
    partial_.append(bytes, n);
    for (std::size_t end; (end = partial_.find('\0')) != std::string::npos;) {
        Answer a{Owner::user, {}, partial_.substr(0, end + 1)};
        partial_.erase(0, end + 1);
        if (!queue_.empty() && queue_.front().sent &&
            a.text.find(queue_.front().command) != std::string::npos) {
            a.owner = queue_.front().owner;
            a.command = queue_.front().command;
            queue_.pop_front();
        }
        answers.push_back(std::move(a));
    }
    return answers;
}

std::optional<long long> expression_value(const SimulatorConsole::Answer& answer) {
    if (answer.command.empty()) return std::nullopt;
    const auto echo = answer.text.find(answer.command);
    if (echo == std::string::npos) return std::nullopt;
    const char* start = answer.text.c_str() + echo + answer.command.size();
    while (*start == '\r' || *start == '\n') ++start;
    char* end = nullptr;
    const long long v = std::strtoll(start, &end, 0);
    // The number must run up to a line end, so an error text or a value with something after it
    // gives nothing; base 0 takes 0x and leading-zero octal as well.
    if (end == start || (*end != '\r' && *end != '\n')) return std::nullopt;
    return v;
}

}  // namespace board
