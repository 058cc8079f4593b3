// The Linux side of a serial port over a pty whose master the test holds: bytes
// both ways, exclusive use, the device going away and why, the speeds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "headless_machine.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/host/tty_line.h"
#include "pty.h"

namespace {

class TtyLineTest : public kit::HeadlessMachine {
  protected:
    kit::Pty pty{false};  // closing the master is a hang-up
};

TEST_F(TtyLineTest, BytesGoBothWaysInOrder) {
    pc::host::TtyLine line(pty.device(), {});
    line.set_format({});                 // 9600 8N1
    line.set_modem_control(true, true);  // a pty has no modem lines: tolerated
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(line.send(static_cast<uint8_t>(i)));
    const auto sent = pty.read(256);
    ASSERT_EQ(sent.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(sent[static_cast<size_t>(i)], i);

    std::vector<uint8_t> board(10000);
    for (size_t i = 0; i < board.size(); ++i) board[i] = static_cast<uint8_t>(i * 7 + i / 256);
    std::thread writer([&] {
        size_t done = 0;
        while (done < board.size()) {
            const ssize_t w = ::write(pty.master(), board.data() + done, board.size() - done);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
    });
    std::vector<uint8_t> got;
    pc::cpu::wait_until([&] {
        while (auto r = line.receive()) got.push_back(r->data);
        return got.size() >= board.size();
    });
    writer.join();
    EXPECT_EQ(got, board);
    EXPECT_FALSE(line.lost());
}

// More than the queue holds, sent while the program does not read: the queue fills
// and the device is left unread; taken then, all of it comes in order, the reading
// resumed and the queue wrapped around.
TEST_F(TtyLineTest, MoreThanTheQueueHoldsComesWholeAndInOrder) {
    pc::host::TtyLine line(pty.device(), {});
    constexpr size_t kQueue = pc::host::TtyLine::queue_bytes;
    std::vector<uint8_t> board(kQueue + kQueue / 2 + 12345);
    for (size_t i = 0; i < board.size(); ++i) board[i] = static_cast<uint8_t>(i * 7 + i / 251);
    std::atomic<size_t> written{0};
    std::thread writer([&] {
        while (written < board.size()) {
            const ssize_t w = ::write(pty.master(), board.data() + written,
                                      std::min<size_t>(4096, board.size() - written));
            if (w <= 0) break;
            written += static_cast<size_t>(w);
        }
    });
    while (written < kQueue) {  // the queue fills, nothing taken (the writer wakes no one)
        pc::cpu::wait_until([] { return false; },
                            std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }
    std::vector<uint8_t> got;
    pc::cpu::wait_until([&] {
        while (auto r = line.receive()) got.push_back(r->data);
        return got.size() >= board.size();
    });
    writer.join();
    EXPECT_EQ(got.size(), board.size());
    EXPECT_TRUE(got == board);
}

// The device is at the UART's format from its opening, before any change is told
// (a pty keeps eight bits and no parity: the speed and stop bits show it).
TEST_F(TtyLineTest, TheDeviceIsOpenedAtTheFormatItIsGiven) {
    pc::host::LineFormat format;
    format.bits_per_second = 1200;
    format.stop_bits = 2;
    kit::Pty held;  // its slave kept open: read while the line holds the device
    pc::host::TtyLine line(held.device(), format);
    const termios settings = held.settings();
    EXPECT_EQ(::cfgetospeed(&settings), B1200);
    EXPECT_EQ(settings.c_cflag & (CSIZE | CSTOPB), CS8 | CSTOPB);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u) << "raw";
}

TEST_F(TtyLineTest, ASecondOpenIsRefusedWhileTheFirstHoldsTheDevice) {
    pc::host::TtyLine first(pty.device(), {});
    try {
        pc::host::TtyLine second(pty.device(), {});
        FAIL() << "opened twice";
    } catch (const pc::host::TtyLine::OpenError& error) {
        EXPECT_EQ(error.error, EBUSY);
    }
}

// The open's errno, and the group that owns the device for the user to join.
TEST_F(TtyLineTest, AFailedOpenSaysWhyAndWhoseTheDeviceIs) {
    try {
        pc::host::TtyLine line("/dev/orbita-no-such-tty", {});
        FAIL() << "opened a missing device";
    } catch (const pc::host::TtyLine::OpenError& error) {
        EXPECT_EQ(error.error, ENOENT);
    }
    if (::geteuid() == 0) GTEST_SKIP() << "root opens a device of any mode";
    const std::string closed = ::testing::TempDir() + "orbita-closed-" + std::to_string(getpid());
    ASSERT_EQ(::symlink(pty.device().c_str(), closed.c_str()), 0);
    ASSERT_EQ(::chmod(pty.device().c_str(), 0), 0);
    try {
        pc::host::TtyLine line(closed, {});
        FAIL() << "opened a device nobody may open";
    } catch (const pc::host::TtyLine::OpenError& error) {
        EXPECT_EQ(error.error, EACCES);
        EXPECT_FALSE(error.group.empty());
    }
    ::chmod(pty.device().c_str(), 0620);
    ::unlink(closed.c_str());
}

// Whether this process holds a descriptor of the device.
bool holds(const std::string& device) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == device) return true;
    }
    return false;
}

// Lost, the line lets its device go at once (the kernel may give its number to the
// next pty made), and says so until it is asked back.
TEST_F(TtyLineTest, TheMasterClosingIsReportedAsTheDeviceGone) {
    pc::host::TtyLine line(pty.device(), {});
    ASSERT_TRUE(holds(pty.device()));
    pty.hang_up();
    std::optional<int> failure;
    pc::cpu::wait_until([&] { return (failure = line.lost()).has_value(); });
    EXPECT_EQ(*failure, 0) << "a hang-up";
    EXPECT_FALSE(holds(pty.device())) << "let go at the loss";
    EXPECT_TRUE(line.send(0x41)) << "taken: writes after the loss are dropped quietly";
    EXPECT_EQ(line.lost(), failure) << "still lost";
}

// The device back under the same name (a symbolic link, as the by-id names are):
// opened anew with the format last set, bytes both ways again.
TEST_F(TtyLineTest, ALostDeviceIsOpenedAgainUnderItsNameWithItsSettings) {
    const std::string link = ::testing::TempDir() + "orbita-tty-" + std::to_string(getpid());
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(pty.device().c_str(), link.c_str()), 0);
    pc::host::TtyLine line(link, {});
    pc::host::LineFormat format;
    format.bits_per_second = 19200;
    format.stop_bits = 2;  // a pty keeps no parity
    line.set_format(format);
    pty.hang_up();
    pc::cpu::wait_until([&] { return line.lost().has_value(); });
    kit::Pty next{false};
    EXPECT_FALSE(line.come_back()) << "the old device is gone, or its number taken by next";
    EXPECT_TRUE(line.send(0x41));  // lost, as on a cut cable

    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(next.device().c_str(), link.c_str()), 0);
    ASSERT_TRUE(line.come_back());
    EXPECT_FALSE(line.lost());
    const int slave = ::open(next.device().c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    ASSERT_EQ(::tcgetattr(slave, &settings), 0);
    ::close(slave);
    EXPECT_EQ(::cfgetospeed(&settings), B19200);
    EXPECT_EQ(settings.c_cflag & (CSIZE | CSTOPB), CS8 | CSTOPB);

    EXPECT_TRUE(line.send(0x42));
    EXPECT_EQ(next.read(1), std::vector<uint8_t>{0x42});
    ASSERT_EQ(::write(next.master(), "x", 1), 1);
    std::optional<pc::host::TtyLine::Received> got;
    pc::cpu::wait_until([&] { return (got = line.receive()).has_value(); });
    EXPECT_EQ(got->data, 'x');
    ::unlink(link.c_str());
}

// A pty lost is gone for good: the kernel gives its number to the next pty made, which
// may be another program's terminal. The device under that number is left alone.
TEST_F(TtyLineTest, APtyUnderTheNumberOfTheOneLostIsNotTaken) {
    pc::host::TtyLine line(pty.device(), {});
    const std::string number = pty.device();
    pty.hang_up();
    pc::cpu::wait_until([&] { return line.lost().has_value(); });
    kit::Pty other{false};
    if (other.device() != number) GTEST_SKIP() << "the kernel gave another number";
    EXPECT_FALSE(line.come_back());
    const int slave = ::open(other.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(slave, 0) << "not held, not made exclusive";
    if (slave >= 0) ::close(slave);
}

// A bridge made again (socat pty,link=NAME restarted) usually gets the lowest free
// number, the lost one's: a link left as it was is not followed to it (the number may
// be anybody's by now), one made anew since the loss is the user's word for the new
// device and is.
TEST_F(TtyLineTest, ALinkMadeAnewIsFollowedToThePtyUnderTheLostNumber) {
    const std::string link = ::testing::TempDir() + "orbita-puente-" + std::to_string(getpid());
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(pty.device().c_str(), link.c_str()), 0);
    pc::host::TtyLine line(link, {});
    const std::string number = pty.device();
    pty.hang_up();
    pc::cpu::wait_until([&] { return line.lost().has_value(); });
    kit::Pty again{false};
    if (again.device() != number) GTEST_SKIP() << "the kernel gave another number";
    EXPECT_FALSE(line.come_back()) << "the link as it was";
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(again.device().c_str(), link.c_str()), 0);
    ASSERT_TRUE(line.come_back()) << "the link made anew";
    EXPECT_TRUE(line.send(0x42));
    EXPECT_EQ(again.read(1), std::vector<uint8_t>{0x42});
    ::unlink(link.c_str());
}

// A far side that stops reading: once the kernel's buffers are full the line refuses
// the byte (it never waits in send), and the program's wait hears when it may take
// more.
TEST_F(TtyLineTest, AFarSideThatStopsReadingHasTheByteRefusedUntilItReadsAgain) {
    pc::host::TtyLine line(pty.device(), {});
    size_t taken = 0;
    while (line.send('a')) ASSERT_LT(++taken, size_t{1} << 20) << "never refused";
    EXPECT_GT(taken, 1000u) << "the kernel holds some";
    EXPECT_FALSE(line.send('b')) << "still full";
    std::thread reader([&] { pty.read(taken); });
    bool sent = false;
    pc::cpu::wait_until([&] { return sent = line.send('c'); },
                        std::chrono::steady_clock::now() + std::chrono::seconds(10));
    reader.join();
    EXPECT_TRUE(sent) << "room again once it read";
    EXPECT_FALSE(line.lost());
}

TEST(TtyLineSpeed, ARateGivesTheNearestStandardSpeed) {
    const struct {
        uint32_t rate;
        uint32_t speed;
    } rows[] = {{9600, 9600},   {115200, 115200}, {57600, 57600}, {38400, 38400}, {19200, 19200},
                {16457, 19200}, {1200, 1200},     {300, 300},     {110, 110},     {2, 50}};
    for (const auto& row : rows) {
        EXPECT_EQ(pc::host::standard_speed(row.rate), row.speed) << row.rate;
    }
}

}  // namespace
