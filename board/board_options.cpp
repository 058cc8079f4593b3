// Command line of orbita-board: "--flag value" or "--flag=value"; numbers in decimal or
// with 0x for hexadecimal.
#include "board_options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

namespace board {
namespace {

// Refuses rather than clamps: an empty text, a leading sign, trailing characters or a value above
// max gives nullopt. The sign is tested here because strtoul itself accepts "-1" and returns it
// wrapped to a huge value.
std::optional<unsigned long> number(const std::string& text, unsigned long max) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    // Overflow shows in errno, which strtoul does not clear on success, so a leftover error would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    // end stops at the first character that is not part of the number: "12ms" leaves it at the m
    // and is refused.
    if (errno != 0 || *end != '\0' || v > max) return std::nullopt;
    return v;
}

// "A" or "A:B".
std::pair<std::string, std::optional<std::string>> split_pair(const std::string& text) {
    // Splits at the first colon. "0x83:" gives an empty second part, not nullopt, so number
    // refuses it instead of the default being used.
    const auto colon = text.find(':');
    if (colon == std::string::npos) return {text, std::nullopt};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// The same five values as namespace command in board_monitor.h; a command added there must be
// added here before --wrong-answer accepts it.
bool is_monitor_command(unsigned long v) {
    return v == 0xFF || v == 0x87 || v == 0x83 || v == 0x86 || v == 0x82;
}

}  // namespace

// The defaults quoted here are plain text, so a default changed in board_options.h must be changed
// here as well. main prints this followed by cpu_usage_text.
std::string usage_text() {
    return R"(usage: orbita-board [options]

A simulated ORBITA 535 board: its monitor and, once a program is started, an eForth
stand-in. Opens a pty and prints the slave's path as the first line (or uses --device),
then runs until SIGTERM/SIGINT (or, with --exit-on-close, until the far end closes).

Monitor (all numbers high byte first, S = 8-bit sum of the bytes after the command):
  FF                      -> FF
  87                      -> 87            warm start: back to the monitor
  83 AH AL LH LL data S   -> 83 (00 if S is wrong; nothing stored then)
  86 AH AL S              -> 86, eForth stand-in starts (00 if S is wrong)
  82 AH AL LH LL S        -> 82 data sum   (00 if S is wrong)
  RAM is 8000-FFFF; writes below 8000 (ROM) are ignored but still answered 83.

eForth stand-in: runs after 86 whatever was loaded (no eforth.bin needed) and greets
with "eForth stand-in at $8100, program of N bytes" (the length of the last write
since the last warm start, if any) and " ok". Words (16-bit cells, case-insensitive):
  + - * / MOD . U. .S DUP DROP SWAP OVER EMIT CR SPACE C@ C! HEX DECIMAL WORDS
  : ; ." ( \ .(
  MS ( n -- )        works n milliseconds before it says more (the echo waits too)
  INCLUDE name       asks the PC for a source file:  ESC 2 len name
  REQUIRE name       the same unless the PC sent it:  ESC 5 len name
  UPLOAD ( a n -- )  sends memory as an image:       ESC 1 nH nL data sum
  BYE                ends the PC's terminal:          ESC 3
  Every byte received is echoed (CR is not); a good line answers " ok" CR LF, an
  unknown word "NAME ?" CR LF and clears the stack. Byte 87 returns to the monitor.

Line:
  --device PATH           use this serial device instead of a new pty
  --hold-9600             pace the line to 960 bytes a second each way
  --rate N                pace the line to N bytes a second each way
  --exit-on-close         end when the far end closes the line
  --drop-when-full        a byte the far end has no room for when it is due is lost
                          (a serial line does not wait; a full pty otherwise would)
  --close-grace MS        a re-open within MS is not a close (default 500)
  --command-timeout MS    drop a monitor command cut off for MS (default 2000, 0 never)
  --trace                 log every byte on standard error

Faults:
  --silent                answer nothing at all
  --silent-after N        answer nothing from the (N+1)th byte received on: a board
                          that dies there (what the first N made is still sent)
  --wrong-answer CMD[:B]  answer monitor command CMD with byte B (default 0x00)
  --wrong-answer-bank K   ... for 0x83/0x82, only when the range touches bank K
  --drop-echo-every N     do not echo every Nth byte received by the eForth
  --drop-echo-of B        never echo byte B
  --bare-in-definition    a line that ends inside a definition is answered CR LF
                          alone, without " ok", as many Forths do
  --noise PERMILLE        random byte before each byte sent, with this chance
  --noise-period MS       a random byte every MS
  --seed N                seed of the noise (default 1)
  --corrupt-bank K[:OFF]  0x82 answers return byte OFF of bank K inverted
                          (bank K = 0x8000 + K * 0x800)
  --drop-read N           0x82 answers lose their last N bytes
  --drop-read-bank K      ... only answers touching bank K
  --upload-wrong-sum      UPLOAD sends a wrong sum byte
  --flood-after-upload S  after each UPLOAD, S seconds of the line's rate (960 bytes
                          a second if not held) of numbers "000000 000001 ..." with
                          no line ends, then CR LF "flood: N numbers, M bytes" CR LF
  -h, --help              this text
)";
}

// Two tables map each option name to a function that writes straight into out, and the loop below
// looks the arguments up in them. Parsing stops at the first error and leaves the fields set so
// far as they are, so a caller must check error before it uses options.
ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options& o = out.options;
    Faults& f = o.faults;

    using Setter = std::function<bool(const std::string&)>;
    // The setter refers to the caller's field itself but copies max, which is gone once uint_into
    // returns. A refused value leaves the field alone. max must fit an unsigned, or the cast would
    // cut the value.
    auto uint_into = [](unsigned& field, unsigned long max) -> Setter {
        return [&field, max](const std::string& v) {
            const auto n = number(v, max);
            if (n) field = static_cast<unsigned>(*n);
            return n.has_value();
        };
    };
    // Accepts 0 to 15. The field is an int because -1 stands for none, which cannot be typed:
    // number refuses the sign.
    auto bank_into = [](int& field) -> Setter {
        return [&field](const std::string& v) {
            const auto n = number(v, bank_count - 1);
            if (n) field = static_cast<int>(*n);
            return n.has_value();
        };
    };
    const std::map<std::string, Setter> with_value = {
        {"--device",
         [&](const std::string& v) {
             // An empty path is refused because an empty device means a new pty.
             o.device = v;
             return !v.empty();
         }},
        {"--rate", uint_into(o.bytes_per_second, 1'000'000)},
        {"--close-grace", uint_into(o.close_grace_ms, 3'600'000)},
        {"--command-timeout", uint_into(o.command_timeout_ms, 3'600'000)},
        {"--wrong-answer",
         [&](const std::string& v) {
             // "0x83:0x15" sets command 0x83 and byte 0x15; "0x83" alone leaves the byte as it
             // was, 0x00 unless an earlier --wrong-answer changed it.
             const auto [cmd, byte] = split_pair(v);
             const auto c = number(cmd, 0xFF);
             if (!c || !is_monitor_command(*c)) return false;
             f.wrong_answer_cmd = static_cast<int>(*c);
             if (byte) {
                 const auto b = number(*byte, 0xFF);
                 if (!b) return false;
                 f.wrong_answer_byte = static_cast<std::uint8_t>(*b);
             }
             return true;
         }},
        {"--silent-after", uint_into(f.silent_after, 0xFFFFFFFFul)},
        {"--wrong-answer-bank", bank_into(f.wrong_answer_bank)},
        {"--drop-echo-every", uint_into(f.drop_echo_every, 1'000'000)},
        {"--drop-echo-of",
         [&](const std::string& v) {
             const auto b = number(v, 0xFF);
             if (b) f.drop_echo_of = static_cast<int>(*b);
             return b.has_value();
         }},
        {"--noise", uint_into(f.noise_per_mille, 1000)},
        {"--noise-period", uint_into(f.noise_period_ms, 3'600'000)},
        {"--seed",
         [&](const std::string& v) {
             const auto n = number(v, 0xFFFFFFFFul);
             if (n) f.noise_seed = static_cast<std::uint32_t>(*n);
             return n.has_value();
         }},
        {"--corrupt-bank",
         [&](const std::string& v) {
             // "3:0x10" picks address 0x9800 + 0x10 = 0x9810. The offset stops at 0x7FF, so it
             // cannot reach into the next bank.
             const auto [bank, offset] = split_pair(v);
             const auto k = number(bank, bank_count - 1);
             if (!k) return false;
             f.corrupt_bank = static_cast<int>(*k);
             if (offset) {
                 const auto off = number(*offset, bank_size - 1);
                 if (!off) return false;
                 f.corrupt_offset = static_cast<std::uint16_t>(*off);
             }
             return true;
         }},
        {"--drop-read", uint_into(f.drop_read_bytes, 0x10001)},
        {"--drop-read-bank", bank_into(f.drop_read_bank)},
        {"--flood-after-upload", uint_into(f.flood_after_upload_s, 3600)},
    };
    // --hold-9600 writes the same field as --rate, so the later one wins. --help does not end the
    // parsing; main looks at help before error, so "--help --bogus" still prints the help, while
    // "--bogus --help" stops before help is set.
    const std::map<std::string, std::function<void()>> flags = {
        {"--hold-9600", [&] { o.bytes_per_second = bytes_per_second_9600; }},
        {"--exit-on-close", [&] { o.exit_on_close = true; }},
        {"--drop-when-full", [&] { o.drop_when_full = true; }},
        {"--trace", [&] { o.trace = true; }},
        {"--silent", [&] { f.silent = true; }},
        {"--upload-wrong-sum", [&] { f.upload_wrong_sum = true; }},
        {"--bare-in-definition", [&] { f.bare_in_definition = true; }},
        {"--help", [&] { out.help = true; }},
        {"-h", [&] { out.help = true; }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first '=' splits, so --device=a=b gives the value "a=b". A single dash is not
        // split: "-h=1" is looked up whole and reported as unknown.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (const auto flag = flags.find(name); flag != flags.end()) {
            // "--trace=" is refused too: its value is an empty string, not nullopt.
            if (value) {
                out.error = name + " takes no value";
                return out;
            }
            flag->second();
            continue;
        }
        const auto setter = with_value.find(name);
        if (setter == with_value.end()) {
            out.error = "unknown option " + name;
            return out;
        }
        // Tests for presence, not content: "--rate=" does not take the next argument but passes on
        // the empty string, which the setter refuses.
        if (!value) {
            if (i + 1 == args.size()) {
                out.error = name + " needs a value";
                return out;
            }
            // Moving i past the value keeps the loop from reading it as an option. It is taken as
            // it stands, even when it begins with dashes.
            value = args[++i];
        }
        if (!setter->second(*value)) {
            // name has lost any '=' part by now, so both spellings give the same message.
            out.error = "bad value for " + name + ": " + *value;
            return out;
        }
    }
    return out;
}

}  // namespace board
