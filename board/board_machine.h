// The board without its wire: monitor, eForth stand-in, memory, faults and the record
// of every byte received and sent. The Board feeds it received bytes, takes what it
// has to send, and reports what was sent. Time comes in as an argument, so a test can
// tick it by hand. Not thread-safe: the Board holds its lock around every call.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "board_forth.h"
#include "board_memory.h"
#include "board_monitor.h"
#include "board_options.h"

namespace board {

using Clock = std::chrono::steady_clock;

enum class Mode { monitor, forth };
enum class Direction { received, sent };

struct LogEntry {
    Direction direction;
    std::uint8_t byte;
    Clock::time_point at;
};

class Machine {
  public:
    explicit Machine(const Options& options = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // One byte from the far end, arriving at `now`.
    void feed(std::uint8_t byte, Clock::time_point now);
    // Drops a monitor command that was cut off longer than the command time-out.
    void tick(Clock::time_point now);
    // When tick next has something to do.
    std::optional<Clock::time_point> deadline() const;

    // Bytes made but not yet sent, oldest first; the Board takes them to the wire.
    // take_work first: where the board works before it goes on (MS), as the index of
    // the byte of take_output's that waits for it, and for how long.
    std::vector<std::pair<std::size_t, std::chrono::milliseconds>> take_work();
    std::vector<std::uint8_t> take_output();
    bool has_output() const { return !output_.empty(); }
    void note_sent(std::uint8_t byte, Clock::time_point now);
    // Bytes that were due on a full line without flow control, and so never sent.
    void note_lost(std::size_t count) { lost_count_ += count; }
    // Bytes the board sends outside any protocol (tests, noise).
    void send_raw(const std::vector<std::uint8_t>& bytes);
    void noise_byte();

    // The arrival time of a warm start fed since the last call: what the board had
    // still to send by then is not sent (the running program was stopped).
    std::optional<Clock::time_point> take_warm_start();

    void set_faults(const Faults& faults);
    const Faults& faults() const { return faults_; }

    // What a test may look at.
    Mode mode() const { return mode_; }
    std::uint16_t start_address() const { return start_address_; }
    unsigned starts() const { return starts_; }  // programs started so far
    std::optional<std::uint16_t> loaded_length() const { return monitor_.loaded_length(); }
    const Memory& memory() const { return memory_; }
    Memory& memory() { return memory_; }
    std::vector<std::uint8_t> memory(std::uint16_t address, std::size_t length) const;
    const std::vector<LogEntry>& log() const { return log_; }
    std::vector<std::uint8_t> received() const;
    std::vector<std::uint8_t> sent() const;
    std::size_t received_count() const { return received_count_; }
    std::size_t sent_count() const { return sent_count_; }
    std::size_t lost_count() const { return lost_count_; }
    // The eForth stand-in's record; empty before the first start.
    std::vector<InterpretedLine> lines() const;
    std::vector<std::int16_t> stack() const;
    const Forth* forth() const { return forth_.get(); }

  private:
    void emit(std::uint8_t byte);  // through the noise fault
    void emit(const char* text);   // each of its bytes, the same way
    void echo(std::uint8_t byte);  // through the echo faults
    void start(std::uint16_t address);
    void flood();

    Options options_;
    Faults faults_;
    Memory memory_;
    Monitor monitor_;
    std::unique_ptr<Forth> forth_;
    std::vector<InterpretedLine> earlier_lines_;  // of eForth runs ended by a warm start
    Mode mode_ = Mode::monitor;
    std::uint16_t start_address_ = 0;
    unsigned starts_ = 0;
    std::optional<Clock::time_point> command_deadline_;
    std::optional<Clock::time_point> warm_start_;
    std::deque<std::uint8_t> output_;
    std::vector<std::pair<std::size_t, std::chrono::milliseconds>> work_;
    std::vector<LogEntry> log_;
    std::size_t received_count_ = 0;
    std::size_t sent_count_ = 0;
    std::size_t lost_count_ = 0;
    std::uint64_t echo_count_ = 0;
    std::size_t silent_from_ = 0;  // with silent_after: the received count it dies at
    std::mt19937 noise_;
};

}  // namespace board
