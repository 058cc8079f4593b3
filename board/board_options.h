// orbita-board's settings: the line, the way out, and the faults it can inject.
//
// The same structs serve the command line (parse_options) and tests that start a board
// in-process (Board::start). Every fault is off by default; a board with default
// options answers as a healthy board on an ideal line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace board {

// 9600 baud, 8 data bits, no parity, 1 stop bit: ten bit times a byte.
inline constexpr unsigned bytes_per_second_9600 = 960;

// Bank k of the RAM test is 0x8000 + k * 0x800; 16 banks cover the RAM.
inline constexpr unsigned bank_size = 0x800;
inline constexpr unsigned bank_count = 16;
inline constexpr std::uint16_t bank_start(unsigned k) {
    return static_cast<std::uint16_t>(0x8000 + k * bank_size);
}

// A value of -1 in an int field means "none" / "any".
struct Faults {
    bool silent = false;  // a dead board: received bytes are logged, nothing else happens
    // The board dies after this many received bytes (counted from when the faults were
    // set): those are handled as ever, and what they made is still sent; every later
    // byte is logged and nothing else happens. 0: never.
    unsigned silent_after = 0;

    // The answer byte of this monitor command (0xFF, 0x87, 0x83, 0x86, 0x82) is replaced
    // by wrong_answer_byte. The command still takes effect (memory stored, program
    // started); only the answer changes. For 0x82 the block's type byte is the answer.
    int wrong_answer_cmd = -1;
    std::uint8_t wrong_answer_byte = 0x00;
    int wrong_answer_bank = -1;  // 0x83/0x82 only: just when the range touches this bank

    // eForth stand-in: the echo of every Nth received byte (counted from the moment the
    // faults were set) is not sent; and the echo of this byte value is never sent.
    unsigned drop_echo_every = 0;
    int drop_echo_of = -1;

    // Noise: before each byte sent, a random byte with this chance (per mille); and,
    // with a period, one random byte every noise_period_ms. Seeded, so repeatable.
    unsigned noise_per_mille = 0;
    unsigned noise_period_ms = 0;
    std::uint32_t noise_seed = 1;

    // RAM test: 0x82 answers return the byte at bank_start(corrupt_bank) +
    // corrupt_offset inverted (memory itself is intact; the block's sum matches what
    // is sent, so the PC sees RAM that does not hold its pattern).
    int corrupt_bank = -1;
    std::uint16_t corrupt_offset = 0;
    // 0x82 answers lose their last N bytes (the sum byte first, then data bytes from
    // the end); only answers touching drop_read_bank when that is set.
    unsigned drop_read_bytes = 0;
    int drop_read_bank = -1;

    // UPLOAD sends a sum byte one greater than the right one.
    bool upload_wrong_sum = false;

    // After each UPLOAD (and its " ok" CR LF) the board prints, for this many seconds
    // of the line's rate (960 bytes a second when the line is not held), the numbers
    // 000000, 000001, ... each followed by a blank, with no line ends: the PC's screen
    // wraps them at 80 columns, so a byte lost anywhere shifts every later row. Then
    // CR LF "flood: N numbers, M bytes" CR LF.
    unsigned flood_after_upload_s = 0;

    // Not a fault but another Forth's manner: a good line that ends inside a colon
    // definition is answered by a bare CR LF, without " ok".
    bool bare_in_definition = false;
};

struct Options {
    std::string device;             // empty: open a new pty and print its slave's path
    unsigned bytes_per_second = 0;  // 0: as fast as the line takes; 960 holds 9600 baud
    bool exit_on_close = false;     // end when the far end closes (after it was open)
    // A line without flow control: a byte the far end has no room for when it is due is
    // lost, as it would be on a serial line; otherwise a full pty makes the board wait.
    bool drop_when_full = false;
    unsigned close_grace_ms = 500;  // a re-open within this time is not a close
    // A monitor command cut off for this long is dropped, and the monitor waits for a
    // command byte again; 0 keeps waiting for the rest for ever, as a plain monitor does.
    unsigned command_timeout_ms = 2000;
    bool trace = false;  // every byte received and sent, in hex, on standard error
    Faults faults;
};

struct ParsedOptions {
    Options options;
    bool help = false;
    std::string error;  // empty when the arguments were good
};

// args excludes the program name.
ParsedOptions parse_options(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace board
