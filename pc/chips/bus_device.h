// What a chip is to the PC's buses: a device that answers port reads and writes, or
// reads and writes of a memory range. The chips derive from these; the buses
// (pc/core/bus.h) dispatch to them. Program thread only.
#ifndef PC_CHIPS_BUS_DEVICE_H
#define PC_CHIPS_BUS_DEVICE_H

#include <cstdint>

namespace pc::chips {

struct PortDevice {
    virtual ~PortDevice() = default;
    virtual uint8_t read_port(uint16_t port) = 0;
    virtual void write_port(uint16_t port, uint8_t value) = 0;
};

struct MemoryDevice {
    virtual ~MemoryDevice() = default;
    virtual uint8_t read_memory(uint32_t linear) = 0;
    virtual void write_memory(uint32_t linear, uint8_t value) = 0;
};

}  // namespace pc::chips

#endif
