// Stand-in until the family is built: installs nothing.
#include "pc/devices.h"

namespace pc {

void install_interrupt_controller(const Config&) {}
void remove_interrupt_controller() {}

}  // namespace pc

#include "pc/irq.h"

namespace pc::irq {

void raise(int) {}
void lower(int) {}

}  // namespace pc::irq
