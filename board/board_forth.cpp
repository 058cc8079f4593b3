/*
 * Interprets Forth source one line at a time. Received bytes gather until a CR; the line is then
 * cut into tokens, and each token is run at once or, inside a definition, appended as an operation
 * to the pending word. Finished definitions refer to older dictionary entries by index, so entries
 * must not be removed or reordered. Any failure is thrown as Error and caught in interpret_line,
 * which resets the stack and the compile state. The stack, the number base and an unfinished
 * definition otherwise carry over from one line to the next.
 */
#include "board_forth.h"

#include <algorithm>
#include <cctype>

namespace board {
namespace {

constexpr std::uint8_t cr = 13;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t del = 127;
// Limit in cells, enforced by push alone, so everything that adds to the stack has to go through
// it.
constexpr std::size_t max_stack = 256;

// Control characters count as blanks too, so an LF after a CR does no harm at the start of the
// next line. The cast keeps bytes from 0x80 up from turning negative where char is signed and
// passing as blanks.
bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Both references are kept, not copied: memory and faults must outlive this object, and a fault
// switched later takes effect at its next use.
Forth::Forth(Memory& memory, const Faults& faults, Emit emit, Work work)
    : memory_(memory), faults_(faults), emit_(std::move(emit)), work_(std::move(work)) {
    const std::pair<const char*, Prim> prims[] = {
        {"+", Prim::add},           {"-", Prim::sub},       {"*", Prim::mul},
        {"/", Prim::div},           {"MOD", Prim::mod},     {".", Prim::dot},
        {"U.", Prim::udot},         {".S", Prim::dots},     {"DUP", Prim::dup},
        {"DROP", Prim::drop},       {"SWAP", Prim::swap},   {"OVER", Prim::over},
        {"EMIT", Prim::emit},       {"CR", Prim::cr},       {"SPACE", Prim::space},
        {"C@", Prim::fetch_c},      {"C!", Prim::store_c},  {"HEX", Prim::hex},
        {"DECIMAL", Prim::decimal}, {"WORDS", Prim::words}, {"UPLOAD", Prim::upload},
        {"BYE", Prim::bye},         {":", Prim::colon},     {";", Prim::semicolon},
        {".\"", Prim::dot_quote},   {"(", Prim::paren},     {"\\", Prim::backslash},
        {"INCLUDE", Prim::include}, {"MS", Prim::ms},       {".(", Prim::dot_paren},
        {"REQUIRE", Prim::require},
    };
    // The built-in words go in first, so every user definition lies after them and find, which
    // searches from the end, prefers it.
    for (const auto& [name, prim] : prims) dictionary_.push_back({name, true, prim, {}});
}

// Collects one line. A CR alone interprets an empty line, which still gets its answer.
void Forth::receive(std::uint8_t byte) {
    if (byte == cr) {
        // The buffer is copied and emptied before interpretation, so the next line starts clean
        // whatever this one does.
        const std::string line = line_;
        line_.clear();
        interpret_line(line);
        return;
    }
    if (byte == backspace || byte == del) {
        if (!line_.empty()) line_.pop_back();
        return;
    }
    // Bytes past max_line are dropped silently; the CR then interprets the first 1024 characters.
    if (line_.size() < max_line) line_.push_back(static_cast<char>(byte));
}

std::vector<std::int16_t> Forth::stack() const {
    std::vector<std::int16_t> out;
    for (const auto v : stack_) out.push_back(static_cast<std::int16_t>(v));
    return out;
}

std::vector<std::string> Forth::words() const {
    std::vector<std::string> out;
    for (auto it = dictionary_.rbegin(); it != dictionary_.rend(); ++it) out.push_back(it->name);
    return out;
}

// Sends text and also records it as the line's output. Escape requests call emit_ directly, which
// keeps them out of the record.
void Forth::print(const std::string& s) {
    for (const char c : s) emit_(static_cast<std::uint8_t>(c));
    output_ += s;
}

// Runs one complete line. The first failing token ends it, but what earlier tokens did stays done:
// words defined, bytes stored, text sent, base changed.
void Forth::interpret_line(const std::string& line) {
    current_ = line;
    pos_ = 0;
    output_.clear();
    InterpretedLine record{line, {}, true, {}};
    try {
        // An empty token can only mean the end of the line, as next_token skips blanks first.
        // Parsing words move pos_ themselves, so the loop resumes after the text they took.
        for (std::string token = next_token(); !token.empty(); token = next_token()) handle(token);
    } catch (const Error& e) {
        record.ok = false;
        record.error = e.message;
        // A definition begun on an earlier line is discarded here as well, so its remaining lines
        // will be interpreted, not compiled.
        stack_.clear();
        compiling_ = false;
        pending_ = {};
    }
    record.output = output_;
    // Recorded before the answer is sent, so an emit callback that sees the answer already finds
    // the line in lines().
    lines_.push_back(record);
    // The answer line goes out as it would from the eForth, but is not part of output.
    const std::string answer = !record.ok                                 ? record.error + "\r\n"
                               : compiling_ && faults_.bare_in_definition ? "\r\n"
                                                                          : " ok\r\n";
    for (const char c : answer) emit_(static_cast<std::uint8_t>(c));
}

std::string Forth::next_token() {
    while (pos_ < current_.size() && is_blank(current_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < current_.size() && !is_blank(current_[pos_])) ++pos_;
    return current_.substr(start, pos_ - start);
}

// Skips the one blank after the parsing word, then takes text up to the delimiter
// (which is consumed) or to the line's end.
std::string Forth::parse_until(char delimiter) {
    if (pos_ < current_.size()) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < current_.size() && current_[pos_] != delimiter) ++pos_;
    std::string text = current_.substr(start, pos_ - start);
    // For ." hi" the word ends at position 2, the blank is skipped to 3, the text is positions 3
    // and 4, and pos_ ends at 6, past the quote.
    if (pos_ < current_.size()) ++pos_;
    return text;
}

// Searches newest first, so a redefinition hides the older word. The caller must pass the name in
// upper case, as names are stored that way.
int Forth::find(const std::string& upper_name) const {
    for (int i = static_cast<int>(dictionary_.size()) - 1; i >= 0; --i)
        if (dictionary_[static_cast<std::size_t>(i)].name == upper_name) return i;
    return -1;
}

// Reads a token as one cell and leaves value untouched when it is no number. The dollar sign must
// come before the minus: $-10 gives -16, while -$10 is refused.
bool Forth::parse_number(const std::string& token, std::uint16_t& value) const {
    std::size_t i = 0;
    unsigned base = base_;
    if (i < token.size() && token[i] == '$') {
        base = 16;
        ++i;
    }
    bool negative = false;
    if (i < token.size() && token[i] == '-') {
        negative = true;
        ++i;
    }
    // A prefix without digits is not a number.
    if (i == token.size()) return false;
    std::uint32_t v = 0;
    for (; i < token.size(); ++i) {
        const int c = std::toupper(static_cast<unsigned char>(token[i]));
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        // With base 10, 1F fails here at F (15) and is reported as an unknown word; after HEX it
        // reads as 31.
        if (digit >= base) return false;
        // Masking at each digit also keeps the product within 32 bits. 65537 becomes 1.
        v = (v * base + digit) & 0xFFFF;  // a cell keeps 16 bits
    }
    // Two's complement: -1 becomes 0xFFFF, and -0 gives 0x10000, which the cast cuts to 0.
    value = static_cast<std::uint16_t>(negative ? 0x10000 - v : v);
    return true;
}

// Deals with one token: dictionary first, number second, so a word named like a number wins.
// Parsing words act here even while compiling, since they need the rest of the source line.
void Forth::handle(const std::string& token) {
    const std::string name = upper(token);
    const int index = find(name);
    if (index >= 0) {
        const Word& word = dictionary_[static_cast<std::size_t>(index)];
        if (word.primitive) {
            switch (word.prim) {
                case Prim::colon: {
                    if (compiling_) throw Error{token + " ?"};
                    const std::string defined = next_token();
                    if (defined.empty()) throw Error{token + " ?"};
                    // The new word stays out of the dictionary until the semicolon, so its own
                    // name inside its body finds an older word of that name or fails.
                    pending_ = {upper(defined), false, Prim::add, {}};
                    compiling_ = true;
                    return;
                }
                case Prim::semicolon:
                    if (!compiling_) throw Error{token + " ?"};
                    // This may move the dictionary's storage and leave the word reference above
                    // dangling, so nothing may use it afterwards.
                    dictionary_.push_back(std::move(pending_));
                    pending_ = {};
                    compiling_ = false;
                    return;
                case Prim::paren:
                    parse_until(')');
                    return;
                case Prim::dot_paren:
                    print(parse_until(')'));
                    return;
                case Prim::backslash:
                    // Jumping to the end makes the next token empty, which ends the line.
                    pos_ = current_.size();
                    return;
                case Prim::dot_quote: {
                    std::string text = parse_until('"');
                    if (compiling_)
                        pending_.body.push_back({Op::Kind::text, 0, std::move(text)});
                    else
                        print(text);
                    return;
                }
                case Prim::include:
                case Prim::require: {
                    const bool once = word.prim == Prim::require;
                    // The file name is taken as typed, without the upper-casing that word names
                    // get.
                    std::string file = next_token();
                    if (file.empty()) throw Error{token + " ?"};
                    if (compiling_)
                        pending_.body.push_back(
                            {once ? Op::Kind::require : Op::Kind::include, 0, std::move(file)});
                    else
                        include(file, once ? 5 : 2);
                    return;
                }
                default:
                    break;
            }
        }
        // A call is stored by index, not by name: redefining a word later leaves the definitions
        // already compiled on the old one.
        if (compiling_) {
            if (word.primitive)
                pending_.body.push_back(
                    {Op::Kind::prim, static_cast<std::uint16_t>(word.prim), name});
            else
                pending_.body.push_back({Op::Kind::call, static_cast<std::uint16_t>(index), name});
        } else if (word.primitive) {
            run_prim(word.prim, name);
        } else {
            run_word(static_cast<std::size_t>(index));
        }
        return;
    }
    std::uint16_t value = 0;
    if (!parse_number(token, value)) throw Error{token + " ?"};
    if (compiling_)
        pending_.body.push_back({Op::Kind::literal, value, {}});
    else
        push(value, token);
}

void Forth::run_word(std::size_t index) {
    // A body refers only to older words, so this cannot recurse without end.
    const std::vector<Op> body = dictionary_[index].body;
    for (const Op& op : body) run_op(op, dictionary_[index].name);
}

// Errors name the primitive that failed, such as "+ underflow", even deep inside a definition; a
// literal that overflows the stack names the word containing it.
void Forth::run_op(const Op& op, const std::string& name) {
    switch (op.kind) {
        case Op::Kind::literal:
            push(op.value, name);
            break;
        case Op::Kind::prim:
            run_prim(static_cast<Prim>(op.value), op.text);
            break;
        case Op::Kind::call:
            run_word(op.value);
            break;
        case Op::Kind::text:
            print(op.text);
            break;
        case Op::Kind::include:
            include(op.text);
            break;
        case Op::Kind::require:
            include(op.text, 5);
            break;
    }
}

void Forth::need(std::size_t n, const std::string& name) const {
    if (stack_.size() < n) throw Error{name + " underflow"};
}

void Forth::push(std::uint16_t v, const std::string& name) {
    if (stack_.size() >= max_stack) throw Error{name + " overflow"};
    stack_.push_back(v);
}

std::uint16_t Forth::pop(const std::string& name) {
    need(1, name);
    const std::uint16_t v = stack_.back();
    stack_.pop_back();
    return v;
}

// In DECIMAL `.` is signed; in any other base it shows the cell unsigned, as eForth.
std::string Forth::format(std::uint16_t v, bool is_signed) const {
    // The cell 0xFFFF prints as -1 in decimal and as FFFF in hex; 0x8000 gives the magnitude
    // 32768, which is why the magnitude is wider than a cell.
    const bool negative = is_signed && base_ == 10 && (v & 0x8000);
    std::uint32_t magnitude = negative ? 0x10000u - v : v;
    std::string digits;
    // The loop body runs at least once, so zero prints as 0.
    do {
        const unsigned d = magnitude % base_;
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
        magnitude /= base_;
    } while (magnitude != 0);
    return (negative ? "-" : "") + digits + " ";
}

void Forth::include(const std::string& name, std::uint8_t request) {
    // The length travels in a single byte, so a longer name is cut to 255 characters to keep
    // length and bytes in agreement.
    const std::size_t length = std::min<std::size_t>(name.size(), 255);
    emit_(esc);
    emit_(request);
    emit_(static_cast<std::uint8_t>(length));
    for (std::size_t i = 0; i < length; ++i) emit_(static_cast<std::uint8_t>(name[i]));
}

void Forth::run_prim(Prim p, const std::string& name) {
    auto s16 = [](std::uint16_t v) { return static_cast<std::int16_t>(v); };
    auto cell = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    switch (p) {
        case Prim::add: {
            need(2, name);
            // The right operand is on top and comes off first; the declarators are evaluated left
            // to right, which the subtraction and division below depend on.
            const auto b = pop(name), a = pop(name);
            push(cell(a + b), name);
            break;
        }
        case Prim::sub: {
            need(2, name);
            const auto b = pop(name), a = pop(name);
            push(cell(a - b), name);
            break;
        }
        case Prim::mul: {
            need(2, name);
            const auto b = pop(name), a = pop(name);
            // Two signed cells multiply to at most 2^30, which fits in 32 bits; the low 16 bits
            // are kept.
            push(cell(s16(a) * s16(b)), name);
            break;
        }
        case Prim::div:
        case Prim::mod: {
            need(2, name);
            const auto b = pop(name), a = pop(name);
            if (b == 0) throw Error{name + " division by zero"};
            // Floored, as eForth's M/MOD.
            std::int32_t q = s16(a) / s16(b), r = s16(a) % s16(b);
            // C++ truncates toward zero, so a remainder whose sign differs from the divisor's is
            // corrected. For -7 and 2, q is -3 and r is -1, which become -4 and 1.
            if (r != 0 && ((r < 0) != (s16(b) < 0))) {
                --q;
                r += s16(b);
            }
            push(cell(p == Prim::div ? q : r), name);
            break;
        }
        case Prim::dot:
            print(format(pop(name), true));
            break;
        case Prim::udot:
            print(format(pop(name), false));
            break;
        case Prim::dots:
            for (const auto v : stack_) print(format(v, true));
            break;
        case Prim::dup:
            need(1, name);
            push(stack_.back(), name);
            break;
        case Prim::drop:
            pop(name);
            break;
        case Prim::swap:
            need(2, name);
            std::swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]);
            break;
        case Prim::over:
            need(2, name);
            push(stack_[stack_.size() - 2], name);
            break;
        case Prim::emit:
            print(std::string(1, static_cast<char>(pop(name) & 0xFF)));
            break;
        case Prim::cr:
            print("\r\n");
            break;
        case Prim::space:
            print(" ");
            break;
        case Prim::fetch_c:
            push(memory_.read(pop(name)), name);
            break;
        case Prim::store_c: {
            need(2, name);
            // The address is on top, the value beneath it; only the value's low byte is stored.
            const auto address = pop(name), value = pop(name);
            memory_.store(address, static_cast<std::uint8_t>(value));
            break;
        }
        case Prim::hex:
            base_ = 16;
            break;
        case Prim::decimal:
            base_ = 10;
            break;
        case Prim::words: {
            std::string list;
            for (const auto& w : words()) list += w + " ";
            print(list);
            break;
        }
        case Prim::upload: {
            need(2, name);
            // The length is on top of the address. It is unsigned, so up to 65535 bytes can be
            // sent.
            const auto length = pop(name), address = pop(name);
            emit_(esc);
            emit_(1);
            emit_(static_cast<std::uint8_t>(length >> 8));
            emit_(static_cast<std::uint8_t>(length & 0xFF));
            std::uint8_t sum = 0;
            for (std::uint32_t i = 0; i < length; ++i) {
                // The address wraps at 16 bits: two bytes from 0xFFFF are read at 0xFFFF and
                // 0x0000.
                const std::uint8_t b = memory_.read(static_cast<std::uint16_t>(address + i));
                sum = static_cast<std::uint8_t>(sum + b);
                emit_(b);
            }
            // The sum is kept modulo 256, and the fault puts it off by one, so a receiver that
            // checks it sees a mismatch while the data itself is intact.
            if (faults_.upload_wrong_sum) sum = static_cast<std::uint8_t>(sum + 1);
            emit_(sum);
            ++uploads_;
            break;
        }
        // Only sends the request; the rest of the line is still interpreted.
        case Prim::bye:
            emit_(esc);
            emit_(3);
            break;
        case Prim::ms: {
            const auto milliseconds = pop(name);
            // Without a work callback the word just drops its argument.
            if (work_) work_(milliseconds);
            break;
        }
        default:
            // Parsing words compiled into a definition never reach here; they are
            // handled while the line is read.
            break;
    }
}

}  // namespace board
