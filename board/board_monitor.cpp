/*
 * Decodes the monitor's protocol one byte at a time and carries out its commands on the board's
 * memory. feed is a state machine: a command byte leads to a header, then to data for a write,
 * then to a sum byte, on which finish acts. begin clears what the previous command left, and the
 * header, data and running sum build up from there. Nothing is sent from here: answers and start
 * requests go back to the caller in a Result.
 */
#include "board_monitor.h"

#include <algorithm>

namespace board {

bool range_touches_bank(std::uint16_t address, std::uint32_t length, unsigned k) {
    if (length == 0) return false;
    const std::uint16_t start = bank_start(k);
    // Modulo 64 KiB: the range reaches the bank's start, or begins inside the bank.
    const std::uint32_t to_bank = static_cast<std::uint16_t>(start - address);
    // Unsigned 16-bit differences handle the wrap. For a range starting 4 bytes before the bank,
    // to_bank is 4: a length of 4 stops just short, a length of 5 touches it.
    const std::uint32_t into_bank = static_cast<std::uint16_t>(address - start);
    return to_bank < length || into_bank < bank_size;
}

void Monitor::begin(std::uint8_t cmd, unsigned header_length) {
    cmd_ = cmd;
    header_.clear();
    header_length_ = header_length;
    data_.clear();
    data_length_ = 0;
    // The command byte is not part of the sum, which covers the header and data bytes modulo 256.
    sum_ = 0;
    state_ = State::header;
}

std::uint8_t Monitor::answer_for(std::uint8_t cmd, std::uint8_t right) const {
    if (faults_.wrong_answer_cmd != cmd) return right;
    // A negative bank applies the fault whatever the address. The command test must precede the
    // header reads, since attention and warm start are answered without a header of their own.
    if (faults_.wrong_answer_bank >= 0 &&
        (cmd == command::write_memory || cmd == command::read_memory)) {
        const std::uint16_t address = static_cast<std::uint16_t>(header_[0] << 8 | header_[1]);
        const std::uint32_t length = static_cast<std::uint32_t>(header_[2] << 8 | header_[3]);
        if (!range_touches_bank(address, length, static_cast<unsigned>(faults_.wrong_answer_bank)))
            return right;
    }
    return faults_.wrong_answer_byte;
}

Monitor::Result Monitor::feed(std::uint8_t byte) {
    switch (state_) {
        case State::idle:
            switch (byte) {
                case command::attention:
                    return {{answer_for(byte, byte)}, std::nullopt, false};
                case command::warm_start:
                    loaded_length_.reset();
                    return {{answer_for(byte, byte)}, std::nullopt, true};
                case command::write_memory:
                case command::read_memory:
                    // Four bytes hold address and length, high byte first; execute needs only the
                    // two of its address.
                    begin(byte, 4);
                    return {};
                case command::execute:
                    begin(byte, 2);
                    return {};
                default:
                    return {};  // no command: ignored
            }
        case State::header:
            header_.push_back(byte);
            sum_ = static_cast<std::uint8_t>(sum_ + byte);
            if (header_.size() < header_length_) return {};
            if (cmd_ == command::write_memory) {
                data_length_ = static_cast<std::uint32_t>(header_[2] << 8 | header_[3]);
                data_.reserve(data_length_);
                // An empty write must skip the data state: the size is compared there after a byte
                // is added, so it would already be 1 and miss 0.
                state_ = data_length_ > 0 ? State::data : State::sum;
            } else {
                state_ = State::sum;
            }
            return {};
        case State::data:
            data_.push_back(byte);
            sum_ = static_cast<std::uint8_t>(sum_ + byte);
            if (data_.size() == data_length_) state_ = State::sum;
            return {};
        case State::sum:
            // Set before finish runs, so a good or bad sum alike leaves the monitor ready for the
            // next command.
            state_ = State::idle;
            return finish(byte);
    }
    return {};
}

Monitor::Result Monitor::finish(std::uint8_t sum) {
    // On a mismatch nothing is stored or started, and the previous loaded length stays. This
    // answer is not subject to the wrong-answer fault.
    if (sum != sum_) return {{answer_bad_sum}, std::nullopt, false};
    const std::uint16_t address = static_cast<std::uint16_t>(header_[0] << 8 | header_[1]);
    Result result;
    switch (cmd_) {
        case command::write_memory: {
            // Stored only once the sum is known good; the address wraps at 64 KiB.
            for (std::uint32_t i = 0; i < data_.size(); ++i)
                memory_.store(static_cast<std::uint16_t>(address + i), data_[i]);
            // Counts the bytes received, including those aimed at ROM, which Memory ignores
            // without changing the answer.
            loaded_length_ = static_cast<std::uint16_t>(data_.size());
            result.answer.push_back(answer_for(cmd_, command::write_memory));
            break;
        }
        case command::execute:
            result.answer.push_back(answer_for(cmd_, command::execute));
            result.start = address;
            break;
        case command::read_memory: {
            const std::uint32_t length = static_cast<std::uint32_t>(header_[2] << 8 | header_[3]);
            const bool corrupt =
                faults_.corrupt_bank >= 0 &&
                range_touches_bank(address, length, static_cast<unsigned>(faults_.corrupt_bank));
            // The fallback to bank 0 only avoids converting a negative number; the address is used
            // only when corrupt is true.
            const std::uint16_t bad_address = static_cast<std::uint16_t>(
                bank_start(
                    static_cast<unsigned>(faults_.corrupt_bank < 0 ? 0 : faults_.corrupt_bank)) +
                faults_.corrupt_offset);
            result.answer.reserve(length + 2);
            result.answer.push_back(answer_for(cmd_, command::read_memory));
            std::uint8_t data_sum = 0;
            for (std::uint32_t i = 0; i < length; ++i) {
                const auto a = static_cast<std::uint16_t>(address + i);
                std::uint8_t b = memory_.read(a);
                // Inverted before it is added to the sum, so 0x41 goes out as 0xBE with a matching
                // sum. The receiver can notice it only by comparing the data.
                if (corrupt && a == bad_address) b = static_cast<std::uint8_t>(~b);
                data_sum = static_cast<std::uint8_t>(data_sum + b);
                result.answer.push_back(b);
            }
            result.answer.push_back(data_sum);
            const bool drop = faults_.drop_read_bytes > 0 &&
                              (faults_.drop_read_bank < 0 ||
                               range_touches_bank(address, length,
                                                  static_cast<unsigned>(faults_.drop_read_bank)));
            if (drop) {
                // Cuts from the end, sum byte first: a read of 4 makes 6 bytes, and dropping 2
                // leaves the answer byte and 3 data bytes. The limit keeps the new size from going
                // below zero.
                const std::size_t n =
                    std::min<std::size_t>(faults_.drop_read_bytes, result.answer.size());
                result.answer.resize(result.answer.size() - n);
            }
            break;
        }
        default:
            break;
    }
    return result;
}

}  // namespace board
