// The 80 x 25 colour text screen of video mode 3: code page 437 cells with their
// attributes, the hardware cursor and its shape. The console (conio, standard
// output) writes here, the video BIOS sets modes, cursor shapes and blanks
// rectangles here, and the renderer shows it. Program thread only; positions are
// absolute and from 0 here (the console's window and 1-based positions live in
// the console).
#ifndef PC_VIDEO_TEXT_SCREEN_H
#define PC_VIDEO_TEXT_SCREEN_H

#include <array>
#include <cstdint>

namespace pc::video {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
    bool operator==(const Cell&) const = default;
};

// Whole-screen scrolls not yet taken by whoever shows the screen: how many rows
// left the top, the first kRows of them as they were, the attribute of the rows that
// came in at the bottom. The renderer takes them (take_scrolled) and sends the user's
// terminal the same scroll, so that the rows go into the terminal's own history.
struct Scrolled {
    uint64_t count = 0;
    int kept = 0;
    std::array<Cell, kColumns * kRows> rows{};
    uint8_t fill = 0x07;
};

struct TextScreen {
    std::array<Cell, kColumns * kRows> cells{};
    int cursor_column = 0;     // 0-79
    int cursor_row = 0;        // 0-24
    uint8_t cursor_start = 6;  // scan lines; bit 5 of cursor_start hides the cursor
    uint8_t cursor_end = 7;
    uint8_t mode = 3;      // the video mode in force: 3 text, 0x12 graphics
    uint64_t changes = 0;  // bumped on every change, so the renderer knows
    Scrolled scrolled;     // only scrolls of the whole 80 x 25, no narrower window
    // The rows written since the renderer last drew (bit n: row n): at() marks the
    // row it hands out, a scroll every row it moves. The renderer compares only these.
    uint32_t touched_rows = ~0u;

    Cell& at(int column, int row) {
        touched_rows |= 1u << (row & 31);
        return cells[row * kColumns + column];
    }
    const Cell& at(int column, int row) const { return cells[row * kColumns + column]; }
    bool cursor_visible() const { return (cursor_start & 0x20) == 0; }
};

TextScreen& text_screen();

// BIOS-level operations (absolute positions from 0, inclusive rectangles).
void blank(int left, int top, int right, int bottom, uint8_t attribute);
// A scroll of the whole screen by 1 to 24 lines is noted in scrolled.
void scroll_up(int lines, int left, int top, int right, int bottom, uint8_t attribute);
void set_cursor(int column, int row);
void set_cursor_shape(uint8_t start, uint8_t end);
void clear_for_mode(uint8_t mode);  // a mode set: blank in 07h, cursor home, shape 6-7

}  // namespace pc::video

#endif
