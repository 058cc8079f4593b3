// The VGA's planes, latches, Sequencer and Graphics Controller.
// IBM VGA Technical Reference: "Sequencer Registers", "Graphics Controller Registers".
#include "pc/chips/vga.h"

#include <algorithm>
#include <new>

namespace pc::chips {
namespace {

// One bit per plane (bits 0-3) to a byte per plane: 0Fh -> FFFFFFFFh, 05h -> 00FF00FFh.
constexpr uint32_t expand_planes(uint8_t bits) {
    uint32_t full = 0;
    for (int plane = 0; plane < 4; ++plane) {
        if (bits & (1u << plane)) full |= 0xFFu << (8 * plane);
    }
    return full;
}

// The multiplication copies the byte into all four lanes, 3Ch -> 3C3C3C3Ch; no lane carries into
// the next, since a byte times one fits in eight bits.
constexpr uint32_t expand_byte(uint8_t value) {
    return value * 0x01010101u;
}

constexpr uint8_t rotate_right(uint8_t value, uint8_t count) {
    // The shifts work on int and the cast drops what passes bit 7: 81h by 1 gives 40h | 4080h, cut
    // to C0h.
    return count ? static_cast<uint8_t>(value >> count | value << (8 - count)) : value;
}

}  // namespace

// calloc hands back zeroed planes, so nothing clears them here; it reports failure as null, which
// has to become an exception before the planes are used.
Vga::Vga() : planes_(static_cast<Plane*>(std::calloc(4, sizeof(Plane)))) {
    if (!planes_) throw std::bad_alloc();
    reset_registers();
}

// The registers with a decoded copy go through the write functions, because filling the arrays
// alone would leave those copies stale. Afterwards a processor byte reaches all four planes
// unchanged. The planes and the latches are left alone.
void Vga::reset_registers() {
    sequencer_.fill(0);
    graphics_.fill(0);
    sequencer_index_ = 0;
    graphics_index_ = 0;
    write_sequencer(kMapMask, 0x0F);
    write_graphics(kSetReset, 0x00);
    write_graphics(kEnableSetReset, 0x00);
    write_graphics(kColorCompare, 0x00);
    write_graphics(kDataRotate, 0x00);
    write_graphics(kReadMapSelect, 0x00);
    write_graphics(kMode, 0x00);
    write_graphics(kColorDontCare, 0x0F);
    write_graphics(kBitMask, 0xFF);
}

void Vga::clear_planes() {
    for (int plane = 0; plane < 4; ++plane) planes_[plane].fill(0);
    // Otherwise a later write that mixes in the latches could bring old pixels back.
    latch_ = 0;
}

uint8_t Vga::read_port(uint16_t port) {
    switch (port) {
        case kSequencerIndex:
            return sequencer_index_;
        case kSequencerData:
            // The index reads back as written, but only its low three bits choose the register:
            // index 0Ah reaches register 2.
            return sequencer_[sequencer_index_ & 7];
        case kGraphicsIndex:
            return graphics_index_;
        case kGraphicsData:
            return graphics_[graphics_index_ & 15];
        default:
            return 0xFF;
    }
}

void Vga::write_port(uint16_t port, uint8_t value) {
    switch (port) {
        case kSequencerIndex:
            sequencer_index_ = value;
            break;
        case kSequencerData:
            write_sequencer(sequencer_index_ & 7, value);
            break;
        case kGraphicsIndex:
            graphics_index_ = value;
            break;
        case kGraphicsData:
            write_graphics(graphics_index_ & 15, value);
            break;
        default:
            break;
    }
}

// The raw byte is kept for reading back, while the decoded mask heeds only bits 0-3: F5h reads
// back as F5h and enables planes 0 and 2.
void Vga::write_sequencer(uint8_t index, uint8_t value) {
    sequencer_[index] = value;
    if (index == kMapMask) full_map_mask_ = expand_planes(value & 0x0F);
}

// Fields are decoded here, once per register write, so that the memory paths need no decoding for
// each byte. A new path that stores into graphics_ directly would bypass this.
void Vga::write_graphics(uint8_t index, uint8_t value) {
    graphics_[index] = value;
    switch (index) {
        case kSetReset:
            full_set_reset_ = expand_planes(value & 0x0F);
            break;
        case kEnableSetReset:
            full_enable_set_reset_ = expand_planes(value & 0x0F);
            break;
        case kColorCompare:
            full_color_compare_ = expand_planes(value & 0x0F);
            break;
        case kDataRotate:
            // For example 0Bh gives a rotate count of 3 and function 1, AND.
            rotate_count_ = value & 0x07;
            function_ = (value >> 3) & 0x03;
            break;
        case kReadMapSelect:
            read_plane_ = value & 0x03;
            break;
        case kMode:
            write_mode_ = value & 0x03;
            read_mode_ = (value >> 3) & 0x01;
            break;
        case kColorDontCare:
            full_color_dont_care_ = expand_planes(value & 0x0F);
            break;
        case kBitMask:
            full_bit_mask_ = expand_byte(value);
            break;
        default:
            break;
    }
}

uint8_t Vga::read_memory(uint32_t linear) {
    const uint32_t offset = (linear - kWindowLinear) & (kPlaneBytes - 1);
    // Every read reloads all four latches, whatever the read mode, and later writes depend on
    // that; a read is therefore never free of side effects.
    latch_ = 0;
    for (int plane = 0; plane < 4; ++plane) {
        latch_ |= static_cast<uint32_t>(planes_[plane][offset]) << (8 * plane);
    }
    if (read_mode_ == 0) return latch(read_plane_);
    // read mode 1: bit n is 1 where pixel n has the compared colour in the cared planes
    const uint32_t differs = (latch_ ^ full_color_compare_) & full_color_dont_care_;
    // Folding the four lanes into the low byte sets a bit where at least one cared plane differs.
    // With no plane cared for, nothing differs and the read gives FFh.
    const uint8_t any =
        static_cast<uint8_t>(differs | differs >> 8 | differs >> 16 | differs >> 24);
    return static_cast<uint8_t>(~any);
}

// The byte per plane the function makes of the data (before the Bit Mask).
uint32_t Vga::data_path(uint8_t value) const {
    uint32_t full = 0;
    uint32_t bit_mask = full_bit_mask_;
    switch (write_mode_) {
        case 0: {
            full = expand_byte(rotate_right(value, rotate_count_));
            // Per plane: enabled planes take their Set/Reset colour, the others the rotated data.
            full = (full & ~full_enable_set_reset_) | (full_set_reset_ & full_enable_set_reset_);
            break;
        }
        case 1:  // the latches written back as they are
            // Leaves before the function and the Bit Mask, so neither affects this mode, nor does
            // the processor's byte.
            return latch_;
        case 2:  // bits 0-3 of the data are the colour of every pixel
            // 05h fills planes 0 and 2 with FFh and planes 1 and 3 with 00h; the rotate count
            // plays no part.
            full = expand_planes(value & 0x0F);
            break;
        case 3: {  // the rotated data ANDed with the Bit Mask selects the pixels; Set/Reset colours
                   // them
            full = full_set_reset_;
            // Only the local copy is narrowed; the Bit Mask register keeps its value for the next
            // write.
            bit_mask &= expand_byte(rotate_right(value, rotate_count_));
            break;
        }
    }
    switch (function_) {
        case 1:
            full &= latch_;
            break;
        case 2:
            full |= latch_;
            break;
        case 3:
            full ^= latch_;
            break;
        default:
            break;
    }
    // Masked-out bits come from the latches, not from the byte being written to. To keep
    // neighbouring pixels, the same address must be read first: with mask 80h only the leftmost
    // pixel changes.
    return (full & bit_mask) | (latch_ & ~bit_mask);
}

void Vga::write_memory(uint32_t linear, uint8_t value) {
    const uint32_t offset = (linear - kWindowLinear) & (kPlaneBytes - 1);
    const uint32_t result = data_path(value);
    for (int plane = 0; plane < 4; ++plane) {
        // A plane's lane in the mask is FFh or 00h; a plane that is off keeps its byte.
        if (full_map_mask_ & (0xFFu << (8 * plane))) {
            planes_[plane][offset] = static_cast<uint8_t>(result >> (8 * plane));
        }
    }
}

uint8_t Vga::pixel(int x, int y) const {
    const uint32_t offset = static_cast<uint32_t>(y * kBytesPerLine + x / 8);
    // The leftmost pixel is bit 7: x = 10 lies in byte 1, bit 5.
    const int bit = 7 - x % 8;
    uint8_t colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        colour |= static_cast<uint8_t>(((planes_[plane][offset] >> bit) & 1) << plane);
    }
    return colour;
}

// Writes the planes directly, past the Map Mask, Bit Mask and latches. Both edges are inclusive,
// the columns count bytes (eight pixels), and the caller keeps the rectangle inside the plane.
void Vga::fill_pixels(int top, int left_byte, int bottom, int right_byte, uint8_t colour) {
    for (int plane = 0; plane < 4; ++plane) {
        const uint8_t value = (colour >> plane) & 1 ? 0xFF : 0x00;
        for (int line = top; line <= bottom; ++line) {
            auto first = planes_[plane].begin() + line * kBytesPerLine;
            std::fill(first + left_byte, first + right_byte + 1, value);
        }
    }
}

void Vga::move_up(int top, int left_byte, int bottom, int right_byte, int lines) {
    for (int number = 0; number < 4; ++number) {
        Plane& plane = planes_[number];
        for (int line = top; line + lines <= bottom; ++line) {
            auto to = plane.begin() + line * kBytesPerLine;
            auto from = plane.begin() + (line + lines) * kBytesPerLine;
            std::copy(from + left_byte, from + right_byte + 1, to + left_byte);
        }
    }
}

}  // namespace pc::chips
