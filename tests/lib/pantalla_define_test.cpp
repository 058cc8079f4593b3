// Display set-up, cursor, highlight and blanking on both displays.
#include <pc/bios.h>
#include <pc/conio.h>
#include <pc/dos.h>

#include "pantalla_fixture.h"
#include "pc/console/console.h"
#include "pc/video/text_screen.h"

namespace {

using pc::video::text_screen;
using Define = PantallaTest;

// Switches the display with Pan_Define and checks what the adapter shows and what the Pan_
// variables hold, then tries cursor, highlight and blanking, which act differently in text and
// graphics. Pan_Mod_ tells the two apart: 0 is text, 1 or 2 graphics. The helpers plant marker
// values before a switch and look for them afterwards, which shows whether the text branch wrote
// to variables that belong to graphics. Markers must be planted after power-on, because that
// zeroes the variables.
void set_graphics_variables() {
    Pan_Fil_ = 11;
    Pan_Col_ = 12;
    Pan_Tin_ = 13;
    Pan_Pap_ = 14;
    Pan_Resal_ = 1;
}

// The numbers must match those planted by set_graphics_variables. Pan_TabCar_ is not planted, so
// its 0 comes from power-on and shows that no font address was stored.
void expect_graphics_variables_untouched() {
    EXPECT_EQ(Pan_Fil_, 11);
    EXPECT_EQ(Pan_Col_, 12);
    EXPECT_EQ(Pan_Tin_, 13);
    EXPECT_EQ(Pan_Pap_, 14);
    EXPECT_EQ(Pan_Resal_, 1);
    EXPECT_EQ(Pan_TabCar_, 0u);
}

void expect_text_display() {
    EXPECT_EQ(Pan_Mod_, 0);
    EXPECT_EQ(text_screen().mode, 3);
    EXPECT_EQ(text_screen().cursor_start, 0x01);
    EXPECT_EQ(text_screen().cursor_end, 0x0A);
}

TEST_F(Define, TextSetsModeThreeAndTheCursorAndLeavesTheGraphicsVariables) {
    // Puts a letter in the top left cell, without which the blank checked at the end would prove
    // nothing.
    cputs("antes");
    set_graphics_variables();
    Pan_Define(0);
    expect_text_display();
    expect_graphics_variables_untouched();
    EXPECT_EQ(text_screen().at(0, 0).character, ' ');  // the mode set blanked the screen
}

TEST_F(Define, GraphicsAskedForWithoutAVgaIsText) {
    pc::power_off();
    power_on(false);
    set_graphics_variables();
    // Asking with 1 depends on the adapter: without a VGA the outcome equals that of 0.
    Pan_Define(1);
    expect_text_display();
    expect_graphics_variables_untouched();
}

TEST_F(Define, GraphicsOnAVgaSetsModeTwelveTheVariablesAndTheFont) {
    set_graphics_variables();
    Pan_Define(1);
    EXPECT_EQ(Pan_Mod_, 1);
    EXPECT_EQ(text_screen().mode, 0x12);
    EXPECT_EQ(Pan_Fil_, 3);
    EXPECT_EQ(Pan_Col_, 0);
    EXPECT_EQ(Pan_Tin_, 7);
    EXPECT_EQ(Pan_Pap_, 0);
    EXPECT_EQ(Pan_Resal_, 0);
    // The font address is a segment and offset packed into one value, pointing at the 8 x 16 font
    // in ROM.
    EXPECT_EQ(Pan_TabCar_, MK_FP(pc::video::kRomSegment, pc::video::kFont8x16Offset));
    EXPECT_EQ(text_screen().cursor_start, 0x01);
}

TEST_F(Define, TwoIsGraphicsWithoutAskingTheAdapter) {
    pc::power_off();
    power_on(false);  // it would say no
    Pan_Define(2);
    // The variable keeps the 2, so code that recognised graphics by comparing with 1 would miss
    // this case.
    EXPECT_EQ(Pan_Mod_, 2);
    EXPECT_EQ(text_screen().mode, 0x12);
    EXPECT_NE(Pan_TabCar_, 0u);
}

TEST_F(Define, CierraReturnsToTheModeFoundAndTheNormalCursor) {
    Pan_Define(2);
    // Hidden first, so that a visible cursor afterwards must be Pan_Cierra's doing.
    Pan_CursorVisible(0);
    Pan_Cierra();
    EXPECT_EQ(text_screen().mode, 3);
    EXPECT_TRUE(text_screen().cursor_visible());
    EXPECT_EQ(text_screen().cursor_start, 0x06);
    EXPECT_EQ(text_screen().cursor_end, 0x07);

    // found in graphics: back to graphics
    Pan_Define(0);
    EXPECT_EQ(text_screen().mode, 3);
    Pan_Cierra();
    EXPECT_EQ(text_screen().mode, 3);
    union REGS r;
    // Function 0 of interrupt 10h sets mode 12h behind Pan_Define's back, so the next Pan_Define
    // finds graphics and has that mode to return to.
    r.h.ah = 0x00;
    r.h.al = 0x12;
    int86(0x10, &r, &r);
    Pan_Define(0);
    EXPECT_EQ(text_screen().mode, 3);
    Pan_Cierra();
    EXPECT_EQ(text_screen().mode, 0x12);
}

TEST_F(Define, CursorShownForOneOnlyHiddenOtherwise) {
    Pan_Define(0);
    const struct {
        octeto tipo;
        uint8_t start;
    } cases[] = {{1, 0x01}, {0, 0x20}, {2, 0x20}, {0xFF, 0x20}};
    for (const auto& c : cases) {
        Pan_CursorVisible(c.tipo);
        EXPECT_EQ(text_screen().cursor_start, c.start) << int{c.tipo};
        EXPECT_EQ(text_screen().cursor_end, 0x0A) << int{c.tipo};
        EXPECT_EQ(text_screen().cursor_visible(), c.tipo == 1);
    }
}

TEST_F(Define, ResaltaTwoIsOffOnTextAndOnInGraphics) {
    Pan_Define(0);
    // Gives a known colour to start from: the bright bit turns 7 into 0Fh, and clearing it gives 7
    // again.
    textcolor(7);
    Pan_Resalta(1);
    EXPECT_EQ(pc::console::attribute() & 0x0F, 0x0F);
    Pan_Resalta(2);
    EXPECT_EQ(pc::console::attribute() & 0x0F, 0x07);
    // Switched on again so that 0 is tried from the highlighted state too.
    Pan_Resalta(1);
    Pan_Resalta(0);
    EXPECT_EQ(pc::console::attribute() & 0x0F, 0x07);
    EXPECT_EQ(Pan_Resal_, 0);  // the text branch leaves it alone

    Pan_Define(2);
    Pan_Resalta(2);
    EXPECT_EQ(Pan_Resal_, 2);
    Pan_Resalta(0);
    EXPECT_EQ(Pan_Resal_, 0);
    EXPECT_EQ(pc::console::attribute() & 0x0F, 0x07);  // nor the graphics branch the console
}

TEST_F(Define, BorraTexOnTextBlanksOnlyTheRectangleAndKeepsThePaper) {
    Pan_Define(0);
    textattr(0x2E);
    for (int row = 1; row <= 25; ++row) {
        gotoxy(1, row);
        // Row 25 stops at column 79, because writing the last cell would scroll the screen and
        // shift the rows.
        for (int column = 1; column <= (row == 25 ? 79 : 80); ++column) putch('X');
    }
    // The arguments are colour, top row, left column, bottom row and right column, counted from 0
    // with both ends included.
    Pan_BorraTex(0, 5, 1, 10, 31);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const bool inside = row >= 5 && row <= 10 && column >= 1 && column <= 31;
            const auto& cell = text_screen().at(column, row);
            // This cell was never given an 'X', so it has nothing to compare.
            if (row == 24 && column == 79) continue;
            ASSERT_EQ(cell.character, inside ? ' ' : 'X') << column << "," << row;
            ASSERT_EQ(cell.attribute >> 4, inside ? 0 : 2) << column << "," << row;
        }
    }
    EXPECT_EQ(pc::console::attribute() >> 4, 0);  // the paper stays at the colour
    // Blanking must not leave a narrowed window behind, or later output would be confined to the
    // rectangle.
    const auto window = pc::console::window();
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, 79);
    EXPECT_EQ(window.bottom, 24);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(Define, BorraTexOnGraphicsBlanksAllThirtyCellRows) {
    Pan_Define(2);
    paint_screen(0x05);
    Pan_BorraTex(0, 5, 1, 10, 31);
    // The same rectangle as on text is passed, but in graphics the whole screen takes the colour.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pc::video::vga().pixel(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(Pan_Pap_, 0);
    EXPECT_EQ(pc::console::window().bottom, 24);

    Pan_BorraTex(4, 5, 1, 10, 31);
    EXPECT_EQ(Pan_Pap_, 4);
    // The far corner pixel lies in cell row 29, beyond the 25 rows of the console window.
    EXPECT_EQ(pc::video::vga().pixel(639, 479), 4);
}

TEST_F(Define, BloqueTakesCellRowsAsTheyAre) {
    Pan_Define(2);
    Pan_Bloque(12, 6, 2, 8, 9);  // screen rows 3-5
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 80; ++column) {
            const bool inside = row >= 6 && row <= 8 && column >= 2 && column <= 9;
            ASSERT_EQ(cell(row, column), solid(inside ? 12 : 0)) << column << "," << row;
        }
    }
}

}  // namespace
