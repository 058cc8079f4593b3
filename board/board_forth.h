// The eForth stand-in that runs once the monitor starts a program, whatever was
// loaded: it gathers a line (Backspace edits it), interprets it on CR and answers
// " ok" CR LF, or "NAME ?" CR LF for a word it does not know (the stack is cleared
// then, as eForths do). Echoing is the Machine's business, not this class's.
//
// Cells are 16 bits. Numbers are read in BASE (DECIMAL at start, HEX switches; a
// leading $ reads one number in hex, a leading - negates). Words are case-insensitive.
// MS ( n -- ) works n milliseconds before the board says anything more (what it said
// before goes out at once); .( text) prints the text at once, even in a definition.
// The request words send the board's escape requests to the PC:
//   INCLUDE name       ESC 2, name length, name bytes
//   REQUIRE name       ESC 5, name length, name bytes: the PC sends the file unless it
//                      sent that file before
//   UPLOAD ( a n -- )  ESC 1, n high, n low, n bytes from a on, sum of those bytes
//   BYE                ESC 3
// Not thread-safe: the Machine that owns it serialises every call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board_memory.h"
#include "board_options.h"

namespace board {

inline constexpr std::uint8_t esc = 0x1B;

// A line the stand-in interpreted: its text, what it printed for it (without the echo
// and without the final " ok" CR LF or error line), and whether it went well.
struct InterpretedLine {
    std::string text;
    std::string output;
    bool ok = true;
    std::string error;  // e.g. "FOO ?"
};

class Forth {
  public:
    using Emit = std::function<void(std::uint8_t)>;
    using Work = std::function<void(std::uint16_t milliseconds)>;  // MS: the board works
    Forth(Memory& memory, const Faults& faults, Emit emit, Work work = {});

    void receive(std::uint8_t byte);  // one received byte (already echoed)

    const std::vector<InterpretedLine>& lines() const { return lines_; }
    std::vector<std::int16_t> stack() const;
    bool compiling() const { return compiling_; }
    std::vector<std::string> words() const;        // newest first
    unsigned uploads() const { return uploads_; }  // images sent by UPLOAD so far

    static constexpr std::size_t max_line = 1024;

  private:
    enum class Prim {
        add,
        sub,
        mul,
        div,
        mod,
        dot,
        udot,
        dots,
        dup,
        drop,
        swap,
        over,
        emit,
        cr,
        space,
        fetch_c,
        store_c,
        hex,
        decimal,
        words,
        upload,
        bye,
        ms,
        // parsing words: they read the line themselves
        colon,
        semicolon,
        dot_quote,
        dot_paren,
        paren,
        backslash,
        include,
        require,
    };
    struct Op {
        enum class Kind { literal, prim, call, text, include, require } kind;
        std::uint16_t value = 0;  // literal, prim id, word index
        std::string text;         // ." text, INCLUDE or REQUIRE name
    };
    struct Word {
        std::string name;
        bool primitive = true;
        Prim prim = Prim::add;
        std::vector<Op> body;
    };
    struct Error {
        std::string message;
    };

    void interpret_line(const std::string& line);
    std::string next_token();
    std::string parse_until(char delimiter);
    void handle(const std::string& token);
    int find(const std::string& upper_name) const;
    bool parse_number(const std::string& token, std::uint16_t& value) const;
    void run_prim(Prim p, const std::string& name);
    void run_word(std::size_t index);
    void run_op(const Op& op, const std::string& name);
    void push(std::uint16_t v, const std::string& name);
    std::uint16_t pop(const std::string& name);
    void need(std::size_t n, const std::string& name) const;
    void print(const std::string& s);
    std::string format(std::uint16_t v, bool is_signed) const;
    void include(const std::string& name, std::uint8_t request = 2);

    Memory& memory_;
    const Faults& faults_;
    Emit emit_;
    Work work_;
    std::vector<Word> dictionary_;
    std::vector<std::uint16_t> stack_;
    unsigned base_ = 10;
    bool compiling_ = false;
    Word pending_;  // the definition being compiled
    std::string line_;
    // interpretation of the current line
    std::string current_;
    std::size_t pos_ = 0;
    std::string output_;
    std::vector<InterpretedLine> lines_;
    unsigned uploads_ = 0;
};

}  // namespace board
