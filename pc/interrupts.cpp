// The interrupt controller family: the master 8259 on ports 0x20-0x21, the
// processor's acknowledge, and the request lines the devices drive (pc/irq.h).
#include <memory>

#include "pc/bus.h"
#include "pc/chips/pic8259.h"
#include "pc/cpu.h"
#include "pc/devices.h"
#include "pc/irq.h"

namespace pc {
namespace {

std::unique_ptr<chips::Pic8259> pic;

}  // namespace

void install_interrupt_controller(const Config&) {
    pic = std::make_unique<chips::Pic8259>();
    bus::claim_ports(chips::Pic8259::command_port, chips::Pic8259::data_port, pic.get());
    cpu::set_controller([] { return pic ? pic->acknowledge() : -1; });
}

void remove_interrupt_controller() {
    cpu::set_controller(nullptr);
    pic.reset();
}

}  // namespace pc

namespace pc::irq {

void raise(int line) {
    if (pic) pic->set_line(line, true);
}

void lower(int line) {
    if (pic) pic->set_line(line, false);
}

}  // namespace pc::irq
