// The board monitor: one-byte commands with their arguments, answers and sum bytes.
//
// Fed one received byte at a time; each call gives what the monitor sends back and
// whether a program is to start. Numbers come high byte first; a sum is the 8-bit sum
// of every byte after the command byte. A command whose sum is wrong is answered 0x00
// and has no effect (nothing stored, nothing started). Bytes that are no command are
// ignored. Not thread-safe: the Machine that owns it serialises every call.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board_memory.h"
#include "board_options.h"

namespace board {

namespace command {
inline constexpr std::uint8_t attention = 0xFF;
inline constexpr std::uint8_t warm_start = 0x87;
inline constexpr std::uint8_t write_memory = 0x83;
inline constexpr std::uint8_t execute = 0x86;
inline constexpr std::uint8_t read_memory = 0x82;
}  // namespace command

inline constexpr std::uint8_t answer_bad_sum = 0x00;

// Whether [address, address + length) (modulo 64 KiB) meets bank k.
bool range_touches_bank(std::uint16_t address, std::uint32_t length, unsigned k);

class Monitor {
  public:
    Monitor(Memory& memory, const Faults& faults) : memory_(memory), faults_(faults) {}

    struct Result {
        std::vector<std::uint8_t> answer;
        std::optional<std::uint16_t> start;  // a program starts at this address
        bool warm_start = false;
    };
    Result feed(std::uint8_t byte);

    bool busy() const { return state_ != State::idle; }  // inside a command
    void abort() { state_ = State::idle; }               // drops a command cut off
    // Length of the last good write since the last warm start.
    std::optional<std::uint16_t> loaded_length() const { return loaded_length_; }
    void forget_load() { loaded_length_.reset(); }

  private:
    enum class State { idle, header, data, sum };

    void begin(std::uint8_t cmd, unsigned header_length);
    Result finish(std::uint8_t sum);
    std::uint8_t answer_for(std::uint8_t cmd, std::uint8_t right) const;

    Memory& memory_;
    const Faults& faults_;
    State state_ = State::idle;
    std::uint8_t cmd_ = 0;
    std::vector<std::uint8_t> header_;
    unsigned header_length_ = 0;
    std::vector<std::uint8_t> data_;
    std::uint32_t data_length_ = 0;
    std::uint8_t sum_ = 0;
    std::optional<std::uint16_t> loaded_length_;
};

}  // namespace board
