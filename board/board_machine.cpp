/*
 * Turns each received byte into answer bytes for a simulated board, through the monitor at first
 * and through the Forth once a program is started. feed drives it: it logs the byte, hands it to
 * whichever of the two is running, and the answers collect in output_ by way of emit and echo,
 * where the noise and echo faults act. work_ stores pauses as positions in output_, so the two are
 * cleared together and work_ must be taken first.
 */
#include "board_machine.h"

#include <cstdio>

namespace board {

// monitor_ keeps a reference to faults_, so a later set_faults reaches it without rebuilding it.
Machine::Machine(const Options& options)
    : options_(options),
      faults_(options.faults),
      monitor_(memory_, faults_),
      silent_from_(options.faults.silent_after),
      noise_(options.faults.noise_seed) {}

void Machine::set_faults(const Faults& faults) {
    // Compared before the old seed is overwritten; an unchanged seed lets the noise sequence run
    // on.
    const bool reseed = faults.noise_seed != faults_.noise_seed;
    faults_ = faults;
    echo_count_ = 0;
    // silent_after counts from now: with 10 bytes received and a value of 5, bytes 11 to 15 are
    // handled and byte 16 is ignored.
    silent_from_ = received_count_ + faults.silent_after;
    if (reseed) noise_.seed(faults_.noise_seed);
}

void Machine::emit(std::uint8_t byte) {
    // A draw is 0 to 999, so a chance of 1000 always adds a byte.
    if (faults_.noise_per_mille > 0 &&
        std::uniform_int_distribution<unsigned>(0, 999)(noise_) < faults_.noise_per_mille)
        noise_byte();
    output_.push_back(byte);
}

void Machine::noise_byte() {
    output_.push_back(
        static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(noise_)));
}

void Machine::send_raw(const std::vector<std::uint8_t>& bytes) {
    output_.insert(output_.end(), bytes.begin(), bytes.end());
}

void Machine::echo(std::uint8_t byte) {
    // Counted before either fault is tested, so a byte withheld by drop_echo_of still advances the
    // every-Nth count.
    ++echo_count_;
    if (faults_.drop_echo_every > 0 && echo_count_ % faults_.drop_echo_every == 0) return;
    if (faults_.drop_echo_of == byte) return;
    emit(byte);
}

void Machine::emit(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) emit(static_cast<std::uint8_t>(*p));
}

void Machine::start(std::uint16_t address) {
    if (forth_) {
        // The old run's lines are copied before its Forth is replaced, or lines() would lose them.
        const auto& old = forth_->lines();
        earlier_lines_.insert(earlier_lines_.end(), old.begin(), old.end());
    }
    // Whatever was loaded, the stand-in runs: a fresh eForth at every start.
    forth_ = std::make_unique<Forth>(
        memory_, faults_, [this](std::uint8_t b) { emit(b); },
        [this](std::uint16_t ms) {
            // The current size is the index of the next byte emitted: with 5 bytes queued, the
            // sixth waits.
            work_.emplace_back(output_.size(), std::chrono::milliseconds(ms));
        });
    mode_ = Mode::forth;
    start_address_ = address;
    ++starts_;
    char banner[96];
    if (const auto length = monitor_.loaded_length())
        std::snprintf(banner, sizeof banner,
                      "eForth stand-in at $%04X, program of %u bytes\r\n ok\r\n", address,
                      static_cast<unsigned>(*length));
    else
        std::snprintf(banner, sizeof banner, "eForth stand-in at $%04X\r\n ok\r\n", address);
    emit(banner);
}

void Machine::flood() {
    const unsigned rate =
        options_.bytes_per_second > 0 ? options_.bytes_per_second : bytes_per_second_9600;
    constexpr unsigned width = 7;  // "000123 "
    // Whole numbers only: 2 seconds at 960 bytes a second give 1920 / 7 = 274 numbers, reported as
    // 1918 bytes.
    const unsigned long numbers =
        static_cast<unsigned long>(faults_.flood_after_upload_s) * rate / width;
    char text[96];
    for (unsigned long k = 0; k < numbers; ++k) {
        std::snprintf(text, sizeof text, "%06lu ", k % 1000000);
        emit(text);
    }
    std::snprintf(text, sizeof text, "\r\nflood: %lu numbers, %lu bytes\r\n", numbers,
                  numbers * width);
    emit(text);
}

void Machine::feed(std::uint8_t byte, Clock::time_point now) {
    // Comes first, so a command that has timed out is dropped before this byte could be taken as
    // part of it.
    tick(now);
    log_.push_back({Direction::received, byte, now});
    ++received_count_;
    if (faults_.silent) return;
    if (faults_.silent_after > 0 && received_count_ > silent_from_) return;

    if (mode_ == Mode::forth) {
        if (byte == command::warm_start) {
            // A warm start reaches the monitor whatever runs.
            mode_ = Mode::monitor;
            monitor_.abort();
            monitor_.forget_load();
            output_.clear();
            work_.clear();
            warm_start_ = now;
            emit(faults_.wrong_answer_cmd == byte ? faults_.wrong_answer_byte : byte);
            return;
        }
        if (byte != '\r') echo(byte);  // the line's end is answered, not echoed
        // A count changed by receive shows that this byte completed an UPLOAD; the flood then
        // queues behind what receive emitted.
        const unsigned uploads = forth_->uploads();
        forth_->receive(byte);
        if (forth_->uploads() != uploads && faults_.flood_after_upload_s > 0) flood();
        return;
    }

    auto result = monitor_.feed(byte);
    if (result.warm_start) {
        // Cleared before the answer is emitted, or the answer would go too.
        output_.clear();
        work_.clear();
        warm_start_ = now;
    }
    for (const auto b : result.answer) emit(b);
    if (result.start) start(*result.start);
    // Set again on each byte, so the time-out limits the gap between bytes, not the whole command.
    if (monitor_.busy() && options_.command_timeout_ms > 0)
        command_deadline_ = now + std::chrono::milliseconds(options_.command_timeout_ms);
    else
        command_deadline_.reset();
}

void Machine::tick(Clock::time_point now) {
    if (command_deadline_ && now >= *command_deadline_) {
        monitor_.abort();
        command_deadline_.reset();
    }
}

std::optional<Clock::time_point> Machine::take_warm_start() {
    auto t = warm_start_;
    warm_start_.reset();
    return t;
}

std::optional<Clock::time_point> Machine::deadline() const {
    return command_deadline_;
}

std::vector<std::pair<std::size_t, std::chrono::milliseconds>> Machine::take_work() {
    auto out = std::move(work_);
    work_.clear();
    return out;
}

std::vector<std::uint8_t> Machine::take_output() {
    std::vector<std::uint8_t> out(output_.begin(), output_.end());
    output_.clear();
    return out;
}

void Machine::note_sent(std::uint8_t byte, Clock::time_point now) {
    log_.push_back({Direction::sent, byte, now});
    ++sent_count_;
}

std::vector<std::uint8_t> Machine::memory(std::uint16_t address, std::size_t length) const {
    std::vector<std::uint8_t> out;
    out.reserve(length);
    // The cast wraps at 64 KiB: after 0xFFFF the next byte read is 0x0000.
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(memory_.read(static_cast<std::uint16_t>(address + i)));
    return out;
}

std::vector<std::uint8_t> Machine::received() const {
    std::vector<std::uint8_t> out;
    for (const auto& e : log_)
        if (e.direction == Direction::received) out.push_back(e.byte);
    return out;
}

std::vector<std::uint8_t> Machine::sent() const {
    std::vector<std::uint8_t> out;
    for (const auto& e : log_)
        if (e.direction == Direction::sent) out.push_back(e.byte);
    return out;
}

std::vector<InterpretedLine> Machine::lines() const {
    // A warm start keeps forth_, and start copies its lines over only when replacing it, so no
    // line appears twice.
    std::vector<InterpretedLine> out = earlier_lines_;
    if (forth_) out.insert(out.end(), forth_->lines().begin(), forth_->lines().end());
    return out;
}

std::vector<std::int16_t> Machine::stack() const {
    return forth_ ? forth_->stack() : std::vector<std::int16_t>{};
}

}  // namespace board
