// The port and memory buses: dispatch by address to the chip that claimed it.
#include "pc/core/bus.h"

#include <array>
#include <memory>
#include <vector>

namespace pc::bus {
namespace {

struct MemoryRange {
    uint32_t first = 0;
    uint32_t last = 0;
    MemoryDevice* device = nullptr;
};

// The port space in pages of 256, a page made when a chip claims a port in it: a
// flat table of 65536 pointers would keep 512 KiB resident for a dozen ports.
using PortPage = std::array<PortDevice*, 0x100>;
std::array<std::unique_ptr<PortPage>, 0x100> ports;

PortDevice* device_at(uint16_t port) {
    const PortPage* page = ports[port >> 8].get();
    return page ? (*page)[port & 0xFF] : nullptr;
}
std::vector<MemoryRange> memory;
std::function<void(const PortAccess&)> tracer;

uint8_t read_device(uint16_t port) {
    PortDevice* device = device_at(port);
    return device ? device->read_port(port) : 0xFF;
}

void write_device(uint16_t port, uint8_t value) {
    if (PortDevice* device = device_at(port)) device->write_port(port, value);
}

// Out of line: without a trace an access is the table's look-up and the device's
// call, nothing kept across it.
[[gnu::noinline]] uint8_t traced_in(uint16_t port) {
    const uint8_t value = read_device(port);
    tracer({false, port, value});
    return value;
}

[[gnu::noinline]] void traced_out(uint16_t port, uint8_t value) {
    tracer({true, port, value});
    write_device(port, value);
}

}  // namespace

void reset() {
    for (auto& page : ports) page.reset();
    memory.clear();
    tracer = nullptr;
}

void claim_ports(uint16_t first, uint16_t last, PortDevice* device) {
    for (uint32_t port = first; port <= last; ++port) {
        auto& page = ports[port >> 8];
        if (!page) page = std::make_unique<PortPage>();  // value-initialised: all empty
        (*page)[port & 0xFF] = device;
    }
}

void claim_memory(uint32_t first_linear, uint32_t last_linear, MemoryDevice* device) {
    memory.push_back({first_linear, last_linear, device});
}

uint8_t in(uint16_t port) {
    if (tracer) [[unlikely]]
        return traced_in(port);
    return read_device(port);
}

void out(uint16_t port, uint8_t value) {
    if (tracer) [[unlikely]]
        return traced_out(port, value);
    write_device(port, value);
}

uint8_t read(uint32_t linear) {
    for (const auto& range : memory) {
        if (linear >= range.first && linear <= range.last) return range.device->read_memory(linear);
    }
    return 0;
}

void write(uint32_t linear, uint8_t value) {
    for (const auto& range : memory) {
        if (linear >= range.first && linear <= range.last) {
            range.device->write_memory(linear, value);
            return;
        }
    }
}

void set_trace(std::function<void(const PortAccess&)> trace) {
    tracer = std::move(trace);
}

}  // namespace pc::bus
