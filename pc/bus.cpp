// The port and memory buses: dispatch by address to the chip that claimed it.
#include "pc/bus.h"

#include <array>
#include <vector>

namespace pc::bus {
namespace {

// Both bounds are inclusive. The device is borrowed: nothing here deletes it, so it must outlive
// its entry.
struct MemoryRange {
    uint32_t first = 0;
    uint32_t last = 0;
    MemoryDevice* device = nullptr;
};

std::array<PortDevice*, 0x10000> ports{};
std::vector<MemoryRange> memory;
std::function<void(const PortAccess&)> tracer;

}  // namespace

void reset() {
    ports.fill(nullptr);
    memory.clear();
    tracer = nullptr;
}

void claim_ports(uint16_t first, uint16_t last, PortDevice* device) {
    // The counter has 32 bits because a 16-bit one would wrap from FFFFh to 0 and loop forever
    // when last is FFFFh. A later claim replaces an earlier one.
    for (uint32_t port = first; port <= last; ++port) ports[port] = device;
}

void claim_memory(uint32_t first_linear, uint32_t last_linear, MemoryDevice* device) {
    memory.push_back({first_linear, last_linear, device});
}

uint8_t in(uint16_t port) {
    PortDevice* device = ports[port];
    // A port nobody claimed reads as FFh, and the tracer is told that value too.
    const uint8_t value = device ? device->read_port(port) : 0xFF;
    if (tracer) tracer({false, port, value});
    return value;
}

void out(uint16_t port, uint8_t value) {
    // Traced before the device acts, whereas in() must read first to have a value to report.
    if (tracer) tracer({true, port, value});
    if (PortDevice* device = ports[port]) device->write_port(port, value);
}

uint8_t read(uint32_t linear) {
    for (const auto& range : memory) {
        // Where ranges overlap the earliest claim answers, the reverse of the ports.
        if (linear >= range.first && linear <= range.last) return range.device->read_memory(linear);
    }
    return 0;
}

void write(uint32_t linear, uint8_t value) {
    for (const auto& range : memory) {
        if (linear >= range.first && linear <= range.last) {
            range.device->write_memory(linear, value);
            // One device at most takes the byte; outside every range it is dropped.
            return;
        }
    }
}

void set_trace(std::function<void(const PortAccess&)> trace) {
    tracer = std::move(trace);
}

}  // namespace pc::bus
