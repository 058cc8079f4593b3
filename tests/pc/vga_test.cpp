// The VGA through its ports and its window: tables of register and memory writes
// with the plane bytes they must leave, as the card does them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "headless_machine.h"
#include "pc/chips/vga.h"
#include "pc/core/bus.h"
#include "pc/core/machine.h"
#include "pc/video/video.h"

namespace {

using pc::chips::Vga;

// Each test plays a list of steps against the emulated card and then looks at what the planes
// hold. Small builder functions return step lists, join strings them together, and the fixture's
// run sends them over the bus in order, as port writes, window writes or checked window reads. The
// result is taken straight from the chip's plane memory, so the check does not pass through the
// read logic under test. The order of steps matters, because registers and latches carry over from
// one step to the next. The table tests therefore reset the registers and clear the planes before
// each case.
struct Step {
    enum Kind { out, poke, peek } kind;
    uint32_t address;  // port, or offset in the A000h window
    uint8_t value;     // peek: the byte the CPU must read
};

// The index goes out first, since a write to the data port lands in whichever register the index
// port last selected.
std::vector<Step> sequencer(uint8_t index, uint8_t value) {
    return {{Step::out, Vga::kSequencerIndex, index}, {Step::out, Vga::kSequencerData, value}};
}
std::vector<Step> graphics(uint8_t index, uint8_t value) {
    return {{Step::out, Vga::kGraphicsIndex, index}, {Step::out, Vga::kGraphicsData, value}};
}
std::vector<Step> poke(uint32_t offset, uint8_t value) {
    return {{Step::poke, offset, value}};
}
// The read is more than a check: it also loads the four latches, which many cases need before
// their next poke.
std::vector<Step> peek(uint32_t offset, uint8_t expected) {
    return {{Step::peek, offset, expected}};
}
// Plane n at offset gets bytes[n], one plane at a time through the Map Mask; the
// Map Mask is left at 0Fh.
std::vector<Step> preset(uint32_t offset, std::array<uint8_t, 4> bytes) {
    // The pokes store their bytes unchanged only while the graphics registers hold their reset
    // values, so the cases put preset ahead of any graphics() step. The sequencer index is left on
    // the Map Mask.
    std::vector<Step> steps;
    for (int plane = 0; plane < 4; ++plane) {
        // One bit per plane: plane 2 gives 1 << 2 = 04h, so the poke that follows reaches that
        // plane alone.
        for (auto& s : sequencer(Vga::kMapMask, static_cast<uint8_t>(1 << plane)))
            steps.push_back(s);
        steps.push_back({Step::poke, offset, bytes[plane]});
    }
    for (auto& s : sequencer(Vga::kMapMask, 0x0F)) steps.push_back(s);
    return steps;
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> steps;
    // Parts are appended in the order written, which is the order the card sees them.
    for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

struct Case {
    std::string name;
    std::vector<Step> steps;
    uint32_t offset;                // where the planes are looked at afterwards
    std::array<uint8_t, 4> planes;  // plane 0..3 at offset
};

class VgaTest : public kit::HeadlessMachine {
  protected:
    static void run(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            switch (step.kind) {
                case Step::out:
                    // The address field is 32 bits wide because it also holds window offsets; a
                    // port number fits in 16.
                    pc::bus::out(static_cast<uint16_t>(step.address), step.value);
                    break;
                case Step::poke:
                    pc::bus::write(Vga::kWindowLinear + step.address, step.value);
                    break;
                case Step::peek:
                    // EXPECT rather than ASSERT, so a wrong byte is reported and the remaining
                    // steps still run.
                    EXPECT_EQ(pc::bus::read(Vga::kWindowLinear + step.address), step.value)
                        << "read at offset " << step.address;
                    break;
            }
        }
    }
    static std::array<uint8_t, 4> planes_at(uint32_t offset) {
        // Reading the plane arrays directly leaves the latches alone and does not depend on the
        // read mode or the Read Map Select.
        auto& vga = pc::video::vga();
        return {vga.plane(0)[offset], vga.plane(1)[offset], vga.plane(2)[offset],
                vga.plane(3)[offset]};
    }
};

// The last case, traced: with bit mask 3Ch the first poke of 00h leaves C3h in every plane, and
// the ink poke turns planes 2 and 3 back to FFh. The second peek must come before the paper pass,
// to load the latches with C3h, C3h, FFh, FFh. Under mask C3h, the poke of 00h then leaves 00h,
// 00h, 3Ch, 3Ch, and the poke to plane 0 makes it C3h.
TEST_F(VgaTest, WritesGoThroughMapMaskBitMaskLatchesAndFunction) {
    // Where the bit mask is 1 the data is stored, elsewhere the latch: data FFh, mask 0Fh and
    // latch 11h give 0Fh | 10h = 1Fh. In Data Rotate the low bits are the rotate count, and 08h,
    // 10h and 18h choose AND, OR and XOR. In write mode 2 data 09h is 1001b, so planes 0 and 3 are
    // set, cut to F0h by the mask. Write mode 3 uses Set/Reset without its enable register: colour
    // 06h puts the data 0Fh in planes 1 and 2.
    const std::vector<Case> cases = {
        {"replace, all planes", poke(10, 0xA5), 10, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"map mask 05h: planes 0 and 2 only",
         join({preset(10, {0x11, 0x22, 0x33, 0x44}), sequencer(Vga::kMapMask, 0x05),
               poke(10, 0xFF)}),
         10,
         {0xFF, 0x22, 0xFF, 0x44}},
        {"map mask 00h: nothing written",
         join({preset(10, {0x11, 0x22, 0x33, 0x44}), sequencer(Vga::kMapMask, 0x00),
               poke(10, 0xFF)}),
         10,
         {0x11, 0x22, 0x33, 0x44}},
        {"bit mask: the latch where it is 0",
         join({preset(10, {0x11, 0x22, 0x33, 0x44}), peek(10, 0x11), graphics(Vga::kBitMask, 0x0F),
               poke(10, 0xFF)}),
         10,
         {0x1F, 0x2F, 0x3F, 0x4F}},
        {"bit mask 00h: the latches written back",
         join({preset(10, {0x11, 0x22, 0x33, 0x44}), peek(10, 0x11), graphics(Vga::kBitMask, 0x00),
               poke(10, 0x00)}),
         10,
         {0x11, 0x22, 0x33, 0x44}},
        {"latches come from the last read, wherever it was",
         join({preset(20, {0xF0, 0xF0, 0xF0, 0xF0}), peek(20, 0xF0), graphics(Vga::kBitMask, 0x0F),
               poke(10, 0x05)}),
         10,
         {0xF5, 0xF5, 0xF5, 0xF5}},
        {"writes do not load the latches",
         join({peek(30, 0x00), preset(10, {0xFF, 0xFF, 0xFF, 0xFF}), graphics(Vga::kBitMask, 0x0F),
               poke(10, 0x00)}),
         10,
         {0x00, 0x00, 0x00, 0x00}},
        {"rotate right by 1",
         join({graphics(Vga::kDataRotate, 0x01), poke(10, 0x03)}),
         10,
         {0x81, 0x81, 0x81, 0x81}},
        {"AND with the latch",
         join({preset(10, {0xF0, 0x0F, 0xFF, 0x00}), peek(10, 0xF0),
               graphics(Vga::kDataRotate, 0x08), poke(10, 0x3C)}),
         10,
         {0x30, 0x0C, 0x3C, 0x00}},
        {"OR with the latch",
         join({preset(10, {0xF0, 0x0F, 0xFF, 0x00}), peek(10, 0xF0),
               graphics(Vga::kDataRotate, 0x10), poke(10, 0x3C)}),
         10,
         {0xFC, 0x3F, 0xFF, 0x3C}},
        {"XOR with the latch",
         join({preset(10, {0xF0, 0x0F, 0xFF, 0x00}), peek(10, 0xF0),
               graphics(Vga::kDataRotate, 0x18), poke(10, 0x3C)}),
         10,
         {0xCC, 0x33, 0xC3, 0x3C}},
        {"set/reset on planes 0 and 1 takes the place of the data there",
         join({graphics(Vga::kSetReset, 0x01), graphics(Vga::kEnableSetReset, 0x03),
               poke(10, 0x5A)}),
         10,
         {0xFF, 0x00, 0x5A, 0x5A}},
        {"set/reset without enable does nothing",
         join({graphics(Vga::kSetReset, 0x0F), poke(10, 0x5A)}),
         10,
         {0x5A, 0x5A, 0x5A, 0x5A}},
        {"write mode 1 copies the latches",
         join({preset(20, {0x12, 0x34, 0x56, 0x78}), graphics(Vga::kMode, 0x01), peek(20, 0x12),
               poke(10, 0x00)}),
         10,
         {0x12, 0x34, 0x56, 0x78}},
        {"write mode 2: the data's low nibble is the colour, under the bit mask",
         join({graphics(Vga::kMode, 0x02), peek(10, 0x00), graphics(Vga::kBitMask, 0xF0),
               poke(10, 0x09)}),
         10,
         {0xF0, 0x00, 0x00, 0xF0}},
        {"write mode 3: the data selects the pixels, set/reset colours them",
         join({graphics(Vga::kMode, 0x03), graphics(Vga::kSetReset, 0x06), peek(10, 0x00),
               poke(10, 0x0F)}),
         10,
         {0x00, 0x0F, 0x0F, 0x00}},
        // The library's way of drawing one pixel line: ink 0Ch on paper 01h.
        {"ink pass then paper pass repaint the byte whole",
         join({preset(10, {0xFF, 0xFF, 0xFF, 0xFF}), graphics(Vga::kBitMask, 0x3C),
               sequencer(Vga::kMapMask, 0x0F), peek(10, 0xFF), poke(10, 0x00),
               sequencer(Vga::kMapMask, 0x0C), poke(10, 0xFF), graphics(Vga::kBitMask, 0xC3),
               sequencer(Vga::kMapMask, 0x0F), peek(10, 0xC3), poke(10, 0x00),
               sequencer(Vga::kMapMask, 0x01), poke(10, 0xFF)}),
         10,
         {0xC3, 0x00, 0x3C, 0x3C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a case would inherit the write mode, masks or plane bytes of the one before
        // it.
        pc::video::vga().reset_registers();
        pc::video::vga().clear_planes();
        run(c.steps);
        EXPECT_EQ(planes_at(c.offset), c.planes);
    }
}

// Mode value 08h turns on colour compare, where a read returns a 1 for each matching pixel. Colour
// 5 sits at bit 2, giving 04h. With Color Don't Care at 07h plane 3 is left out of the comparison,
// so colour D at bit 1 matches too and the byte is 06h.
TEST_F(VgaTest, ReadsReturnThePlaneChosenOrTheColourCompare) {
    const std::vector<Case> cases = {
        {"read mode 0, plane 0 after the mode set",
         join({preset(5, {1, 2, 3, 4}), peek(5, 1)}),
         5,
         {1, 2, 3, 4}},
        {"read mode 0, read map select 2",
         join({preset(5, {1, 2, 3, 4}), graphics(Vga::kReadMapSelect, 0x02), peek(5, 3)}),
         5,
         {1, 2, 3, 4}},
        // pixels (bit 7 first): colours 0,1,2,3,4,5,D,F
        {"read mode 1: the pixels of colour 5",
         join({preset(5, {0x57, 0x31, 0x0F, 0x03}), graphics(Vga::kColorCompare, 0x05),
               graphics(Vga::kMode, 0x08), peek(5, 0x04)}),
         5,
         {0x57, 0x31, 0x0F, 0x03}},
        {"read mode 1 with plane 3 not cared for: 5 and D alike",
         join({preset(5, {0x57, 0x31, 0x0F, 0x03}), graphics(Vga::kColorCompare, 0x05),
               graphics(Vga::kColorDontCare, 0x07), graphics(Vga::kMode, 0x08), peek(5, 0x06)}),
         5,
         {0x57, 0x31, 0x0F, 0x03}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pc::video::vga().reset_registers();
        pc::video::vga().clear_planes();
        run(c.steps);
        // The planes must still hold the preset bytes, as a read changes the latches but not the
        // memory.
        EXPECT_EQ(planes_at(c.offset), c.planes);
    }
}

TEST_F(VgaTest, RegistersReadBackThroughTheirPortsAndTheWindowIsAllFourPlanes) {
    run(join({sequencer(Vga::kMapMask, 0x07), graphics(Vga::kBitMask, 0x81)}));
    // Both index ports still hold the last index written, so the data ports read back the same two
    // registers.
    EXPECT_EQ(pc::bus::in(Vga::kSequencerIndex), Vga::kMapMask);
    EXPECT_EQ(pc::bus::in(Vga::kSequencerData), 0x07);
    EXPECT_EQ(pc::bus::in(Vga::kGraphicsIndex), Vga::kBitMask);
    EXPECT_EQ(pc::bus::in(Vga::kGraphicsData), 0x81);

    // The whole 64 KiB window answers, beyond the 38400 bytes shown.
    pc::video::vga().reset_registers();
    // The registers had to be reset first: map mask 07h would keep plane 3 out of this write, and
    // bit mask 81h would let only bits 7 and 0 through.
    run(poke(0xFFFF, 0x42));
    EXPECT_EQ(planes_at(0xFFFF), (std::array<uint8_t, 4>{0x42, 0x42, 0x42, 0x42}));
    EXPECT_EQ(pc::bus::read(Vga::kWindowLinear + 0xFFFF), 0x42);
}

TEST_F(VgaTest, PixelIsTheNumberOfItsPlaneBits) {
    auto& vga = pc::video::vga();
    vga.clear_planes();
    // Offset 80 * 479 + 79 = 38399 is the last byte shown, and its bit 0 is x = 79 * 8 + 7 = 639.
    // Planes 0, 2 and 3 are set there: 1 + 4 + 8 = 13.
    run(preset(80 * 479 + 79, {0x01, 0x00, 0x01, 0x01}));  // last pixel of the screen: colour 13
    run(preset(0, {0x80, 0x80, 0x00, 0x00}));              // first pixel: colour 3
    EXPECT_EQ(vga.pixel(639, 479), 13);
    // The neighbours must stay 0, which catches a reversed bit order within the byte.
    EXPECT_EQ(vga.pixel(638, 479), 0);
    EXPECT_EQ(vga.pixel(0, 0), 3);
    EXPECT_EQ(vga.pixel(1, 0), 0);
}

}  // namespace
