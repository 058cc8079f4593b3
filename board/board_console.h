// s51's command console as the CPU-level board shares it: the board's own question
// (the tick count, for its clock) and the lines a user types on the simulator's
// console (--simulator-console), one command at a time. s51 reads its console only
// between runs of about a million instructions and takes one line a turn; it echoes
// the line, and each answer ends with its prompt, which is a NUL (-P). An answer is
// told by the echo of its command in it; what comes without one (s51 saying that the
// simulation stopped) is nobody's and goes to the user's console.
//
// Plain bookkeeping on the bytes it is given: no descriptor of its own, one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace board {

class SimulatorConsole {
  public:
    enum class Owner { board, user };
    struct Answer {
        Owner owner;
        std::string command;  // empty for what came unasked
        std::string text;     // as s51 printed it, its NUL at the end
    };

    void ask(const std::string& command, Owner owner);  // queued
    bool asking(Owner owner) const;                     // a command of its is queued or unanswered
    // The next command with its line end, to be written now: empty while the one
    // before is unanswered, or when nothing is queued.
    std::string to_send();
    // Bytes read from the console: the answers they end.
    std::vector<Answer> feed(const char* bytes, std::size_t n);

  private:
    struct Pending {
        std::string command;
        Owner owner;
        bool sent = false;
    };
    std::deque<Pending> queue_;
    std::string partial_;
};

// The number an `expression` command answered (the line after its echo), or nothing.
std::optional<long long> expression_value(const SimulatorConsole::Answer& answer);

}  // namespace board
