// The video BIOS of interrupt 10h: mode set and query, cursor shape, blanking and
// scrolling on both displays, the state query, the font's address.
#include <gtest/gtest.h>
#include <pc/bios.h>
#include <pc/dos.h>

#include <cstring>

#include "headless_machine.h"
#include "pc/chips/vga.h"
#include "pc/core/machine.h"
#include "pc/video/text_screen.h"
#include "pc/video/video.h"

namespace {

using pc::chips::Vga;
using pc::video::text_screen;
using pc::video::vga;

// Every test gets a freshly powered machine with a VGA, calls the video BIOS through int86 or
// int86x as a DOS program would, and looks at the result in the returned registers, the text
// screen or the chip itself. The helpers build the register sets for a mode set and for a scroll
// or blank. scribble upsets the card through its ports, so that a later mode set has something to
// put right. Power-on and power-off come in pairs, and a test that wants another machine must
// switch the first one off itself.
class VideoBiosTest : public ::testing::Test {
  protected:
    void SetUp() override { power_on(true); }
    void TearDown() override { pc::power_off(); }

    static void power_on(bool with_vga) {
        pc::Config config = kit::headless_pc();
        config.vga = with_vga;
        pc::power_on(config);
    }
    // The registers come in by value, so a caller can change one field of its set and call again.
    static REGS call(REGS in) {
        REGS out{};
        int86(0x10, &in, &out);
        return out;
    }
    static void set_mode(uint8_t mode) {
        REGS r{};
        r.h.ah = 0x00;
        r.h.al = mode;
        call(r);
    }
    static REGS blank(uint8_t lines, uint8_t colour, uint8_t top, uint8_t left, uint8_t bottom,
                      uint8_t right) {
        // Service 06h scrolls a rectangle up. Zero lines blanks all of it, and the corners are
        // character cells that belong to the rectangle. Rows come before columns here, unlike
        // pc::video::blank, which takes the column first.
        REGS r{};
        r.h.ah = 0x06;
        r.h.al = lines;
        r.h.bh = colour;
        r.h.ch = top;
        r.h.cl = left;
        r.h.dh = bottom;
        r.h.dl = right;
        return call(r);
    }
    // Fills the whole graphics screen with one colour through the ports, as a
    // program would, leaving the registers in a state no mode set leaves.
    static void scribble(uint8_t colour) {
        // The Map Mask takes the colour, so the FFh bytes go only to the planes whose bit is set
        // in it. FFh rotated by 3 is still FFh.
        outportb(Vga::kSequencerIndex, Vga::kMapMask);
        outportb(Vga::kSequencerData, colour);
        outportb(Vga::kGraphicsIndex, Vga::kDataRotate);
        outportb(Vga::kGraphicsData, 0x1B);  // XOR, rotate 3
        for (unsigned offset = 0; offset < 0x10000; ++offset) pokeb(0xA000, offset, 0xFF);
        // These registers are changed after the fill because they would spoil it: bit mask 0Fh
        // would protect half of each byte, and write mode 2 would take the data as a colour.
        outportb(Vga::kGraphicsIndex, Vga::kBitMask);
        outportb(Vga::kGraphicsData, 0x0F);
        outportb(Vga::kGraphicsIndex, Vga::kMode);
        outportb(Vga::kGraphicsData, 0x02);
        outportb(Vga::kGraphicsIndex, Vga::kEnableSetReset);
        outportb(Vga::kGraphicsData, 0x05);
    }
};

TEST_F(VideoBiosTest, ModeTwelveClearsThePlanesAndLeavesTheRegistersAsTheBiosSetsThem) {
    set_mode(0x12);
    scribble(0x0F);
    set_mode(0x12);

    for (int plane = 0; plane < 4; ++plane) {
        for (uint32_t offset = 0; offset < Vga::kPlaneBytes; ++offset) {
            // ASSERT stops at the first wrong byte instead of printing a failure for each one in
            // the planes.
            ASSERT_EQ(vga().plane(plane)[offset], 0) << "plane " << plane << " at " << offset;
        }
    }
    EXPECT_EQ(vga().sequencer(Vga::kMapMask), 0x0F);
    EXPECT_EQ(vga().graphics(Vga::kSetReset), 0x00);
    EXPECT_EQ(vga().graphics(Vga::kEnableSetReset), 0x00);
    EXPECT_EQ(vga().graphics(Vga::kDataRotate), 0x00);
    EXPECT_EQ(vga().graphics(Vga::kMode), 0x00);
    EXPECT_EQ(vga().graphics(Vga::kBitMask), 0xFF);
    // and the write path really is the plain one again
    pokeb(0xA000, 100, 0x5A);
    // Under the write mode 2 that scribble left, 5Ah would count as colour Ah and the planes would
    // differ.
    for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(vga().plane(plane)[100], 0x5A);

    EXPECT_EQ(text_screen().mode, 0x12);
    REGS r{};
    r.h.ah = 0x0F;
    // Service 0Fh answers with the mode in AL, the number of columns in AH and the page in BH.
    const REGS got = call(r);
    EXPECT_EQ(got.h.al, 0x12);
    EXPECT_EQ(got.h.ah, 80);
    EXPECT_EQ(got.h.bh, 0);
}

TEST_F(VideoBiosTest, ModeThreeClearsTheTextScreenAndOtherModesChangeNothing) {
    pc::video::blank(0, 0, 79, 24, 0x4E);
    text_screen().at(5, 5).character = 'X';
    pc::video::set_cursor(10, 10);
    set_mode(0x03);
    EXPECT_EQ(text_screen().mode, 3);
    EXPECT_EQ(text_screen().at(5, 5), (pc::video::Cell{' ', 0x07}));
    EXPECT_EQ(text_screen().at(79, 24), (pc::video::Cell{' ', 0x07}));
    EXPECT_EQ(text_screen().cursor_column, 0);
    EXPECT_EQ(text_screen().cursor_row, 0);

    text_screen().at(5, 5).character = 'X';
    // Had either call been taken as a mode 3 set, the X would now be a space, as in the first half
    // of the test.
    set_mode(0x13);  // not on this adapter
    set_mode(0x83);
    EXPECT_EQ(text_screen().mode, 3);
    EXPECT_EQ(text_screen().at(5, 5).character, 'X');
}

TEST_F(VideoBiosTest, CursorShapeIsKeptAsGiven) {
    REGS r{};
    r.h.ah = 0x01;
    r.h.ch = 0x01;
    r.h.cl = 0x0A;
    call(r);
    EXPECT_EQ(text_screen().cursor_start, 0x01);
    EXPECT_EQ(text_screen().cursor_end, 0x0A);
    EXPECT_TRUE(text_screen().cursor_visible());
    // Bit 5 of the start line hides the cursor.
    r.h.ch = 0x20;
    call(r);
    EXPECT_FALSE(text_screen().cursor_visible());
}

TEST_F(VideoBiosTest, TextBlankingUsesTheAttributeOverTheRectangleOnly) {
    set_mode(0x03);
    blank(0, 0x20, 5, 1, 10, 31);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const bool inside = row >= 5 && row <= 10 && column >= 1 && column <= 31;
            ASSERT_EQ(text_screen().at(column, row).attribute, inside ? 0x20 : 0x07)
                << column << "," << row;
        }
    }
}

// Every pixel's colour: 'inside' for the pixels of the cells top..bottom x left..right.
void expect_cells(uint8_t inside, uint8_t outside, int top, int left, int bottom, int right) {
    // A cell is 8 x 16 pixels, so rows 6 to 8 and columns 2 to 9 cover y 96 to 143 and x 16 to 79.
    // A failed ASSERT leaves this helper only, and the calling test goes on.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool in = y / 16 >= top && y / 16 <= bottom && x / 8 >= left && x / 8 <= right;
            ASSERT_EQ(vga().pixel(x, y), in ? inside : outside) << x << "," << y;
        }
    }
}

TEST_F(VideoBiosTest, GraphicsBlankingPaintsTheCellsInTheColourAndKeepsTheRegisters) {
    set_mode(0x12);
    // A program's own bit mask must neither show in the painting nor be lost. If 3Ch stayed in
    // force during the blank, only the middle four pixels of each cell row would change.
    outportb(Vga::kGraphicsIndex, Vga::kBitMask);
    outportb(Vga::kGraphicsData, 0x3C);
    blank(0, 0x0C, 6, 2, 8, 9);
    expect_cells(0x0C, 0, 6, 2, 8, 9);
    EXPECT_EQ(vga().graphics(Vga::kBitMask), 0x3C);

    // The whole-screen blank of the library: all 30 cell rows.
    blank(0, 0x01, 0, 0, 29, 79);
    expect_cells(0x01, 0, 0, 0, 29, 79);
}

TEST_F(VideoBiosTest, GraphicsBlankingCutsAtTheScreensEdgeAndIgnoresInsideOutRectangles) {
    set_mode(0x12);
    // Row and column 200 are cut to 29 and 79, the last cells of a 640 x 480 screen.
    blank(0, 0x02, 28, 78, 200, 200);
    expect_cells(0x02, 0, 28, 78, 29, 79);
    // First the bottom lies above the top, then the right lies left of the left edge. Neither may
    // paint, so the picture stays as it was.
    blank(0, 0x04, 10, 10, 9, 20);
    blank(0, 0x04, 10, 10, 12, 9);
    expect_cells(0x02, 0, 28, 78, 29, 79);
}

TEST_F(VideoBiosTest, GraphicsScrollMovesCellRowsUpAndBlanksBelow) {
    set_mode(0x12);
    blank(0, 0x0E, 4, 0, 4, 79);  // cell row 4 yellow
    blank(1, 0x01, 3, 0, 5, 79);  // rows 3-5 up one: row 4 to row 3, row 5 blue
    for (int y = 0; y < 480; ++y) {
        const int row = y / 16;
        // Row 4 ends black because it receives the old row 5, which was never painted.
        const uint8_t want = row == 3 ? 0x0E : row == 5 ? 0x01 : 0;
        ASSERT_EQ(vga().pixel(320, y), want) << y;
    }
}

TEST_F(VideoBiosTest, StateQueryAnswersOnlyOnAVga) {
    REGS r{};
    r.h.ah = 0x1B;
    r.h.al = 0x00;
    r.x.bx = 0;
    EXPECT_EQ(call(r).h.al, 0x1B);

    // The first machine goes off before the second comes on; TearDown then switches off the
    // second.
    pc::power_off();
    power_on(false);
    // Without a VGA the service is not answered: AL keeps the 00h passed in, where the VGA put
    // 1Bh.
    EXPECT_EQ(call(r).h.al, 0x00);
    EXPECT_EQ(call(r).h.ah, 0x1B);
}

TEST_F(VideoBiosTest, FontAddressPointsAtTheRomFontThatPeekbReads) {
    REGS in{};
    REGS out{};
    SREGS s{};
    in.x.ax = 0x1130;
    in.h.bh = 0x06;
    // int86x is needed because the font's segment comes back in ES, which REGS does not carry.
    int86x(0x10, &in, &out, &s);
    EXPECT_EQ(s.es, 0xC000);
    EXPECT_EQ(out.x.cx, 16);
    const uint32_t table = MK_FP(s.es, out.x.bp);
    const auto& font = pc::video::font();
    for (unsigned i = 0; i < font.size(); ++i) {
        ASSERT_EQ(peekb(FP_SEG(table), FP_OFF(table) + i), font[i]) << i;
    }
    // The ROM also carries an option ROM's signature, and cannot be written.
    EXPECT_EQ(peekb(0xC000, 0), 0x55);
    EXPECT_EQ(peekb(0xC000, 1), 0xAA);
    pokeb(FP_SEG(table), FP_OFF(table) + 'A' * 16 + 5, 0x00);
    EXPECT_EQ(peekb(FP_SEG(table), FP_OFF(table) + 'A' * 16 + 5), font['A' * 16 + 5]);

    // Any other font is not on this adapter.
    in.h.bh = 0x02;
    // ES still holds C000h from the first call, so it is zeroed to show that this one does not set
    // it.
    s = SREGS{};
    REGS other{};
    int86x(0x10, &in, &other, &s);
    EXPECT_EQ(s.es, 0);
    EXPECT_EQ(other.x.bx, in.x.bx);
}

TEST_F(VideoBiosTest, OtherInterruptsAndServicesLeaveTheRegistersAlone) {
    REGS in{};
    in.x.ax = 0x1234;
    in.x.bx = 0x5678;
    in.x.cx = 0x9ABC;
    in.x.dx = 0xDEF0;
    in.x.bp = 0x1111;
    for (int intno : {0x13, 0x16, 0x21}) {
        REGS out{};
        const int ax = int86(intno, &in, &out);
        EXPECT_EQ(ax, 0x1234);
        // out started as zeros, so equal bytes mean the input registers were copied through
        // unchanged.
        EXPECT_EQ(0, memcmp(&in, &out, sizeof in)) << intno;
    }
    in.h.ah = 0x4F;  // no such video service
    REGS out{};
    int86(0x10, &in, &out);
    EXPECT_EQ(0, memcmp(&in, &out, sizeof in));
}

}  // namespace
