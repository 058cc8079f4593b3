// The VGA's planar memory and the registers that steer it: four bit planes behind
// the 64 KiB window at A0000h, the four latches, the Sequencer and the Graphics
// Controller. IBM VGA Technical Reference, "Sequencer Registers" and "Graphics
// Controller Registers".
//
// Principles of operation: the program reaches the chip through its ports (3C4h/3C5h,
// 3CEh/3CFh: an index write selects the register, the data port reads or writes it)
// and through memory reads and writes in the window. A CPU read loads all four
// latches from the planes at that offset and returns one plane's byte (read mode 0)
// or the colour-compare result (read mode 1). A CPU write goes to each plane enabled
// by the Map Mask: the data byte rotated, combined with the latch by the function,
// taken where the Bit Mask is 1, the latch where it is 0 (write mode 0; modes 1-3
// also). What a register write implies for the write path is worked out when the
// register is written. The video BIOS reaches the planes directly (plane(),
// fill_pixels()) for mode sets and blanking, as its ROM code does without a trace.
// Program thread only; no operating-system call.
#ifndef PC_CHIPS_VGA_H
#define PC_CHIPS_VGA_H

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "pc/chips/bus_device.h"

namespace pc::chips {

class Vga final : public PortDevice, public MemoryDevice {
  public:
    static constexpr uint16_t kSequencerIndex = 0x3C4;
    static constexpr uint16_t kSequencerData = 0x3C5;
    static constexpr uint16_t kGraphicsIndex = 0x3CE;
    static constexpr uint16_t kGraphicsData = 0x3CF;
    static constexpr uint32_t kWindowLinear = 0xA0000;
    static constexpr uint32_t kPlaneBytes = 0x10000;
    static constexpr int kWidth = 640;  // mode 12h: 640 x 480, 80 bytes a pixel line
    static constexpr int kHeight = 480;
    static constexpr int kBytesPerLine = kWidth / 8;

    // Sequencer registers (index at 3C4h).
    //   02h Map Mask       bits 0-3: planes 0-3 written by the CPU
    static constexpr uint8_t kMapMask = 0x02;
    // Graphics Controller registers (index at 3CEh).
    //   00h Set/Reset         bits 0-3: the value for each plane when enabled
    //   01h Enable Set/Reset  bits 0-3: plane n takes bit n of Set/Reset, not the data
    //   02h Color Compare     bits 0-3: the colour read mode 1 looks for
    //   03h Data Rotate       bits 0-2: rotate count (right);
    //                         bits 3-4: function 0 replace, 1 AND, 2 OR, 3 XOR
    //   04h Read Map Select   bits 0-1: the plane read mode 0 returns
    //   05h Mode              bits 0-1: write mode 0-3; bit 3: read mode 0-1
    //   07h Color Don't Care  bits 0-3: planes taken into the compare
    //   08h Bit Mask          bit n set: pixel bit n from the data path, clear: the latch
    static constexpr uint8_t kSetReset = 0x00;
    static constexpr uint8_t kEnableSetReset = 0x01;
    static constexpr uint8_t kColorCompare = 0x02;
    static constexpr uint8_t kDataRotate = 0x03;
    static constexpr uint8_t kReadMapSelect = 0x04;
    static constexpr uint8_t kMode = 0x05;
    static constexpr uint8_t kColorDontCare = 0x07;
    static constexpr uint8_t kBitMask = 0x08;

    Vga();

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;
    uint8_t read_memory(uint32_t linear) override;
    void write_memory(uint32_t linear, uint8_t value) override;

    // The state a BIOS mode set leaves: write mode 0, read mode 0, no set/reset, no
    // rotation, replace, Map Mask 0Fh, Bit Mask FFh, Color Don't Care 0Fh.
    void reset_registers();
    void clear_planes();

    const std::array<uint8_t, kPlaneBytes>& plane(int number) const { return planes_[number]; }
    uint8_t latch(int number) const { return static_cast<uint8_t>(latch_ >> (8 * number)); }
    uint8_t sequencer(uint8_t index) const { return sequencer_[index & 7]; }
    uint8_t graphics(uint8_t index) const { return graphics_[index & 15]; }
    // The colour 0-15 of the pixel shown at (x, y) of the 640 x 480 screen.
    uint8_t pixel(int x, int y) const;
    // Pixel lines top..bottom, byte columns left..right (inclusive) set to colour.
    void fill_pixels(int top, int left_byte, int bottom, int right_byte, uint8_t colour);
    // Pixel lines moved up by 'lines' within byte columns left..right.
    void move_up(int top, int left_byte, int bottom, int right_byte, int lines);

  private:
    void write_sequencer(uint8_t index, uint8_t value);
    void write_graphics(uint8_t index, uint8_t value);
    uint32_t data_path(uint8_t value) const;

    using Plane = std::array<uint8_t, kPlaneBytes>;
    struct Release {
        void operator()(Plane* planes) const { std::free(planes); }
    };
    // From calloc: the pages of planes nobody drew on are never touched (the text
    // console keeps 256 KiB out of its resident set).
    std::unique_ptr<Plane[], Release> planes_;
    uint32_t latch_ = 0;  // plane n in bits 8n..8n+7
    uint8_t sequencer_index_ = 0;
    uint8_t graphics_index_ = 0;
    std::array<uint8_t, 8> sequencer_{};
    std::array<uint8_t, 16> graphics_{};

    // Worked out at register write time; a byte per plane, plane n in bits 8n..8n+7.
    uint32_t full_map_mask_ = 0;
    uint32_t full_set_reset_ = 0;
    uint32_t full_enable_set_reset_ = 0;
    uint32_t full_bit_mask_ = 0;
    uint32_t full_color_compare_ = 0;
    uint32_t full_color_dont_care_ = 0;
    uint8_t rotate_count_ = 0;
    uint8_t function_ = 0;  // 0 replace, 1 AND, 2 OR, 3 XOR
    uint8_t write_mode_ = 0;
    uint8_t read_mode_ = 0;
    uint8_t read_plane_ = 0;
};

}  // namespace pc::chips

#endif
