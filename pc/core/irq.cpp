// The interrupt controller family: the master 8259 on ports 0x20-0x21, the
// processor's acknowledge, and the request lines the devices drive (pc/core/irq.h).
#include <memory>

#include "pc/chips/pic8259.h"
#include "pc/core/bus.h"
#include "pc/core/cpu.h"
#include "pc/core/devices.h"
#include "pc/core/irq.h"

namespace pc {
namespace {

std::unique_ptr<chips::Pic8259> pic;

// The controller's ports, telling the processor when a write may change its answer.
// Here, and on the request lines below, the controller's work is inlined into the
// one call (flatten): each is made at every byte of a busy line.
class PicPorts final : public bus::PortDevice {
  public:
    uint8_t read_port(uint16_t port) override { return pic->read_port(port); }
    [[gnu::flatten]] void write_port(uint16_t port, uint8_t value) override {
        pic->write_port(port, value);
        cpu::request_changed();
    }
};

PicPorts pic_ports;

constexpr uint8_t ocw3_read_isr = 0x0B;
constexpr uint8_t ocw3_read_irr = 0x0A;
constexpr uint8_t non_specific_eoi = 0x20;

// The BIOS's handler on the vectors of IR0-IR7 until a family takes one: a line in
// service is ended, so that it cannot block the lines below it; a spurious IR7
// has none in service and is left alone.
void unexpected_interrupt() {
    bus::out(chips::Pic8259::command_port, ocw3_read_isr);
    const uint8_t in_service = bus::in(chips::Pic8259::command_port);
    bus::out(chips::Pic8259::command_port, ocw3_read_irr);
    if (in_service) bus::out(chips::Pic8259::command_port, non_specific_eoi);
}

}  // namespace

void install_interrupt_controller(const Config&) {
    pic = std::make_unique<chips::Pic8259>();
    bus::claim_ports(chips::Pic8259::command_port, chips::Pic8259::data_port, &pic_ports);
    cpu::set_controller([] { return pic ? pic->acknowledge() : -1; }, true);
    static_assert(irq::vector_base == chips::Pic8259::bios_vector_base);
    for (int line = 0; line < 8; ++line) {
        cpu::set_vector(irq::vector_of(line), &unexpected_interrupt);
    }
}

void remove_interrupt_controller() {
    cpu::set_controller(nullptr);
    pic.reset();
}

}  // namespace pc

namespace pc::irq {

void raise(int line) {
    if (!pic) return;
    pic->set_line(line, true);
    cpu::request_changed();
}

void lower(int line) {
    if (!pic) return;
    pic->set_line(line, false);
    cpu::request_changed();
}

[[gnu::flatten]] void drive(int line, bool high) {
    high ? raise(line) : lower(line);
}

[[gnu::flatten]] void pulse(int line) {
    lower(line);
    raise(line);
}

void end_of_interrupt() {
    bus::out(chips::Pic8259::command_port, non_specific_eoi);
}

}  // namespace pc::irq
