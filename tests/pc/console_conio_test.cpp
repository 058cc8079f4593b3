// The conio operations on the screen model: positions from 1 relative to the
// window, positions outside it ignored, blanking in the current background, the
// bright bit, wrapping and scrolling inside the window.
#include <gtest/gtest.h>
#include <pc/conio.h>

#include <functional>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "pc/console/console.h"
#include "pc/video/text_screen.h"

namespace {

using console_test::attribute_at;
using console_test::cursor;
using console_test::row_text;

// Runs a table of console scenarios against the screen model. Each entry has steps, which call
// conio operations, and a check, which reads the cells, attributes, cursor and window they left
// behind. The two share no variables, only the state of the machine, so the loop restarts the
// machine before each entry. The conio calls count positions from 1 relative to the window, while
// the helpers that read the screen count from 0 over the whole screen.
class ConsoleConioTest : public ::testing::Test {
  protected:
    void SetUp() override { console_test::power_on_headless(false); }
    void TearDown() override { pc::power_off(); }
};

// Fills the whole screen with 'x' in attribute 07h, so that what an operation
// leaves alone shows.
void fill_with_x() {
    // Needs the full-size window and the start-up colours, so call it before window() or any
    // colour change: a small window would make gotoxy ignore most rows, and putch writes in the
    // current attribute.
    for (int row = 1; row <= 25; ++row) {
        gotoxy(1, row);
        for (int column = 1; column <= 80; ++column) {
            if (row == 25 && column == 80) break;  // the last cell would scroll
            putch('x');
        }
    }
    // The last cell is stored straight into the model, at column 79 and row 24 counted from 0,
    // which avoids the scroll.
    pc::video::text_screen().at(79, 24) = pc::video::Cell{'x', 0x07};
}

// The name is added to failure messages, the only way to tell which entry of the table failed.
struct Case {
    const char* name;
    std::function<void()> steps;
    std::function<void()> check;
};

TEST_F(ConsoleConioTest, Operations) {
    const std::vector<Case> cases = {
        {"gotoxy then cputs writes there and advances",
         [] {
             gotoxy(10, 5);
             cputs("abc");
         },
         [] {
             // Column 10 is index 9, so the letters fill indexes 9 to 11 and the cursor rests at
             // 12, which wherex reports as 13. The slice takes in one cell before the text and two
             // after it.
             EXPECT_EQ(row_text(4, 8, 13), " abc  ");
             EXPECT_EQ(cursor(), "12,4");
             EXPECT_EQ(wherex(), 13);
             EXPECT_EQ(wherey(), 5);
         }},
        {"positions outside the screen are ignored",
         [] {
             // A valid move away from the corner comes first. Had a bad position been clamped or
             // sent home instead of ignored, the cursor would no longer be at 6,2.
             gotoxy(7, 3);
             gotoxy(81, 1);
             gotoxy(0, 1);
             gotoxy(1, 26);
             gotoxy(1, 0);
         },
         [] { EXPECT_EQ(cursor(), "6,2"); }},
        {"positions are relative to the window; outside it ignored",
         [] {
             window(5, 3, 20, 10);
             gotoxy(2, 3);
             gotoxy(17, 1);  // the window is 16 wide
             gotoxy(1, 9);   // and 8 high
         },
         [] {
             // The window's corner is 4,2 counted from 0; column 2 and row 3 inside it add 1 and
             // 2, giving 5,4.
             EXPECT_EQ(cursor(), "5,4");
             EXPECT_EQ(wherex(), 2);
             EXPECT_EQ(wherey(), 3);
         }},
        {"window bounds clrscr, which blanks in the background and homes",
         [] {
             // Filled before the colours and the window change, so the cells outside keep 07h.
             fill_with_x();
             textcolor(4);
             textbackground(2);
             window(5, 3, 20, 10);
             clrscr();
         },
         [] {
             EXPECT_EQ(row_text(1), std::string(80, 'x'));
             // The window covers columns 5 to 20: 4 cells before it, 16 blanked, 60 after it.
             EXPECT_EQ(row_text(2),
                       std::string(4, 'x') + std::string(16, ' ') + std::string(60, 'x'));
             EXPECT_EQ(row_text(9), row_text(2));
             EXPECT_EQ(row_text(10), std::string(80, 'x'));
             // Background 2 is the high digit and text colour 4 the low one. The two corners of
             // the window are checked, then the cell just right of it.
             EXPECT_EQ(attribute_at(4, 2), 0x24);
             EXPECT_EQ(attribute_at(19, 9), 0x24);
             EXPECT_EQ(attribute_at(20, 9), 0x07);
             EXPECT_EQ(cursor(), "4,2");
         }},
        {"window(1, 1, 80, 25) gives the whole screen back to clrscr",
         [] {
             fill_with_x();
             // Narrowed first, so that the full-size call has something to undo.
             window(5, 3, 20, 10);
             window(1, 1, 80, 25);
             textbackground(7);
             clrscr();
         },
         [] {
             EXPECT_EQ(row_text(0), std::string(80, ' '));
             EXPECT_EQ(row_text(24), std::string(80, ' '));
             EXPECT_EQ(attribute_at(79, 24), 0x77);
             EXPECT_EQ(cursor(), "0,0");
         }},
        {"invalid window bounds are ignored",
         [] {
             window(5, 3, 20, 10);
             // Each call breaks one rule: left below 1, left beyond right, right beyond 80, top
             // beyond bottom, bottom beyond 25.
             window(0, 1, 80, 25);
             window(10, 1, 5, 25);
             window(1, 1, 81, 25);
             window(1, 5, 80, 4);
             window(1, 1, 80, 26);
         },
         [] {
             const pc::console::Window w = pc::console::window();
             // The first window survives whole, shown here counted from 0: no bad call took effect
             // even in part.
             EXPECT_EQ(w.left, 4);
             EXPECT_EQ(w.top, 2);
             EXPECT_EQ(w.right, 19);
             EXPECT_EQ(w.bottom, 9);
         }},
        {"clreol blanks to the window's right edge in the background; position stays",
         [] {
             fill_with_x();
             // Ends the window at column 40, so that the right half of the row shows whether
             // blanking stopped at the window or ran to the screen's edge.
             window(1, 1, 40, 25);
             gotoxy(30, 2);
             textbackground(2);
             clreol();
         },
         [] {
             // Column 30 is index 29: 29 cells stay, the 11 from there to index 39 are blanked,
             // and 40 lie outside the window.
             EXPECT_EQ(row_text(1),
                       std::string(29, 'x') + std::string(11, ' ') + std::string(40, 'x'));
             EXPECT_EQ(attribute_at(29, 1) >> 4, 2);
             EXPECT_EQ(attribute_at(39, 1) >> 4, 2);
             EXPECT_EQ(row_text(0), std::string(80, 'x'));
             EXPECT_EQ(cursor(), "29,1");
         }},
        {"colours of later output; the background takes 0-7",
         [] {
             textcolor(2);
             textbackground(7);
             putch('a');
             textbackground(9);  // 9 is 1 on the background
             putch('b');
             textattr(0x4E);
             putch('c');
         },
         [] {
             // Only the background moves between the first two letters, 72h to 12h, so the text
             // colour 2 is kept; textattr then replaces both at once.
             EXPECT_EQ(attribute_at(0, 0), 0x72);
             EXPECT_EQ(attribute_at(1, 0), 0x12);
             EXPECT_EQ(attribute_at(2, 0), 0x4E);
         }},
        {"highvideo and lowvideo set and clear the bright bit",
         [] {
             textcolor(4);
             highvideo();
             putch('a');
             lowvideo();
             putch('b');
             textcolor(15);
             lowvideo();
             putch('c');
             // A second lowvideo must change nothing: it clears the bright bit rather than
             // flipping it.
             lowvideo();
             putch('d');
         },
         [] {
             // 4 with the bright bit is 0Ch, and back to 4 without it; 15 loses the bit and
             // becomes 7.
             EXPECT_EQ(attribute_at(0, 0), 0x0C);
             EXPECT_EQ(attribute_at(1, 0), 0x04);
             EXPECT_EQ(attribute_at(2, 0), 0x07);
             EXPECT_EQ(attribute_at(3, 0), 0x07);
         }},
        {"cputs wraps at the window's right edge to the next row of the window",
         [] {
             window(11, 1, 20, 3);
             gotoxy(9, 1);
             cputs("abcd");
         },
         [] {
             // Window column 9 is screen index 18, so "ab" fills 18 and 19, the last two cells of
             // the window. "cd" goes on at index 10, the window's left edge, not at index 0.
             EXPECT_EQ(row_text(0, 18, 20), "ab ");
             EXPECT_EQ(row_text(1, 9, 12), " cd ");
             EXPECT_EQ(wherex(), 3);
             EXPECT_EQ(wherey(), 2);
         }},
        {"at the window's bottom the window scrolls up, the rest stays",
         [] {
             fill_with_x();
             window(1, 1, 10, 2);
             gotoxy(1, 1);
             // Nineteen characters fill the first row of ten and nine cells of the second, leaving
             // one cell free.
             cputs("0123456789abcdefghi");
             // Changed just before the scroll, so that the new row shows which background it was
             // blanked in.
             textbackground(1);
             putch('j');  // the last cell of the window: it scrolls at once
         },
         [] {
             // The digits have scrolled away and the second row has moved up. The last two cells
             // lie outside the window and stay.
             EXPECT_EQ(row_text(0, 0, 11), "abcdefghijxx");
             EXPECT_EQ(row_text(1, 0, 11), std::string(10, ' ') + "xx");
             // Background 1 with text colour 7: the new row takes the colours in force when the
             // scroll happens.
             EXPECT_EQ(attribute_at(0, 1), 0x17);
             EXPECT_EQ(row_text(2, 0, 11), std::string(12, 'x'));
             EXPECT_EQ(cursor(), "0,1");
         }},
        {"putch and cputs draw control codes as glyphs",
         [] {
             putch(7);
             cputs("\r\n\b");
         },
         [] {
             EXPECT_EQ(row_text(0, 0, 3), "\a\r\n\b");
             // Four codes, four cells: CR, LF and backspace move the cursor on like letters, and
             // code 7 rings no bell.
             EXPECT_EQ(cursor(), "4,0");
             EXPECT_EQ(pc::console::bells(), 0u);
         }},
        {"_setcursortype(_NOCURSOR) hides the cursor", [] { _setcursortype(_NOCURSOR); },
         [] { EXPECT_FALSE(pc::video::text_screen().cursor_visible()); }},
        {"_setcursortype(2) is the normal cursor, shown",
         [] {
             // Hidden first, so that the visible cursor is the result of the second call.
             _setcursortype(_NOCURSOR);
             _setcursortype(2);
         },
         [] {
             const auto& screen = pc::video::text_screen();
             EXPECT_TRUE(screen.cursor_visible());
             EXPECT_EQ(screen.cursor_start, 6);
             EXPECT_EQ(screen.cursor_end, 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already powered the machine on, so it is turned off before being
        // started afresh. This order also leaves it on after the last entry, ready for the
        // framework's own TearDown.
        TearDown();
        SetUp();
        c.steps();
        c.check();
    }
}

}  // namespace
