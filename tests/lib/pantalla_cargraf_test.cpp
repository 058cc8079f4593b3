// Text drawn pixel-wise on the graphics display: glyph, ink and paper, underline,
// the upper codes, the position after drawing, and what the adapter sees.
#include <pc/dos.h>

#include <string>
#include <vector>

#include "pantalla_fixture.h"
#include "pc/chips/vga.h"
#include "pc/core/bus.h"

namespace {

using pc::chips::Vga;

// Draws characters with Pan_CarGraf and Pan_TexGraf and compares the resulting pixels with cells
// computed from the font by drawn() and solid(). Position, ink, paper and underline are not
// arguments: they travel through the shared Pan_ variables, which a test sets before drawing and
// reads back afterwards. The set-up switches to graphics and paints the screen in colour 5, so
// pixels that a drawing missed, or touched by mistake, show up. One test records the port writes
// as well, and the last one produces a picture.
class CarGraf : public PantallaTest {
  protected:
    void SetUp() override {
        PantallaTest::SetUp();
        // Must follow the base set-up, which zeroes the Pan_ variables: this call leaves ink 7 and
        // paper 0, on which the tests that set no colours rely.
        Pan_Define(2);
        paint_screen(0x05);  // earlier drawing, which a character must cover whole
    }
    // Sets the position with no range check, which lets a test ask for column 80. Both values
    // count character cells from 0.
    static void at(int row, int column) {
        Pan_Fil_ = static_cast<contador>(row);
        Pan_Col_ = static_cast<contador>(column);
    }
};

TEST_F(CarGraf, PaintsTheGlyphInInkOnPaperAndTouchesNoOtherCell) {
    Pan_Tin_ = 14;
    Pan_Pap_ = 1;
    at(6, 10);
    Pan_CarGraf('A');
    EXPECT_EQ(cell(6, 10), drawn('A', 14, 1));
    EXPECT_NE(drawn('A', 14, 1), solid(1));  // the glyph has ink at all
    // The left, right, upper and lower neighbours must still hold the 5 of the set-up.
    for (auto [row, column] : {std::pair{6, 9}, {6, 11}, {5, 10}, {7, 10}}) {
        EXPECT_EQ(cell(row, column), solid(0x05)) << row << "," << column;
    }
    // Drawing moves the position one column on, 10 to 11, and leaves the row alone.
    EXPECT_EQ(Pan_Fil_, 6);
    EXPECT_EQ(Pan_Col_, 11);
}

TEST_F(CarGraf, UnderlineIsSolidInkOnLineFourteenEvenForASpace) {
    Pan_Tin_ = 15;
    Pan_Pap_ = 4;
    // These values have no bit in common, so the underline cannot hang on one particular bit.
    for (octeto resal : {1, 2, 0x80}) {
        Pan_Resal_ = resal;
        at(10, 0);
        Pan_TexGraf(reinterpret_cast<const caracter*>("g "));
        EXPECT_EQ(cell(10, 0), drawn('g', 15, 4, true)) << int{resal};
        EXPECT_EQ(cell(10, 1), drawn(' ', 15, 4, true)) << int{resal};
        // Written out as literals so that the underline's place is checked without help from
        // drawn(). Lines count from 0, so index 14 is the last but one of 16.
        EXPECT_EQ(cell(10, 1)[14], (std::array<uint8_t, 8>{15, 15, 15, 15, 15, 15, 15, 15}));
        EXPECT_EQ(cell(10, 1)[13], (std::array<uint8_t, 8>{4, 4, 4, 4, 4, 4, 4, 4}));
    }
    Pan_Resal_ = 0;
    at(10, 1);
    Pan_CarGraf(' ');
    EXPECT_EQ(cell(10, 1), solid(4));
}

TEST_F(CarGraf, InkEqualToPaperIsOneSolidBlock) {
    Pan_Tin_ = 2;
    Pan_Pap_ = 2;
    at(12, 40);
    Pan_CarGraf(0x02);
    // Set and clear glyph bits both give colour 2, so the shape vanishes, but no pixel of the
    // earlier 5 may remain.
    EXPECT_EQ(cell(12, 40), solid(2));
}

TEST_F(CarGraf, UpperCodesAndControlCodesDrawTheirOwnGlyphs) {
    Pan_Tin_ = 7;
    Pan_Pap_ = 0;
    // n-tilde, o-acute, a box corner, the full block, FFh; then CR, LF, the arrows
    const caracter text[] = {0xA4, 0xA2, 0xC9, 0xDB, 0xFF, 0x0D, 0x0A, 0x18, 0x19, 0};
    // Nine characters from column 70 fill columns 70 to 78, so the right edge plays no part here.
    at(20, 70);
    Pan_TexGraf(text);
    for (int i = 0; text[i]; ++i) EXPECT_EQ(cell(20, 70 + i), drawn(text[i], 7, 0)) << i;
    // Index 3 is DBh, all ink, and index 4 is FFh, all paper. These two checks do not depend on
    // the font table.
    EXPECT_EQ(cell(20, 73), solid(7));
    EXPECT_EQ(cell(20, 74), solid(0));
    // 70 + 9 = 79. CR and LF count as ordinary characters and move neither to column 0 nor to
    // another row.
    EXPECT_EQ(Pan_Col_, 79);
    EXPECT_EQ(Pan_Fil_, 20);
}

TEST_F(CarGraf, ATwoCharacterStringAtThreeZeroLeavesColumnTwoRowThree) {
    at(3, 0);
    Pan_TexGraf(reinterpret_cast<const caracter*>("Ok"));
    EXPECT_EQ(Pan_Col_, 2);
    EXPECT_EQ(Pan_Fil_, 3);
    EXPECT_EQ(cell(3, 0), drawn('O', 7, 0));
    EXPECT_EQ(cell(3, 1), drawn('k', 7, 0));
}

TEST_F(CarGraf, ColumnEightyLandsAtColumnZeroOnePixelLineLower) {
    Pan_Tin_ = 15;
    Pan_Pap_ = 1;
    at(5, 80);
    Pan_CarGraf(0xDB);  // the full block: its 16 lines show where it went
    // The position is not wrapped: the column simply counts on to 81 and the row stays 5.
    EXPECT_EQ(Pan_Col_, 81);
    EXPECT_EQ(Pan_Fil_, 5);
    auto& vga = pc::video::vga();
    for (int y = 5 * 16 - 1; y <= 6 * 16 + 1; ++y) {
        const bool painted = y >= 5 * 16 + 1 && y <= 6 * 16;
        for (int x = 0; x < 8; ++x) ASSERT_EQ(vga.pixel(x, y), painted ? 15 : 5) << x << "," << y;
        ASSERT_EQ(vga.pixel(8, y), 5) << y;
    }
    EXPECT_EQ(cell(6, 0)[0][0], 15);  // the last line is on the next cell row's first
}

TEST_F(CarGraf, TheLastCellRowIsReachedWithoutTheOffsetGoingWrong) {
    // The bottom right cell ends at byte 479 * 80 + 79 = 38399 of a plane. That is above 32767, so
    // a signed 16-bit offset would turn negative on the way there.
    at(29, 79);
    Pan_CarGraf(0xDB);
    EXPECT_EQ(cell(29, 79), solid(7));
}

// Per pixel line: bit mask, map mask 0Fh, map mask ink; bit mask, map mask 0Fh,
// map mask paper. Then the adapter put back.
TEST_F(CarGraf, AdapterSeesSixRegisterWritesAPixelLineAndIsPutBack) {
    std::vector<pc::bus::PortAccess> trace;
    // Installed after the set-up, so the mode setting's own port writes stay out of the list.
    pc::bus::set_trace([&](const pc::bus::PortAccess& access) { trace.push_back(access); });
    Pan_Tin_ = 0x0E;
    Pan_Pap_ = 0x01;
    at(7, 3);
    Pan_CarGraf('H');
    // Removed before the local vector that the callback writes to goes out of scope.
    pc::bus::set_trace(nullptr);

    std::vector<std::pair<uint16_t, uint8_t>> expected;
    // Each register write is an index write and a data write, so a line gives 12 port writes: 16 *
    // 12 = 192, and 6 more at the end make 198.
    for (int i = 0; i < 16; ++i) {
        // A glyph takes 16 bytes, one per line, so 'H' (72) starts at byte 1152.
        const uint8_t base = pc::video::font()['H' * 16 + i];
        // All four planes are opened before the narrower colour mask so that planes the colour
        // lacks can be cleared. Ink 0Eh has no plane 0, for example, but the earlier colour 5
        // does.
        for (auto [port, value] :
             std::vector<std::pair<uint16_t, uint8_t>>{{0x3CE, 0x08},
                                                       {0x3CF, base},
                                                       {0x3C4, 0x02},
                                                       {0x3C5, 0x0F},
                                                       {0x3C4, 0x02},
                                                       {0x3C5, 0x0E},
                                                       {0x3CE, 0x08},
                                                       {0x3CF, static_cast<uint8_t>(~base)},
                                                       {0x3C4, 0x02},
                                                       {0x3C5, 0x0F},
                                                       {0x3C4, 0x02},
                                                       {0x3C5, 0x01}}) {
            expected.emplace_back(port, value);
        }
    }
    // The closing writes open all planes, set data rotate to 0, which is plain replacement, and
    // let all eight bits of a byte through again.
    for (auto [port, value] : std::vector<std::pair<uint16_t, uint8_t>>{{0x3C4, 0x02},
                                                                        {0x3C5, 0x0F},
                                                                        {0x3CE, 0x03},
                                                                        {0x3CF, 0x00},
                                                                        {0x3CE, 0x08},
                                                                        {0x3CF, 0xFF}}) {
        expected.emplace_back(port, value);
    }
    std::vector<std::pair<uint16_t, uint8_t>> seen;
    for (const auto& access : trace) {
        EXPECT_TRUE(access.write);
        seen.emplace_back(access.port, access.value);
    }
    EXPECT_EQ(seen, expected);
    auto& vga = pc::video::vga();
    EXPECT_EQ(vga.sequencer(Vga::kMapMask), 0x0F);
    EXPECT_EQ(vga.graphics(Vga::kDataRotate), 0x00);
    EXPECT_EQ(vga.graphics(Vga::kBitMask), 0xFF);
    EXPECT_EQ(cell(7, 3), drawn('H', 0x0E, 0x01));
}

// A graphics screen with text, written as a PNG for a person to look at.
TEST_F(CarGraf, AScreenOfTextForAPersonToLookAt) {
    // Fills all 30 rows and 80 columns with colour 1, the paper of most lines below, so their
    // cells blend into the background.
    Pan_Bloque(1, 0, 0, 29, 79);
    const struct {
        int row, column, ink, paper, underline;
        const char* text;
    } lines[] = {
        {3, 0, 15, 1, 0, "PC Terminal ORBITA eFORTH 0.01"},
        {5, 2, 14, 1, 0,
         "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
         "\xBB"},
        {6, 2, 14, 1, 0, "\xBA Ejecuta en R>AM    \xBA"},
        {7, 2, 14, 1, 0, "\xBA Opci\xA2n: a\xA4o, \xA8s\xA1?  \xBA"},
        {8, 2, 14, 1, 0,
         "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
         "\xBC"},
        {10, 2, 0, 7, 1, " Resaltado subrayado "},
        {12, 2, 10, 1, 0, "Flechas \x18 \x19  bloque \xDB\xB2\xB1\xB0"},
        {25, 0, 12, 0, 0,
         " Pulse ESC para salir                                                           "},
    };
    for (const auto& line : lines) {
        // Everything is set again for each line, since the text call takes only the string and the
        // variables keep the last line's values.
        at(line.row, line.column);
        Pan_Tin_ = static_cast<contador>(line.ink);
        Pan_Pap_ = static_cast<contador>(line.paper);
        Pan_Resal_ = static_cast<octeto>(line.underline);
        Pan_TexGraf(reinterpret_cast<const caracter*>(line.text));
    }
    const std::string path = std::string(ORBITA_BINARY_DIR) + "/pantalla_grafica.png";
    ASSERT_TRUE(pc::video::write_png(path));
    // Only the first character is compared; the layout as a whole is left to the eye.
    EXPECT_EQ(cell(3, 0), drawn('P', 15, 1));
}

}  // namespace
