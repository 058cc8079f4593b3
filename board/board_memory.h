// The board's 64 KiB address space: ROM below 0x8000, RAM from 0x8000 to 0xFFFF.
#pragma once

#include <array>
#include <cstdint>

namespace board {

inline constexpr std::uint16_t ram_start = 0x8000;

class Memory {
  public:
    Memory() {
        // The ROM reads as an erased EPROM, the RAM as zeros after power-on.
        bytes_.fill(0x00);
        for (unsigned a = 0; a < ram_start; ++a) bytes_[a] = 0xFF;
    }
    std::uint8_t read(std::uint16_t address) const { return bytes_[address]; }
    // A store below 0x8000 hits the ROM and changes nothing.
    void store(std::uint16_t address, std::uint8_t value) {
        if (address >= ram_start) bytes_[address] = value;
    }
    // Any address, ROM included: for tests that need a given content.
    void poke(std::uint16_t address, std::uint8_t value) { bytes_[address] = value; }

  private:
    std::array<std::uint8_t, 0x10000> bytes_{};
};

}  // namespace board
