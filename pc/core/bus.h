// The PC's I/O port bus and memory bus.
//
// Principles of operation: each chip registers the ports or the memory range it
// answers; inportb/outportb and peekb/pokeb dispatch to it on the program's
// thread. An unclaimed port reads 0xFF and ignores writes; unclaimed memory
// reads 0 and ignores writes. A trace, when set, sees every port access in order
// (the tests read the driver's port sequence from it).
#ifndef PC_BUS_H
#define PC_BUS_H

#include <cstdint>
#include <functional>

#include "pc/chips/bus_device.h"

namespace pc::bus {

using chips::MemoryDevice;
using chips::PortDevice;

struct PortAccess {
    bool write = false;
    uint16_t port = 0;
    uint8_t value = 0;
};

void reset();  // forgets every device and the trace
void claim_ports(uint16_t first, uint16_t last, PortDevice* device);
void claim_memory(uint32_t first_linear, uint32_t last_linear, MemoryDevice* device);
uint8_t in(uint16_t port);
void out(uint16_t port, uint8_t value);
uint8_t read(uint32_t linear);
void write(uint32_t linear, uint8_t value);
void set_trace(std::function<void(const PortAccess&)> trace);

}  // namespace pc::bus

#endif
