// The serial family over a line held in memory: a line lost and what becomes of it
// (waited for and asked back, or the end of the program), a line that takes nothing,
// and the program's words in what they say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pc/dos.h>
#include <pc/line.h>

#include <string>
#include <vector>

#include "in_process_line.h"
#include "headless_machine.h"
#include "pc/console/console.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/serial/serial.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr const char* kLoss = "orbita: se ha perdido COM1: el dispositivo se ha cerrado";

class SerialFamily : public ::testing::Test {
  protected:
    void TearDown() override {
        pc::console::set_display({});
        pc::power_off();
    }

    // COM1 is the line, connected at 9600 8N1; the notices are kept.
    void power_on(const std::string& how_to_end = "", const std::string& why_stopped = "") {
        pc::Config config = kit::headless_pc();
        config.com1_device = "/dev/placa";
        config.line_how_to_end = how_to_end;
        config.line_why_stopped = why_stopped;
        pc::power_on(config);
        pc::serial::attach(1, &line);
        outportb(kCom1 + 3, 0x03);
        pc::console::Display display;
        display.notice = [this](const std::string& text) { notices.push_back(text); };
        pc::console::set_display(display);
    }
    std::string notice() const { return notices.empty() ? "" : notices.back(); }
    bool noticed(const std::string& text) const { return !notices.empty() && notice() == text; }

    // A byte the line refuses, then the clock's ticks until the notice changes (5 s of
    // them stop the line) or the program ends.
    void stall() {
        line.refusing = true;
        outportb(kCom1, 'a');
        const size_t before = notices.size();
        for (int tick = 0; tick < 200 && notices.size() == before; ++tick) pc::clock::tick();
    }

    kit::InProcessLine line;
    std::vector<std::string> notices;
};

// Waited for, a lost line is noticed, asked back every half second until it comes,
// drops what is sent meanwhile, and then carries bytes both ways again.
TEST_F(SerialFamily, ALostLineWaitedForIsAskedBackUntilItComesAndThenGoesOn) {
    power_on("CONTROL S termina");
    line_wait(1);
    line.lose(kLoss);
    pc::cpu::wait_until([&] { return !notices.empty(); });
    EXPECT_EQ(notice(), "COM1 perdido, esperando a que vuelva (CONTROL S termina): /dev/placa");
    outportb(kCom1, 'x');
    EXPECT_TRUE(line.take_sent().empty()) << "lost, as on a cut cable";

    pc::cpu::wait_until([&] { return line.asked_back > 0; });
    EXPECT_NE(notice(), "") << "not back: still waited for";
    line.comes_back = true;
    pc::cpu::wait_until([&] { return noticed(""); });
    EXPECT_FALSE(line.lost());

    outportb(kCom1, 'y');
    EXPECT_EQ(line.take_sent(), std::vector<uint8_t>{'y'});
    line.push({'z'});
    pc::cpu::wait_until([] { return (inportb(kCom1 + 5) & 0x01) != 0; });
    EXPECT_EQ(inportb(kCom1), 'z');
    line_wait(0);
}

TEST_F(SerialFamily, ALostLineNotWaitedForEndsTheProgramWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    power_on("CONTROL S termina");
    EXPECT_EXIT(
        {
            line.lose(kLoss);
            (void)inportb(kCom1 + 5);
        },
        ::testing::ExitedWithCode(1), kLoss);
    EXPECT_EXIT(
        {
            line_wait(1);
            line.lose(kLoss);
            pc::cpu::wait_until([&] { return !notices.empty(); });
            line_wait(0);  // the program's say, with the line still lost
        },
        ::testing::ExitedWithCode(1), kLoss);
}

// The program's words go in brackets where it gave them, and nothing where it gave
// none: the notices of a line waited for or let go, the message of one stopped.
struct Words {
    const char* name;
    const char* how_to_end;
    const char* why_stopped;
    const char* lost;
    const char* let_go;
    const char* stopped;  // a regular expression
};

class SerialWords : public SerialFamily, public ::testing::WithParamInterface<Words> {};

TEST_P(SerialWords, AreSaidWhereTheProgramGaveThem) {
    const Words& words = GetParam();
    power_on(words.how_to_end, words.why_stopped);
    line_wait(1);
    stall();
    EXPECT_EQ(notice(), words.let_go);
    line.lose(kLoss);
    pc::cpu::wait_until([&] { return noticed(words.lost); });
    EXPECT_EQ(notice(), words.lost);
}

TEST_P(SerialWords, AreSaidWhenAStoppedLineEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    power_on(GetParam().how_to_end, GetParam().why_stopped);
    EXPECT_EXIT(stall(), ::testing::ExitedWithCode(1), GetParam().stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Serial, SerialWords,
    ::testing::Values(
        Words{"Given", "CONTROL S termina", "\u00bfha dejado de leer?",
              "COM1 perdido, esperando a que vuelva (CONTROL S termina): /dev/placa",
              "COM1 detenido, no acepta datos: lo enviado se pierde (CONTROL S termina): "
              "/dev/placa",
              "orbita: COM1 \\(/dev/placa\\) no acepta datos desde hace 5 s: la "
              "l\u00ednea se ha detenido \\(\u00bfha dejado de leer\\?\\)\\."},
        Words{"None", "", "", "COM1 perdido, esperando a que vuelva: /dev/placa",
              "COM1 detenido, no acepta datos: lo enviado se pierde: /dev/placa",
              "orbita: COM1 \\(/dev/placa\\) no acepta datos desde hace 5 s: la "
              "l\u00ednea se ha detenido\\."}),
    [](const auto& info) { return std::string(info.param.name); });

// The facade's words are code page 437, given before the PC is on.
TEST(SerialFacade, TheProgramGivesItsWordsInCodePage437BeforeThePcIsOn) {
    pc::power_off();
    ASSERT_EQ(line_texts("CONTROL S termina", "\xA8se ha ido la placa?"), 0);
    const pc::Config config = pc::Config::from_environment();
    EXPECT_EQ(config.line_how_to_end, "CONTROL S termina");
    EXPECT_EQ(config.line_why_stopped, "\u00bfse ha ido la placa?");
    ASSERT_EQ(line_texts(nullptr, nullptr), 0);
    EXPECT_EQ(pc::Config::from_environment().line_how_to_end, "");
    pc::power_on(kit::headless_pc());
    EXPECT_EQ(line_texts("tarde", "tarde"), -1) << "once on, too late";
    pc::power_off();
}

}  // namespace
