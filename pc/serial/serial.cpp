// The serial family: two 8250s wired to IR4 and IR3, their far sides, and the poll
// that lets them take waiting bytes and reports a device that went away.
#include "pc/serial/serial.h"

#include <pc/fault.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "pc/chips/uart8250.h"
#include "pc/core/bus.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/devices.h"
#include "pc/core/irq.h"
#include "pc/core/machine.h"
#include "pc/host/printable.h"
#include "pc/serial/tty_port.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetryEvery = std::chrono::milliseconds(500);
// A line that takes no byte for this long has stopped: 5 s, in the clock's ticks.
constexpr int64_t kStopTicks = 91;
constexpr int kStopSeconds = 5;

class WaitingPort;

// A port's line as the program meets it: there, or lost and what becomes of it.
enum class LineState : uint8_t {
    there,              // open, or not yet opened
    lost,               // gone: the end of the program at its next PC operation
    lost_during_input,  // gone during a console line input: the end at the program's
                        // next serial operation or halt, so that the line typed is used
    waited_for,         // gone, and waited for: the notice shown, tried every kRetryEvery
};

struct Port {
    const char* name;
    uint16_t base;
    int line;
    std::string device{};
    chips::SerialLine* attached = nullptr;
    std::unique_ptr<serial::TtyPort> tty{};
    chips::SerialLine* far_side = nullptr;  // the one connected: attached, or the tty
    std::unique_ptr<chips::Uart8250> uart{};
    std::unique_ptr<WaitingPort> registers{};
    // Program thread: the line's state, why it was lost (an errno), its next try.
    LineState state = LineState::there;
    int lost_error = 0;
    Clock::time_point next_try{};
    // The transmitter held by a line that takes nothing: since which tick; whether
    // the line was given up on (its notice shown).
    std::optional<int64_t> held_since{};
    bool stopped = false;
};

// What becomes of a lost device: the user's choice and the program's.
struct Losses {
    bool reconnect = true;  // the configuration's
    bool may_wait = false;  // the program's: line_wait()
    bool waits() const { return reconnect && may_wait; }
};
Losses losses;

// What the PC reports of a port: the facts, the program's to word.
Report report(const Port& port, int kind) {
    Report r;
    r.kind = kind;
    r.port = port.name;
    r.device = host::printable(port.device);
    return r;
}

[[noreturn]] void end_lost(const Port& port) {
    Report r = report(port, PC_LINE_LOST);
    r.error = port.lost_error;
    fatal(r);
}

// A lost device ends the program at the program's next serial operation.
void end_if_lost(const Port& port) {
    if (port.state != LineState::there && !losses.waits()) end_lost(port);
}

// The UART's registers on the bus, with the wait the PC spent polling: a read of
// the line status while the transmitter is still busy returns when the holding
// register is free, the interrupts that come meanwhile delivered (the program
// waited for it in a loop that would have seen the same). Inside a handler, with
// interrupts off, the read returns at once. Each access is one call with the UART's
// work inlined into it (flatten): a busy line makes several of them a byte.
class WaitingPort final : public bus::PortDevice {
  public:
    WaitingPort(chips::Uart8250& uart, uint16_t base, const Port& owner)
        : uart_(uart), base_(base), owner_(owner) {}

    [[gnu::flatten]] uint8_t read_port(uint16_t port) override {
        end_if_lost(owner_);
        if (port == base_ + 5 && cpu::interrupts_enabled()) {
            if (uart_.transmitter_held()) {
                wait_while_held();
            } else {
                seen_held_ = false;
                if (!uart_.transmitter_idle()) wait_for_holding_register();
            }
        }
        return uart_.read_port(port);
    }
    [[gnu::flatten]] void write_port(uint16_t port, uint8_t value) override {
        end_if_lost(owner_);
        uart_.write_port(port, value);
        // A byte the line refused: the serial poll starts counting, even while the
        // program then sleeps through the ticks.
        if (uart_.transmitter_held()) [[unlikely]]
            cpu::attention();
    }

    static std::chrono::nanoseconds now() {
        return std::chrono::steady_clock::now().time_since_epoch();
    }

  private:
    // A line that takes nothing: the first look says so at once, each look after it
    // waits for the next interrupt (a tick, a key), so that the program's loop sees
    // the keyboard while the line is held and never spins.
    [[gnu::noinline]] void wait_while_held() {
        if (!seen_held_) {
            seen_held_ = true;
            return;
        }
        const unsigned long delivered = cpu::delivered();
        cpu::wait_until([&] { return !uart_.transmitter_held() || cpu::delivered() != delivered; });
    }
    [[gnu::noinline]] void wait_for_holding_register() {
        const auto free_at = uart_.holding_free_at();
        if (now() < free_at) {
            cpu::wait_until([&] { return now() >= free_at; },
                            std::chrono::steady_clock::time_point(free_at));
        }
    }

    chips::Uart8250& uart_;
    uint16_t base_;
    const Port& owner_;
    bool seen_held_ = false;  // the last look found the transmitter held
};

std::array<Port, 2> ports{{{"COM1", 0x3F8, irq::com1_line}, {"COM2", 0x2F8, irq::com2_line}}};

// The far side, at the format the UART holds.
chips::SerialLine* connect(Port& port, const chips::LineSettings& format) {
    if (port.attached) {
        port.attached->set_format(format);
        return port.far_side = port.attached;
    }
    try {
        port.tty = std::make_unique<serial::TtyPort>(port.device, format, &cpu::attention);
    } catch (const host::TtyLine::OpenError& error) {
        Report r = report(port, PC_LINE_OPEN);
        r.error = error.error;
        r.group = error.group;
        fatal(r);
    }
    return port.far_side = port.tty.get();
}

// A line that takes nothing: the transmitter held for kStopTicks ends the program,
// or, where a lost line would be waited for, is let go (what is sent is lost until
// the line takes a byte again) with a notice.
void watch_transmitter(Port& port) {
    if (!port.uart->transmitter_held()) {
        port.held_since.reset();
        if (port.stopped && !port.uart->line_stopped()) {
            port.stopped = false;
            notice(nullptr);
        }
        return;
    }
    const int64_t now = clock::ticks();
    if (!port.held_since) port.held_since = now;
    if (now - *port.held_since < kStopTicks) {
        cpu::wake_by(Clock::now() + kRetryEvery);  // a sleep through the ticks too
        return;
    }
    port.held_since.reset();
    Report r = report(port, losses.waits() ? PC_LINE_LET_GO : PC_LINE_STOPPED);
    r.seconds = kStopSeconds;
    if (!losses.waits()) fatal(r);
    port.uart->stop_holding();
    port.stopped = true;
    notice(&r);
}

// A line that went away (its device let go at once: the kernel may give its name to
// the next one): either waited for, asked back every kRetryEvery, or the end of the
// program, now or, after a loss during a console line input, at the program's next
// serial operation or halt.
void look_at_line(Port& port) {
    if (port.state == LineState::there) {
        const std::optional<int> lost = port.far_side->lost();
        if (!lost) return;
        port.state = cpu::reading_line() ? LineState::lost_during_input : LineState::lost;
        port.lost_error = *lost;
        port.next_try = Clock::now() + kRetryEvery;
    }
    if (losses.waits()) {
        if (port.state != LineState::waited_for) {
            port.state = LineState::waited_for;
            const Report r = report(port, PC_LINE_WAITED_FOR);
            notice(&r);
        }
        if (Clock::now() >= port.next_try) {
            if (port.far_side->come_back()) {
                port.state = LineState::there;
                notice(nullptr);
                return;
            }
            port.next_try = Clock::now() + kRetryEvery;
        }
        cpu::wake_by(port.next_try);  // a sleep through the ticks too
        return;
    }
    if (port.state != LineState::lost_during_input || cpu::halting()) end_lost(port);
    cpu::poll_at_halt();
}

void poll_ports() {
    for (Port& port : ports) {
        if (!port.uart) continue;
        if (port.far_side) look_at_line(port);
        port.uart->poll();
        if (port.uart->transmitter_held() || port.stopped) watch_transmitter(port);
    }
}

}  // namespace

void install_serial(const Config& config) {
    ports[0].device = config.com1_device;
    ports[1].device = config.com2_device;
    losses = Losses{};
    losses.reconnect = config.reconnect;
    for (Port& port : ports) {
        port.attached = port.far_side = nullptr;
        port.state = LineState::there;
        port.stopped = false;
        port.held_since.reset();
        const int line = port.line;
        port.uart = std::make_unique<chips::Uart8250>(
            port.base, chips::InterruptLine{&irq::drive, line, &irq::pulse},
            [&port](const chips::LineSettings& format) { return connect(port, format); });
        if (config.paced_line) port.uart->set_clock(&WaitingPort::now);
        port.registers = std::make_unique<WaitingPort>(*port.uart, port.base, port);
        bus::claim_ports(port.base, static_cast<uint16_t>(port.base + 7), port.registers.get());
    }
    cpu::add_poll(&poll_ports);
}

void remove_serial() {
    for (Port& port : ports) {
        port.registers.reset();
        port.uart.reset();
        port.tty.reset();  // stops its reader, closes the device
        port.attached = port.far_side = nullptr;
        port.state = LineState::there;
    }
}

}  // namespace pc

namespace pc::serial {

void wait_for_lost_lines(bool allowed) {
    losses.may_wait = allowed;
    for (const Port& port : ports) end_if_lost(port);
}

void attach(int port_number, chips::SerialLine* line) {
    if (port_number >= 1 && port_number <= 2)
        ports[static_cast<size_t>(port_number - 1)].attached = line;
}

}  // namespace pc::serial
