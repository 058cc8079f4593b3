// The serial family over a line held in memory: a line lost and what becomes of it
// (waited for and asked back, or the end of the program), a line that takes nothing,
// and the facts the PC reports of them to the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pc/dos.h>
#include <pc/fault.h>
#include <pc/line.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

// The facts of a report, as the tests compare them.
std::string facts(const pc::Report& r) {
    return std::to_string(r.kind) + " " + r.port + " " + r.device + " errno " +
           std::to_string(r.error) + " " + std::to_string(r.seconds) + " s";
}

class SerialFamily : public ::testing::Test {
  protected:
    void TearDown() override {
        pc::console::set_display({});
        pc::power_off();
        pc::notice_words({});
        pc::on_fault({});
    }

    // COM1 is the line, connected at 9600 8N1; the notices are kept, each the facts
    // it was asked for; a failure ends the process with its facts on standard error.
    void power_on() {
        pc::Config config = kit::headless_pc();
        config.com1_device = "/dev/placa";
        pc::notice_words([](const pc::Report& r) { return facts(r); });
        pc::on_fault([](const pc::Report& r) {
            std::fprintf(stderr, "fault %s\n", facts(r).c_str());
            std::exit(r.status);
        });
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
    power_on();
    line_wait(1);
    line.lose(EIO);
    pc::cpu::wait_until([&] { return !notices.empty(); });
    EXPECT_EQ(notice(), std::to_string(PC_LINE_WAITED_FOR) + " COM1 /dev/placa errno 0 0 s");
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

// Not waited for, a lost line ends the program: the program is told the port, the
// device and why, with status 1.
TEST_F(SerialFamily, ALostLineNotWaitedForEndsTheProgramWithItsFacts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    power_on();
    const std::string lost = "fault " + std::to_string(PC_LINE_LOST) + " COM1 /dev/placa errno ";
    EXPECT_EXIT(
        {
            line.lose(EIO);
            (void)inportb(kCom1 + 5);
        },
        ::testing::ExitedWithCode(1), lost + std::to_string(EIO) + " 0 s");
    EXPECT_EXIT(
        {
            line_wait(1);
            line.lose(0);
            pc::cpu::wait_until([&] { return !notices.empty(); });
            line_wait(0);  // the program's say, with the line still lost
        },
        ::testing::ExitedWithCode(1), lost + "0 0 s");
}

// A line that takes nothing for 5 s is let go with a notice where a lost one would be
// waited for, and ends the program where it would not.
TEST_F(SerialFamily, AStoppedLineIsLetGoWhenWaitedForAndEndsTheProgramOtherwise) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    power_on();
    EXPECT_EXIT(stall(), ::testing::ExitedWithCode(1),
                "fault " + std::to_string(PC_LINE_STOPPED) + " COM1 /dev/placa errno 0 5 s");
    line_wait(1);
    stall();
    EXPECT_EQ(notice(), std::to_string(PC_LINE_LET_GO) + " COM1 /dev/placa errno 0 5 s");
    line_wait(0);
}

// Without a handler the PC does not end the program itself: it aborts, so that a
// program that forgot one cannot pass for one that ended well.
TEST_F(SerialFamily, AFailureWithNoHandlerAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    power_on();
    pc::on_fault({});
    EXPECT_DEATH(
        {
            line.lose(EIO);
            (void)inportb(kCom1 + 5);
        },
        "not handled");
}

}  // namespace
