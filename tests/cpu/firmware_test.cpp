// The firmware on the simulated CPU, with the test as the PC on the line: the
// monitor's commands and answers, and the Forth's lines, echoes and requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "placa_cpu.h"
#include "tmux_session.h"

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string printable(const Bytes& b) {
    std::string out;
    char hex[8];
    for (const uint8_t c : b) {
        if (c >= ' ' && c < 127) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

class S51Firmware : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        placa_ = std::make_unique<cpu::PlacaCpu>(
            e2e::fresh_folder(std::string("cpu_") + info->test_suite_name() + "_" + info->name()));
        cable_ = std::make_unique<cpu::Cable>(placa_->device());
    }
    // What the board answers to bytes, read to the expected length.
    Bytes ask(const Bytes& sent, size_t answer_length) {
        cable_->write(sent);
        return cable_->read(answer_length);
    }
    // From the monitor to the ROM's Forth, its greeting read.
    void rom_forth() {
        const Bytes greeting = cat({0x86}, bytes(kRomGreeting));
        ASSERT_EQ(printable(ask({0x86, 0x01, 0x00, 0x01}, greeting.size())), printable(greeting));
    }
    // The board's clock, read off the line. s51's UART sends at twice the rate the
    // monitor sets (19200 baud, not 9600): with the loop around it, a byte every 515
    // of the board's cycles, so the monitor's answer to a read of 1024 bytes takes
    // 0.574 s of the board's time (s51's own count of it). The simulator's processor
    // time meanwhile is what a second of the board's costs here and now.
    void set_board_clock() {
        const auto before = placa_->simulator_cpu();
        cable_->write(Bytes{0x82, 0x00, 0x00, 0x04, 0x00, 0x04});
        ASSERT_EQ(cable_->read(1026).size(), 1026u);
        cpu_per_board_second_ = std::max<double>(
            10, static_cast<double>((placa_->simulator_cpu() - before).count()) / 0.574);
    }
    // What the board sends while its clock runs for `board` (after set_board_clock);
    // nullopt when the simulator did not get that much of a processor in a long while.
    std::optional<Bytes> during(std::chrono::milliseconds board) {
        const std::chrono::milliseconds needed(static_cast<long long>(
            cpu_per_board_second_ * static_cast<double>(board.count()) / 1000));
        const auto start = placa_->simulator_cpu();
        const auto limit = std::chrono::steady_clock::now() + 120s;
        Bytes got;
        while (placa_->simulator_cpu() - start < needed) {
            if (std::chrono::steady_clock::now() > limit) return std::nullopt;
            const Bytes more = cable_->read(4096, 20ms);
            got.insert(got.end(), more.begin(), more.end());
        }
        return got;
    }
    static constexpr const char* kRomGreeting = "ORBITA 535 eFORTH 1.0 en ROM\r\n ok\r\n";
    std::unique_ptr<cpu::PlacaCpu> placa_;
    std::unique_ptr<cpu::Cable> cable_;
    double cpu_per_board_second_ = 1000;  // milliseconds of the simulator's processor time
};

TEST_F(S51Firmware, TheMonitorAnswersEachCommandAndAWrongSumWithZero) {
    set_board_clock();
    struct Case {
        const char* what;
        Bytes sent;
        Bytes answer;
    };
    const Case cases[] = {
        {"attention", {0xFF}, {0xFF}},
        {"warm start", {0x87}, {0x87}},
        {"an unknown byte is no command", {0x42, 0xFF}, {0xFF}},
        // 80 + 00 + 00 + 02 + FF + 02 = 0x183: the sum wraps to 83.
        {"write", {0x83, 0x80, 0x00, 0x00, 0x02, 0xFF, 0x02, 0x83}, {0x83}},
        {"read back", {0x82, 0x80, 0x00, 0x00, 0x02, 0x82}, {0x82, 0xFF, 0x02, 0x01}},
        {"empty write", {0x83, 0x90, 0x00, 0x00, 0x00, 0x90}, {0x83}},
        {"empty read", {0x82, 0x90, 0x00, 0x00, 0x00, 0x90}, {0x82, 0x00}},
        {"the ROM reads as the monitor's first jump",
         {0x82, 0x00, 0x00, 0x00, 0x01, 0x01},
         {0x82, 0x02, 0x02}},
        {"write, wrong sum", {0x83, 0x80, 0x00, 0x00, 0x01, 0x05, 0x00}, {0x00}},
        {"execute, wrong sum", {0x86, 0x81, 0x00, 0x00}, {0x00}},
        {"read, wrong sum", {0x82, 0x80, 0x00, 0x00, 0x01, 0x00}, {0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(ask(c.sent, c.answer.size())), printable(c.answer)) << c.what;
    }
    const auto after = during(300ms);
    ASSERT_TRUE(after) << "the simulator had no processor";
    EXPECT_EQ(printable(*after), "") << "nothing more";

    // A command cut off is dropped after about 2.3 s of the board's time, and the
    // monitor waits for a command again: the FF, sent when the board has run twice
    // that long, is not taken as the sum. Twice: what a second of the board's costs
    // in processor time grows when the simulator shares its processor (on two cores
    // beside another simulator, half as long again is not enough).
    cable_->write(Bytes{0x86, 0x81});
    const auto meanwhile = during(4600ms);
    ASSERT_TRUE(meanwhile) << "the simulator had no processor";
    EXPECT_EQ(printable(*meanwhile), "") << "no answer to a command cut off";
    EXPECT_EQ(printable(ask({0xFF}, 1)), printable({0xFF}));
}

TEST_F(S51Firmware, TheForthEchoesInterpretsAndAnswers) {
    rom_forth();
    struct Case {
        std::string line;
        std::string answer;  // after the echo of the line
    };
    const Case cases[] = {
        {"1 2 + .", "3  ok\r\n"},
        {": SQ DUP * ;", " ok\r\n"},
        {"7 sq .", "49  ok\r\n"},
        {"5 3 +\b- .", "2  ok\r\n"},
        {"1 2 FOO 3", " FOO ?\r\n"},
        {".S", " ok\r\n"},  // the error emptied the stack
        {"DROP", " DROP underflow\r\n"},
        {"1 0 /", " / division by zero\r\n"},
        {"-7 2 / . -7 2 MOD . 7 -2 /MOD . .", "-4 1 -4 -1  ok\r\n"},
        {"HEX FF DECIMAL . $10 . -1 U. %101 . 1000 100 10 */ .", "255 16 65535 5 10000  ok\r\n"},
        {"1 2 3 .S ROT .S 2DROP DROP", "1 2 3 2 3 1  ok\r\n"},
        {": T 3 0 DO I . LOOP ; T", "0 1 2  ok\r\n"},
        {": D 0 10 DO I . -3 +LOOP ; D", "10 7 4 1  ok\r\n"},
        {": L 10 0 DO I DUP . 2 = IF LEAVE THEN LOOP ; L", "0 1 2  ok\r\n"},
        {": S DUP 0< IF .\" neg\" ELSE .\" pos\" THEN DROP ; -5 S 5 S", "negpos ok\r\n"},
        {": U BEGIN DUP . 1- DUP 0= UNTIL DROP ; 3 U", "3 2 1  ok\r\n"},
        {": W BEGIN DUP WHILE DUP . 1- REPEAT DROP ; 2 W", "2 1  ok\r\n"},
        {"VARIABLE V 7 V ! 3 V +! V @ . 5 CONSTANT C C .", "10 5  ok\r\n"},
        {": DOBLES CREATE , DOES> @ 2 * ; 21 DOBLES X X .", "42  ok\r\n"},
        // A definition spans lines; one that fails is dropped, name and all.
        {": PARTIDO 1", " ok\r\n"},
        {"2 + . ; PARTIDO", "3  ok\r\n"},
        {": MAL 1 NADA ;", " NADA ?\r\n"},
        {"MAL", " MAL ?\r\n"},
        {"36864 C@ DROP 7 36864 C! 36864 C@ .", "7  ok\r\n"},
        {"9 0 C! 0 C@ .", "2  ok\r\n"},  // the ROM keeps its byte
        {"' SQ EXECUTE", " DUP underflow\r\n"},
        {"4 ' SQ EXECUTE .", "16  ok\r\n"},
        {": ULTIMA ; FORGET ULTIMA ULTIMA", " ULTIMA ?\r\n"},
        // Numbers shown signed in any base; right-aligned.
        {"HEX -8000 . 7FFF . -1 U. DECIMAL -32768 .", "-8000 7FFF FFFF -32768  ok\r\n"},
        {"5 4 .R -5 4 .R 5 4 U.R 0 0 .R", "   5  -5   50 ok\r\n"},
        {"65 EMIT .\" b\" .( c) 2 SPACES CR", "Abc  \r\n ok\r\n"},
        // QUIT ends the line as a good one, the stack kept; ABORT and ABORT" empty it.
        {"1 2 QUIT 3", " ok\r\n"},
        {".S", "1 2  ok\r\n"},
        {": A ABORT\" no va\" ; 0 A .S 1 A 7", "1 2  no va\r\n"},
        {"1 ABORT 2", " ABORT\r\n"},
        {".S", " ok\r\n"},
        // An error inside EVALUATE is the line's; the next line is read as ever.
        {"S\" 1 NADA 2\" EVALUATE", " NADA ?\r\n"},
        {"DEPTH .", "0  ok\r\n"},
        // ALLOT gives space back; the dictionary's end and the return stack's are errors.
        {"HERE -4 ALLOT HERE - .", "4  ok\r\n"},
        {"UNUSED 1+ ALLOT", " ALLOT dictionary full\r\n"},
        {"-32000 ALLOT", " ALLOT underflow\r\n"},
        {": R RECURSE ; R", " R return stack overflow\r\n"},
        {"1 PICK", " PICK underflow\r\n"},
        // A cell left on the return stack at the line's end is no address to go back to.
        {"5 >R R> . 6 >R", "5  ok\r\n"},
        {"1 .", "1  ok\r\n"},
    };
    for (const Case& c : cases) {
        cable_->write(c.line + "\r");
        EXPECT_EQ(printable(bytes(cable_->read_text(c.line.size() + c.answer.size()))),
                  printable(bytes(c.line + c.answer)))
            << c.line;
    }

    // KEY and ACCEPT take what follows the line's CR: KEY one byte, not echoed; ACCEPT
    // a line of its own, echoed, Backspace taking back a character.
    const std::string keys = "KEY . SPACE S\" ab\" TYPE";
    cable_->write(keys + "\rA");
    EXPECT_EQ(printable(bytes(cable_->read_text(keys.size() + 11))),
              printable(bytes(keys + "65  ab ok\r\n")));
    const std::string accepts = "PAD 5 ACCEPT PAD SWAP TYPE";
    cable_->write(accepts + "\rab\bcdefg\r");
    EXPECT_EQ(printable(bytes(cable_->read_text(accepts.size() + 8 + 10))),
              printable(bytes(accepts + "ab\bcdefgacdef ok\r\n")));

    // The board's requests: the name of an INCLUDE inside a definition is taken when
    // the definition is compiled.
    const struct {
        std::string line;
        Bytes answer;
    } requests[] = {
        {"INCLUDE lib.f", cat({0x1B, 0x02, 0x05}, bytes("lib.f ok\r\n"))},
        // REQUIRE asks with a request of its own every time: the PC knows what it sent.
        {"REQUIRE lib.f", cat({0x1B, 0x05, 0x05}, bytes("lib.f ok\r\n"))},
        {"S\" b.f\" INCLUDED REQUIRE b.f",
         cat(cat({0x1B, 0x02, 0x03}, bytes("b.f")), cat({0x1B, 0x05, 0x03}, bytes("b.f ok\r\n")))},
        {"S\" c.f\" REQUIRED S\" c.f\" REQUIRED",
         cat(cat({0x1B, 0x05, 0x03}, bytes("c.f")), cat({0x1B, 0x05, 0x03}, bytes("c.f ok\r\n")))},
        {"65 32768 C! 27 32769 C! 135 32770 C! 32768 3 UPLOAD",
         cat({0x1B, 0x01, 0x00, 0x03, 0x41, 0x1B, 0x87, 0xE3}, bytes(" ok\r\n"))},
        {"HEX 8000 0 UPLOAD DECIMAL", cat({0x1B, 0x01, 0x00, 0x00, 0x00}, bytes(" ok\r\n"))},
        {"BYE", cat({0x1B, 0x03}, bytes(" ok\r\n"))},
        {": GO INCLUDE a.f BYE ; GO",
         cat({0x1B, 0x02, 0x03}, cat(bytes("a.f"), cat({0x1B, 0x03}, bytes(" ok\r\n"))))},
    };
    for (const auto& r : requests) {
        cable_->write(r.line + "\r");
        const Bytes expected = cat(bytes(r.line), r.answer);
        EXPECT_EQ(printable(cable_->read(expected.size())), printable(expected)) << r.line;
    }

    cable_->write("WORDS\r");
    const auto listed = cable_->read_to(" ok\r\n");
    const std::string words(listed.begin(), listed.end());
    EXPECT_EQ(words.rfind("WORDSGO R A PARTIDO X DOBLES C V W ", 0), 0u) << words;
    EXPECT_NE(words.find(" DUP "), std::string::npos) << words;
    EXPECT_TRUE(words.ends_with(" ok\r\n")) << words;
}

// What the board says of a line that went wrong names the fault; the words that show
// (D. D.R SEE AT-XY PAGE) show it as given.
TEST_F(S51Firmware, TheForthSaysWhatWentWrongAndShowsWhatItIsAsked) {
    rom_forth();
    struct Case {
        std::string line;
        std::string answer;  // after the echo of the line
    };
    const Case cases[] = {
        {": X1 IF ;", " IF without THEN\r\n"},
        {": X2 1 THEN ;", " THEN without IF\r\n"},
        {": X3 BEGIN LOOP ;", " LOOP without DO\r\n"},
        {": X4 DO ;", " DO without LOOP\r\n"},
        {": X5 CASE ENDOF ;", " ENDOF without OF\r\n"},
        {": X6 BEGIN 1 IF REPEAT ;", " REPEAT without BEGIN\r\n"},
        {"THEN", " THEN compile only\r\n"},
        {"1 IF", " IF compile only\r\n"},
        {"X1", " X1 ?\r\n"},  // each definition above was dropped
        {": ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 ;",
         " ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 name too long\r\n"},
        {": ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 1 ; ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 .", "1  ok\r\n"},
        {": DUP DUP ; 3 DUP . .", " DUP redefinido3 3  ok\r\n"},
        {std::string(300, ' ') + "1 .", " line too long\r\n"},
        {std::string(250, ' ') + "1 .", "1  ok\r\n"},
        {": FULL 70 0 DO I LOOP ; FULL", " I overflow\r\n"},
        {": DEEP RECURSE ; DEEP", " DEEP return stack overflow\r\n"},
        {"42 THROW", " THROW 42\r\n"},
        {"-4 THROW", " THROW underflow\r\n"},
        {": AQ ABORT\" gone\" ; -1 ' AQ CATCH . -1 AQ", "-2  gone\r\n"},
        {"100000. D. -1. D. 5. 8 D.R -70000. 0 D.R", "100000 -1        5-70000 ok\r\n"},
        {"HEX 7FFFFFFF. D. -80000000. D. DECIMAL", "7FFFFFFF -80000000  ok\r\n"},
        {": SQ2 DUP * 3 . .\" x\" ; SEE SQ2", "\r\n: SQ2 DUP * 3 . (.\") x\" ; ok\r\n"},
        {"3 4 AT-XY PAGE", "\x1b[5;4H\x1b[2J\x1b[H ok\r\n"},
    };
    for (const Case& c : cases) {
        cable_->write(c.line + "\r");
        EXPECT_EQ(printable(bytes(cable_->read_text(c.line.size() + c.answer.size()))),
                  printable(bytes(c.line + c.answer)))
            << c.line;
    }
}

TEST_F(S51Firmware, ByteEightySevenWarmStartsTheBoardFromARunningForth) {
    set_board_clock();
    rom_forth();
    // A word that never ends: only the warm start reaches the board now.
    cable_->write(": SIEMPRE BEGIN AGAIN ; SIEMPRE\r");
    cable_->read(31);
    cable_->write(Bytes{0xFF});
    const auto busy = during(300ms);
    ASSERT_TRUE(busy) << "the simulator had no processor";
    EXPECT_EQ(printable(*busy), "") << "the Forth is busy, echoing nothing";
    EXPECT_EQ(printable(ask({0x87}, 1)), printable({0x87}));
    // The monitor again, the line as it was: a read and a fresh ROM Forth.
    EXPECT_EQ(printable(ask({0x82, 0x00, 0x00, 0x00, 0x01, 0x01}, 3)),
              printable({0x82, 0x02, 0x02}));
    rom_forth();
    cable_->write("SIEMPRE\r");
    EXPECT_EQ(cable_->read_text(7 + 12), "SIEMPRE SIEMPRE ?\r\n") << "every start is a fresh Forth";
}

}  // namespace
