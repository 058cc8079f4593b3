// The serial driver on the emulated PC: the port sequences of InitCom, its
// argument errors, the ring and its wrap, the receive time-out counted by hand,
// the look taken before the wait and at its wakes, the vectors kept across re-opens,
// a full ring that keeps the next byte waiting, and the same driver over a pty whose
// master plays the board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pc/dos.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "banco.h"
#include "in_process_line.h"
#include "maquina.h"
#include "pc/core/bus.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/serial/serial.h"
#include "pty.h"
#include "transmit.h"
#include "transmit_anillo.h"

namespace {

using banco::hex;
using banco::show;
using banco::unread;

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

void handler_a() {}
void handler_b() {}

class Link : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Config config = prueba::sin_terminal();
        wire(config);
        pc::power_on(config);
        attach();
        ser_rinx = 0;
        ser_routx = 0;
        klick_cnt = -1;
        com = 0x3F8;
    }
    void TearDown() override {
        termina_rs232c();
        pc::bus::set_trace(nullptr);
        pc::power_off();
    }
    virtual void wire(pc::Config&) {}
    virtual void attach() {
        pc::serial::attach(1, &com1);
        pc::serial::attach(2, &com2);
    }

    void start_trace() {
        log.clear();
        pc::bus::set_trace([this](const pc::bus::PortAccess& a) { log.push_back(show(a)); });
    }
    std::vector<std::string> take_trace() {
        pc::bus::set_trace(nullptr);
        return std::exchange(log, {});
    }

    // Runs recibe_rs232c on the program's thread while `hand` plays the clock and
    // the board on a thread of its own. The hand ticks one tick at a time (each
    // tick returns once the program took it) and sees the counter as each tick
    // left it; the counter's values after the ticks are kept in `trail`.
    template <typename Hand>
    contador recibe_while(Hand hand, contador (*recibe)(void) = recibe_rs232c) {
        trail.clear();
        std::atomic<bool> done{false};
        std::thread player([&] {
            hand();
            done = true;
            pc::cpu::attention();
        });
        const contador got = recibe();
        pc::cpu::wait_until([&] { return done.load(); });
        player.join();
        return got;
    }

    // The counter's values after the ticks of one wait: those before the wait
    // began (the counter resting at -1) are left out.
    std::vector<int> wait_trail() const {
        auto first = std::find_if(trail.begin(), trail.end(), [](int v) { return v >= 0; });
        return {first, trail.end()};
    }

    // Vector 0x1C wrapped once the driver has taken it: its tick handler, then a
    // look at the counter it left (the BIOS calls 0x1C before a tick counts as taken).
    static void spy_tick() {
        driver_tick();
        after_tick = klick_cnt;
        trail.push_back(klick_cnt);
    }
    void spy_on_ticks() {
        driver_tick = getvect(0x1C);
        setvect(0x1C, spy_tick);
    }
    static inline vector_t driver_tick = nullptr;
    static inline std::atomic<int> after_tick{-1};
    static inline std::vector<int> trail;

    prueba::InProcessLine com1, com2;
    std::vector<std::string> log;
};

struct Apertura {
    const char* name;
    contador com_nr;
    entero baudrate;
    uint8_t mask_before;
    uint16_t base;
    int vector;
    uint8_t dll;
};

void PrintTo(const Apertura& row, std::ostream* os) {
    *os << row.name;
}

class InitComPrograms : public Link, public ::testing::WithParamInterface<Apertura> {};

TEST_P(InitComPrograms, UartMaskAndVectorsInOrder) {
    const Apertura& row = GetParam();
    outportb(0x21, row.mask_before);
    const vector_t serial_before = getvect(row.vector);
    const vector_t tick_before = getvect(0x1C);
    start_trace();
    InitCom(row.com_nr, row.baudrate);
    const auto seen = take_trace();

    const uint8_t masked = row.mask_before | 0x18;
    const auto port = [&](int offset) { return hex(row.base + offset, 3); };
    std::vector<std::string> expected = {
        "r 021",
        "w 021 " + hex(masked, 2),
        "w " + port(4) + " 00",
        "w " + port(6) + " 00",
        "w " + port(3) + " 80",
        "w " + port(0) + " " + hex(row.dll, 2),
        "w " + port(1) + " 00",
        "w " + port(3) + " 03",
        "w " + port(1) + " 01",
        "w " + port(4) + " 0B",
    };
    for (int i = 0; i < 20; ++i) expected.push_back("r " + port(0));
    expected.push_back("w 021 " + hex(masked & 0xE7, 2));
    EXPECT_EQ(seen, expected);

    EXPECT_EQ(com, row.base);
    EXPECT_NE(getvect(row.vector), serial_before);
    EXPECT_NE(getvect(0x1C), tick_before);
    const prueba::InProcessLine& line = row.com_nr == 1 ? com1 : com2;
    pc::chips::LineSettings format;  // 8N1
    format.bits_per_second = 115200 / row.dll;
    EXPECT_EQ(line.settings, format);
    EXPECT_TRUE(line.dtr);
    EXPECT_TRUE(line.rts);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, InitComPrograms,
    ::testing::Values(Apertura{"Com1At9600", 1, 9600, 0xB8, 0x3F8, 0x0C, 0x0C},
                      Apertura{"Com2At9600", 2, 9600, 0x42, 0x2F8, 0x0B, 0x0C},
                      Apertura{"Com1At115200", 1, 115200, 0xB8, 0x3F8, 0x0C, 0x01}),
    [](const ::testing::TestParamInfo<Apertura>& info) { return info.param.name; });

struct Erronea {
    const char* name;
    contador com_nr;
    entero baudrate;
    const char* text;
};

void PrintTo(const Erronea& row, std::ostream* os) {
    *os << row.name;
}

class InitComRefuses : public Link, public ::testing::WithParamInterface<Erronea> {};

// The message on standard output (sent to the captured standard error here), the
// status 255 that the shell sees for exit(-1), and no port touched: any access
// would show in the captured text.
TEST_P(InitComRefuses, PrintsTheTextAndExitsWithoutTouchingAPort) {
    const Erronea& row = GetParam();
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            ::dup2(2, 1);
            pc::bus::set_trace([](const pc::bus::PortAccess& a) {
                std::fprintf(stderr, "[port %s]", show(a).c_str());
            });
            InitCom(row.com_nr, row.baudrate);
        },
        ::testing::ExitedWithCode(255), ::testing::Matcher<const std::string&>(row.text));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, InitComRefuses,
    ::testing::Values(
        Erronea{"Port0", 0, 9600, "\a*** Error: N\xA3mero del puerto serie incorrecto\n"},
        Erronea{"Port3", 3, 9600, "\a*** Error: N\xA3mero del puerto serie incorrecto\n"},
        Erronea{"Rate0", 1, 0, "\a*** Error: \xADNo es posible seleccionar 0 baudios!\n"},
        Erronea{"Rate115201", 1, 115201,
                "\a*** Error: \xADNo es posible seleccionar 115201 baudios!\n"},
        Erronea{"PortBeforeRate", 5, -3, "\a*** Error: N\xA3mero del puerto serie incorrecto\n"}),
    [](const ::testing::TestParamInfo<Erronea>& info) { return info.param.name; });

TEST_F(Link, AWaitingByteIsReturnedAtOnceAndTheCounterLeftAlone) {
    InitCom(1, 9600);
    com1.push({0x41});
    EXPECT_EQ(seriell_rx_status(), 1);
    klick_cnt = 3;
    EXPECT_EQ(recibe_rs232c(), 0x41);
    EXPECT_EQ(klick_cnt, 3);
    EXPECT_EQ(seriell_rx_status(), 0);
}

TEST_F(Link, ASilentLineGivesMinusOneAtTheEleventhTickEachTime) {
    InitCom(1, 9600);
    spy_on_ticks();
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        const contador got = recibe_while([] {
            // Tick until the counter, once loaded, has run out; no tick more.
            bool counting = false;
            do {
                pc::clock::tick(1);
                counting = counting || after_tick >= 0;
            } while (!counting || after_tick >= 0);
        });
        EXPECT_EQ(got, -1);
        // Loaded with 10, it falls below 0 at the eleventh tick, and rests there.
        EXPECT_EQ(wait_trail(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}));
        EXPECT_EQ(klick_cnt, -1);
    }
}

TEST_F(Link, AByteBeforeTheCounterRunsOutIsTakenAndReloadsIt) {
    InitCom(1, 9600);
    spy_on_ticks();
    const contador got = recibe_while([this] {
        do pc::clock::tick(1);
        while (after_tick != 0);  // the tenth tick of the wait: one more would end it
        com1.push({0x5A});
    });
    EXPECT_EQ(got, 0x5A);
    EXPECT_EQ(wait_trail(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(klick_cnt, 10);
}

// The look of recibe_mirando_rs232c: the number of its calls so far, and the call at
// which it says stop (0: never).
int miradas = 0;
int parar_en = 0;
contador mira_contando() {
    return ++miradas == parar_en ? -2 : 0;
}
contador recibe_mirando() {
    return recibe_mirando_rs232c(mira_contando);
}

TEST_F(Link, TheLookComesBeforeTheWaitAndAtEveryWakeAndItsStopEndsIt) {
    struct Caso {
        const char* name;
        bool byte_waiting;
        int stop_at;
        contador got;
    };
    const Caso casos[] = {
        // Before anything: the byte waiting is not taken.
        {"a byte waits, stop at once", true, 1, -2},
        {"a byte waits, nothing seen", true, 0, 'K'},
        // At a wake: the wait, which had ten ticks to run, ends there.
        {"silent line, stop at the third look", false, 3, -2},
        {"silent line, nothing seen", false, 0, -1},
    };
    InitCom(1, 9600);
    spy_on_ticks();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.name);
        miradas = 0;
        parar_en = caso.stop_at;
        if (caso.byte_waiting) com1.push({'K'});
        // Ticks until the counter, loaded by the wait or by the byte, has run out.
        const auto hand = [] {
            bool counting = false;
            do {
                pc::clock::tick(1);
                counting = counting || after_tick >= 0;
            } while (!counting || after_tick >= 0);
        };
        EXPECT_EQ(recibe_while(hand, recibe_mirando), caso.got);
        EXPECT_EQ(seriell_rx_status(), caso.byte_waiting && caso.got < 0 ? 1 : 0);
        if (caso.stop_at != 0) {
            EXPECT_EQ(miradas, caso.stop_at);
        }
        vacia_rs232c();
    }
}

TEST_F(Link, OrderIsKeptAcrossTheWrapOfTheRing) {
    InitCom(1, 9600);
    ser_rinx = 510;
    ser_routx = 510;
    com1.push({1, 2, 3, 4});
    EXPECT_EQ(seriell_rx_status(), 1);
    EXPECT_EQ(ser_rinx, 2);
    EXPECT_EQ(ser_rx_buf[511], 2);
    EXPECT_EQ(ser_rx_buf[0], 3);
    for (int expected = 1; expected <= 4; ++expected) EXPECT_EQ(recibe_rs232c(), expected);
    EXPECT_EQ(ser_routx, 2);
}

TEST_F(Link, VaciaDropsWhatIsWaitingAndReturnsAtOnceWhenEmpty) {
    InitCom(1, 9600);
    vacia_rs232c();  // empty: no tick is given, so a wait would never end
    EXPECT_EQ(seriell_rx_status(), 0);
    com1.push({1, 2, 3, 4, 5});
    EXPECT_EQ(seriell_rx_status(), 1);
    vacia_rs232c();
    EXPECT_EQ(seriell_rx_status(), 0);
    EXPECT_EQ(ser_rinx, 5);
    EXPECT_EQ(ser_routx, 5);
}

TEST_F(Link, AByteWithALineErrorStaysAndTheFourReadsDropWhatFollows) {
    InitCom(1, 9600);
    com1.push({'A'}, 0x08);  // framing error
    com1.push({'b', 'c', 'd', 'e', 'F'});
    EXPECT_EQ(seriell_rx_status(), 1);
    EXPECT_EQ(recibe_rs232c(), 'A');
    EXPECT_EQ(recibe_rs232c(), 'F');
    EXPECT_EQ(seriell_rx_status(), 0);
}

TEST_F(Link, EnviaWaitsForTheHoldingRegisterThenWritesTheLowByte) {
    InitCom(1, 9600);
    start_trace();
    envia_rs232c(0x1A5);
    EXPECT_EQ(take_trace(), (std::vector<std::string>{"r 3FD", "w 3F8 A5"}));
    EXPECT_EQ(com1.take_sent(), (std::vector<uint8_t>{0xA5}));
}

TEST_F(Link, CloseAfterReopensRestoresTheVectorsFoundBeforeTheFirstOpen) {
    outportb(0x21, 0x42);
    setvect(0x0C, handler_a);
    setvect(0x1C, handler_b);
    configura_rs232c();  // before any open: COM1
    EXPECT_EQ(com, 0x3F8);
    EXPECT_NE(getvect(0x0C), handler_a);
    EXPECT_NE(getvect(0x1C), handler_b);
    configura_rs232c();
    configura_rs232c();
    start_trace();
    termina_rs232c();
    EXPECT_EQ(take_trace(), (std::vector<std::string>{"w 021 5A"}));
    EXPECT_EQ(getvect(0x0C), handler_a);
    EXPECT_EQ(getvect(0x1C), handler_b);
    EXPECT_EQ(inportb(0x21), 0x5A);  // both serial lines left masked
}

TEST_F(Link, CloseOnALinkNeverOpenedChangesNothing) {
    setvect(0x0C, handler_a);
    setvect(0x1C, handler_b);
    start_trace();
    termina_rs232c();
    EXPECT_TRUE(take_trace().empty());
    EXPECT_EQ(getvect(0x0C), handler_a);
    EXPECT_EQ(getvect(0x1C), handler_b);
}

TEST_F(Link, WithAFullRingTheNextBytesWaitAndAllArriveInOrder) {
    InitCom(1, 9600);
    std::vector<uint8_t> board(1500);
    for (size_t i = 0; i < board.size(); ++i) board[i] = static_cast<uint8_t>(i * 37 + i / 256);
    com1.push(board);
    EXPECT_EQ(seriell_rx_status(), 1);
    EXPECT_EQ(unread(), 511);                           // the ring is full ...
    EXPECT_EQ(com1.waiting(), board.size() - 511 - 1);  // ... one byte in the UART
    std::vector<uint8_t> got;
    while (seriell_rx_status()) got.push_back(static_cast<uint8_t>(recibe_rs232c()));
    EXPECT_EQ(got, board);
    EXPECT_EQ(com1.waiting(), 0u);
}

// The driver over a pty: the test holds the master, as the board would. Its death
// tests run in a fresh process that makes a pty of its own, hence the pattern.
class PtyLink : public Link {
  protected:
    void wire(pc::Config& config) override {
        config.com1_device = pty.device();
        config.com2_device = pty.device();  // the same device: the second open is refused
    }
    void attach() override {}
    prueba::Pty pty{false};  // closing the master is a hang-up
};

bool failed(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

TEST_F(PtyLink, BytesSentArriveAtTheOtherEnd) {
    InitCom(1, 9600);
    for (int i = 0; i < 256; ++i) envia_rs232c(static_cast<uint16_t>(i));
    std::vector<uint8_t> got;
    while (got.size() < 256) {
        pollfd in{pty.master(), POLLIN, 0};
        if (::poll(&in, 1, 10000) <= 0) break;  // a guard against hanging only
        uint8_t chunk[256];
        const ssize_t r = ::read(pty.master(), chunk, sizeof chunk - got.size());
        if (r <= 0) break;
        got.insert(got.end(), chunk, chunk + r);
    }
    ASSERT_EQ(got.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i);
}

TEST_F(PtyLink, HundredKilobytesReadSlowlyAllArriveInOrder) {
    InitCom(1, 9600);
    std::vector<uint8_t> board(100 * 1024);
    for (size_t i = 0; i < board.size(); ++i) board[i] = static_cast<uint8_t>(i * 13 + i / 251);
    std::thread writer([&] {
        size_t done = 0;
        while (done < board.size()) {
            const ssize_t w = ::write(pty.master(), board.data() + done, board.size() - done);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
    });
    std::vector<uint8_t> got;
    while (got.size() < board.size()) {
        // Busy elsewhere until the ring is full, then a burst of reading.
        const int want = static_cast<int>(std::min<size_t>(511, board.size() - got.size()));
        while (unread() < want) halt();
        for (int i = 0; i < want; ++i) got.push_back(static_cast<uint8_t>(recibe_rs232c()));
    }
    writer.join();
    ASSERT_EQ(got.size(), board.size());
    const auto first_difference = std::mismatch(got.begin(), got.end(), board.begin()).first;
    EXPECT_EQ(first_difference - got.begin(), static_cast<long>(board.size()));
}

TEST_F(PtyLink, ASecondOpenOfTheDeviceIsRefusedWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InitCom(1, 9600);
    EXPECT_EXIT(InitCom(2, 9600), failed,
                ContainsRegex("no se puede abrir COM2 \\(/dev/pts/[0-9]+\\): otro programa lo "
                              "est\u00e1 usando"));
}

TEST_F(PtyLink, TheDeviceGoingAwayEndsTheProgramWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InitCom(1, 9600);
    EXPECT_EXIT(
        {
            pty.hang_up();
            (void)recibe_rs232c();  // waits: no tick is given
        },
        failed, ContainsRegex("se ha perdido COM1 \\(/dev/pts/[0-9]+\\)"));
}

TEST_F(Link, ADeviceThatCannotBeOpenedEndsTheProgramNamingIt) {
    pc::power_off();
    pc::Config config = prueba::sin_terminal();
    config.com1_device = "/dev/orbita-no-such-tty";
    pc::power_on(config);
    EXPECT_EXIT(
        InitCom(1, 9600), failed,
        HasSubstr("no se puede abrir COM1 (/dev/orbita-no-such-tty): el dispositivo no existe"));
}

}  // namespace
