// The serial family: two 8250s wired to IR4 and IR3, their far sides, and the poll
// that lets them take waiting bytes and reports a device that went away.
#include "pc/serial.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "pc/bus.h"
#include "pc/chips/uart8250.h"
#include "pc/cpu.h"
#include "pc/devices.h"
#include "pc/host/tty_line.h"
#include "pc/irq.h"

namespace pc {
namespace {

// The UART's registers on the bus, with the wait the PC spent polling: a read of
// the line status while the transmitter is still busy returns when the holding
// register is free, the interrupts that come meanwhile delivered (the program
// waited for it in a loop that would have seen the same). Inside a handler, with
// interrupts off, the read returns at once.
class WaitingPort final : public bus::PortDevice {
  public:
    explicit WaitingPort(chips::Uart8250& uart, uint16_t base) : uart_(uart), base_(base) {}

    uint8_t read_port(uint16_t port) override {
        if (port == base_ + 5 && cpu::interrupts_enabled() && !uart_.transmitter_idle()) {
            const auto free_at = uart_.holding_free_at();
            if (now() < free_at) {
                cpu::wait_until([&] { return now() >= free_at; },
                                std::chrono::steady_clock::time_point(free_at));
            }
        }
        return uart_.read_port(port);
    }
    void write_port(uint16_t port, uint8_t value) override { uart_.write_port(port, value); }

    static std::chrono::nanoseconds now() {
        return std::chrono::steady_clock::now().time_since_epoch();
    }

  private:
    chips::Uart8250& uart_;
    uint16_t base_;
};

struct Port {
    const char* name;
    uint16_t base;
    int line;
    std::string device;
    chips::SerialLine* attached = nullptr;
    std::unique_ptr<host::TtyLine> tty;
    std::unique_ptr<chips::Uart8250> uart;
    std::unique_ptr<WaitingPort> registers;
};

std::array<Port, 2> ports{{{"COM1", 0x3F8, 4, {}, nullptr, nullptr, nullptr, nullptr},
                           {"COM2", 0x2F8, 3, {}, nullptr, nullptr, nullptr, nullptr}}};

chips::SerialLine* connect(Port& port) {
    if (port.attached) return port.attached;
    try {
        port.tty = std::make_unique<host::TtyLine>(port.device, port.name);
    } catch (const host::TtyLine::OpenError& error) {
        fatal(error.what());
    }
    return port.tty.get();
}

void poll_ports() {
    for (Port& port : ports) {
        if (!port.uart) continue;
        if (port.tty) {
            if (auto failure = port.tty->failure()) fatal(*failure);
        }
        port.uart->poll();
    }
}

}  // namespace

void install_serial(const Config& config) {
    ports[0].device = config.com1_device;
    ports[1].device = config.com2_device;
    for (Port& port : ports) {
        port.attached = nullptr;
        const int line = port.line;
        port.uart = std::make_unique<chips::Uart8250>(
            port.base, [line](bool high) { high ? irq::raise(line) : irq::lower(line); },
            [&port] { return connect(port); });
        if (config.paced_line) port.uart->set_clock(&WaitingPort::now);
        port.registers = std::make_unique<WaitingPort>(*port.uart, port.base);
        bus::claim_ports(port.base, static_cast<uint16_t>(port.base + 7), port.registers.get());
    }
    cpu::add_poll(&poll_ports);
}

void remove_serial() {
    for (Port& port : ports) {
        port.registers.reset();
        port.uart.reset();
        port.tty.reset();  // stops its reader, closes the device
        port.attached = nullptr;
    }
}

}  // namespace pc

namespace pc::serial {

void attach(int port_number, chips::SerialLine* line) {
    if (port_number >= 1 && port_number <= 2)
        ports[static_cast<size_t>(port_number - 1)].attached = line;
}

void InProcessLine::push(const std::vector<uint8_t>& bytes, uint8_t errors) {
    {
        std::lock_guard lock(mutex_);
        for (uint8_t byte : bytes) incoming_.push_back({byte, errors});
    }
    cpu::attention();
}

size_t InProcessLine::waiting() {
    std::lock_guard lock(mutex_);
    return incoming_.size();
}

std::vector<uint8_t> InProcessLine::take_sent() {
    std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
}

void InProcessLine::send(uint8_t byte) {
    std::lock_guard lock(mutex_);
    sent_.push_back(byte);
}

std::optional<chips::SerialLine::Received> InProcessLine::receive() {
    std::lock_guard lock(mutex_);
    if (incoming_.empty()) return std::nullopt;
    const Received received = incoming_.front();
    incoming_.pop_front();
    return received;
}

void InProcessLine::set_format(uint16_t new_divisor, uint8_t new_lcr) {
    divisor = new_divisor;
    lcr = new_lcr;
    ++format_changes;
}

void InProcessLine::set_modem_control(bool new_dtr, bool new_rts) {
    dtr = new_dtr;
    rts = new_rts;
}

}  // namespace pc::serial
