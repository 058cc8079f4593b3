// The eForth stand-in: echo, interpretation, answers and the request words.
#include <gtest/gtest.h>

#include "wire.h"

using namespace board_test;

namespace {

// A board started from the ROM, its banner read.
struct Forth : ::testing::Test {
    Bench b;
    void SetUp() override {
        ASSERT_EQ(b.wire.ask(execute(0x0100), 1 + rom_banner.size()),
                  cat({0x86}, bytes(rom_banner)));
    }
    // Types a line and reads its echo, then what the board answers to its CR.
    std::string line(const std::string& text, std::size_t answer_length) {
        b.wire.write(text);
        const std::string echo = b.wire.read_text(text.size());
        EXPECT_EQ(echo, text);
        b.wire.write(std::string("\r"));
        return b.wire.read_text(answer_length);
    }
    // The same as the PC sends a file's line: one byte, then its echo, and so on.
    std::string paced_line(const std::string& text, std::size_t answer_length) {
        for (const char c : text) {
            b.wire.write(std::string(1, c));
            EXPECT_EQ(b.wire.read_text(1), std::string(1, c));
        }
        b.wire.write(std::string("\r"));
        return b.wire.read_text(answer_length);
    }
};

TEST_F(Forth, ArithmeticLineEchoesThenPrintsThenOk) {
    b.wire.write(std::string("1 2 + .\r"));
    EXPECT_EQ(b.wire.read_text(7 + 2 + 5), "1 2 + .3  ok\r\n");
    ASSERT_TRUE(b.board->wait_until([](const board::Machine& m) { return !m.lines().empty(); }));
    const auto lines = b.board->lines();
    EXPECT_EQ(lines.back().text, "1 2 + .");
    EXPECT_EQ(lines.back().output, "3 ");
    EXPECT_TRUE(lines.back().ok);
}

TEST_F(Forth, ColonDefinitionThenUse) {
    EXPECT_EQ(line(": SQ DUP * ;", 5), " ok\r\n");
    EXPECT_EQ(line("7 sq .", 8), "49  ok\r\n");
    EXPECT_EQ(line(": 4TH SQ SQ ; 3 4TH .", 8), "81  ok\r\n");
}

TEST_F(Forth, UnknownWordAnswersNameQuestionMarkAndClearsTheStack) {
    EXPECT_EQ(line("1 2 FOO 3", 7), "FOO ?\r\n");
    EXPECT_EQ(line(".S", 5), " ok\r\n");  // nothing left on the stack
    EXPECT_TRUE(b.board->stack().empty());
}

TEST_F(Forth, BackspaceEditsTheLineAndIsEchoed) {
    // "5 3 +", Backspace, "- ." : the + is gone.
    EXPECT_EQ(line("5 3 +\b- .", 7), "2  ok\r\n");
}

TEST_F(Forth, EmptyLineIsOk) {
    EXPECT_EQ(line("", 5), " ok\r\n");
}

// MS: what came before the work goes out at once, what comes after it waits for it
// (by the board's log: each byte sent at the time its slot gave it).
TEST_F(Forth, MsWorksBeforeTheBoardSpeaksAgain) {
    EXPECT_EQ(line(".( antes) 300 MS .( tras)", 4 + 5 + 5), "antestras ok\r\n");
    board::Clock::time_point cr{};
    std::vector<board::Clock::time_point> sent;  // after the CR: "antestras ok" CR LF
    for (const auto& e : b.board->log()) {
        if (e.direction == board::Direction::received && e.byte == '\r') cr = e.at;
        if (e.direction == board::Direction::sent && cr != board::Clock::time_point{})
            sent.push_back(e.at);
    }
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_LT(sent[4] - cr, std::chrono::milliseconds(100));  // "antes"
    EXPECT_GE(sent[5] - cr, std::chrono::milliseconds(300));  // "tras"
}

TEST_F(Forth, IncludeSendsTheSourceFileRequest) {
    const std::string answer = line("INCLUDE lib.f", 3 + 5 + 5);
    EXPECT_EQ(bytes(answer), cat({0x1B, 0x02, 0x05}, bytes("lib.f ok\r\n")));
}

TEST_F(Forth, UploadSendsTheImageWithItsSum) {
    b.board->poke(0x8000, {0x01, 0x02, 0xFF});
    const std::string answer = line("32768 3 UPLOAD", 4 + 3 + 1 + 5);
    EXPECT_EQ(bytes(answer),
              cat({0x1B, 0x01, 0x00, 0x03, 0x01, 0x02, 0xFF, 0x02}, bytes(" ok\r\n")));
}

TEST_F(Forth, UploadOfAnEmptyRange) {
    EXPECT_EQ(bytes(line("HEX 8000 0 UPLOAD", 5 + 5)),
              cat({0x1B, 0x01, 0x00, 0x00, 0x00}, bytes(" ok\r\n")));
}

TEST_F(Forth, UploadBeyond32768Bytes) {
    // 40000 bytes from 0x8000 on wrap into the ROM, which reads as 0xFF.
    b.board->poke(0x8000, {0x10});
    const std::string answer = line("32768 40000 UPLOAD", 4 + 40000 + 1 + 5);
    ASSERT_EQ(answer.size(), 4u + 40000 + 1 + 5);
    const Bytes got = bytes(answer);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{0x1B, 0x01, 0x9C, 0x40}));
    const Bytes data(got.begin() + 4, got.begin() + 4 + 40000);
    EXPECT_EQ(data, b.board->memory(0x8000, 40000));
    EXPECT_EQ(got[4 + 40000], sum8(data));
}

TEST_F(Forth, ByeSendsTheEndRequest) {
    EXPECT_EQ(bytes(line("BYE", 2 + 5)), cat({0x1B, 0x03}, bytes(" ok\r\n")));
}

TEST_F(Forth, RequestWordsInsideADefinition) {
    EXPECT_EQ(line(": GO INCLUDE a.f BYE ;", 5), " ok\r\n");
    EXPECT_EQ(bytes(line("GO", 3 + 3 + 2 + 5)),
              cat({0x1B, 0x02, 0x03}, cat(bytes("a.f"), cat({0x1B, 0x03}, bytes(" ok\r\n")))));
}

// The PC's side of a source file transfer: a CR first, then every byte waiting for its
// echo, and after each line's CR the board's answer. The included lines are interpreted
// as they come, and a line of the file may ask for a further file.
TEST_F(Forth, IncludedFileArrivesAsInput) {
    const std::string request = line("INCLUDE main.f", 3 + 6 + 5);
    ASSERT_EQ(bytes(request), cat({0x1B, 0x02, 0x06}, bytes("main.f ok\r\n")));
    EXPECT_EQ(paced_line("", 5), " ok\r\n");
    EXPECT_EQ(paced_line(": TWICE DUP + ;", 5), " ok\r\n");
    EXPECT_EQ(bytes(paced_line("INCLUDE sub.f", 3 + 5 + 5)),
              cat({0x1B, 0x02, 0x05}, bytes("sub.f ok\r\n")));
    EXPECT_EQ(paced_line("", 5), " ok\r\n");               // the nested file
    EXPECT_EQ(paced_line("21 TWICE .", 8), "42  ok\r\n");  // its line
    EXPECT_EQ(paced_line("1 .", 7), "1  ok\r\n");          // the enclosing file again
    const auto lines = b.board->lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[lines.size() - 2].text, "21 TWICE .");
}

// The interpreter's words, one line each, on a Machine without a wire.
TEST(ForthWords, Table) {
    struct Row {
        const char* line;
        const char* answer;  // what follows the echo
    };
    const Row rows[] = {
        {"7 2 / .", "3  ok\r\n"},
        {"7 2 MOD .", "1  ok\r\n"},
        {"-7 2 / .", "-4  ok\r\n"},  // floored
        {"-7 2 MOD .", "1  ok\r\n"},
        {"3 4 - .", "-1  ok\r\n"},
        {"-1 U.", "65535  ok\r\n"},
        {"30000 2 * .", "-5536  ok\r\n"},  // 16-bit cells
        {"1 2 SWAP . .", "1 2  ok\r\n"},
        {"1 2 OVER . . .", "1 2 1  ok\r\n"},
        {"5 DUP DROP .", "5  ok\r\n"},
        {"1 2 3 .S", "1 2 3  ok\r\n"},
        {"65 EMIT 66 EMIT", "AB ok\r\n"},
        {"CR", "\r\n ok\r\n"},
        {"HEX FF DECIMAL .", "255  ok\r\n"},
        {"HEX 10 . DECIMAL", "10  ok\r\n"},
        {"$10 .", "16  ok\r\n"},
        {".\" hello\" SPACE", "hello  ok\r\n"},
        {"1 ( a comment ) 2 + . \\ and the rest", "3  ok\r\n"},
        {"1 0 /", "/ division by zero\r\n"},
        {"DROP", "DROP underflow\r\n"},
        {"1 +", "+ underflow\r\n"},
        {"12X", "12X ?\r\n"},
        {";", "; ?\r\n"},
        {": BAD NOPE ;", "NOPE ?\r\n"},
        {"INCLUDE", "INCLUDE ?\r\n"},
        {"36864 C@ . 7 36864 C! 36864 C@ .", "0 7  ok\r\n"},
        {"9 0 C! 0 C@ .", "255  ok\r\n"},  // the ROM keeps its byte
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        board::Machine m;
        const auto t = board::Clock::time_point{};
        for (const auto x : execute(0x0100)) m.feed(x, t);
        m.take_output();
        for (const char c : std::string(row.line)) m.feed(static_cast<std::uint8_t>(c), t);
        m.feed('\r', t);
        const Bytes out = m.take_output();
        const std::string text(out.begin(), out.end());
        EXPECT_EQ(text, std::string(row.line) + row.answer);
    }
}

TEST(ForthWords, DefinitionKeepsTheMeaningItWasCompiledWith) {
    board::Machine m;
    const auto t = board::Clock::time_point{};
    auto say = [&](const std::string& s) {
        m.take_output();
        for (const char c : s + "\r") m.feed(static_cast<std::uint8_t>(c), t);
        const Bytes out = m.take_output();
        return std::string(out.begin() + static_cast<std::ptrdiff_t>(s.size()), out.end());
    };
    for (const auto x : execute(0x0100)) m.feed(x, t);
    EXPECT_EQ(say(": A 1 ;"), " ok\r\n");
    EXPECT_EQ(say(": B A A + ;"), " ok\r\n");
    EXPECT_EQ(say(": A 10 ;"), " ok\r\n");
    EXPECT_EQ(say("B . A ."), "2 10  ok\r\n");
    EXPECT_EQ(say("WORDS").substr(0, 6), "A B A ");
    // A definition cut by an error is forgotten, and the next line interprets.
    EXPECT_EQ(say(": C 1 NOPE"), "NOPE ?\r\n");
    EXPECT_EQ(say("C"), "C ?\r\n");
}

TEST(ForthWords, DefinitionSpansLines) {
    board::Machine m;
    const auto t = board::Clock::time_point{};
    for (const auto x : execute(0x0100)) m.feed(x, t);
    for (const char c : std::string(": THREE\r3 ;\rTHREE .\r"))
        m.feed(static_cast<std::uint8_t>(c), t);
    const auto lines = m.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].output, "3 ");
}

}  // namespace
