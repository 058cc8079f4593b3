// The text screen model and its BIOS-level operations.
#include "pc/video/text_screen.h"

#include <algorithm>

namespace pc::video {
namespace {

TextScreen screen;

// Cuts the rectangle in place; false when nothing of it is left, which also covers one given
// inside out.
bool clip(int& left, int& top, int& right, int& bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kColumns - 1);
    bottom = std::min(bottom, kRows - 1);
    return left <= right && top <= bottom;
}

}  // namespace

TextScreen& text_screen() {
    return screen;
}

void blank(int left, int top, int right, int bottom, uint8_t attribute) {
    if (!clip(left, top, right, bottom)) return;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            screen.at(column, row) = Cell{' ', attribute};
        }
    }
    ++screen.changes;
}

void scroll_up(int lines, int left, int top, int right, int bottom, uint8_t attribute) {
    if (!clip(left, top, right, bottom)) return;
    const int height = bottom - top + 1;
    // With no row left to keep, the rectangle is only blanked, and a whole-screen call is not
    // noted in scrolled.
    if (lines <= 0 || lines >= height) {
        blank(left, top, right, bottom, attribute);
        return;
    }
    if (left == 0 && top == 0 && right == kColumns - 1 && bottom == kRows - 1) {
        Scrolled& noted = screen.scrolled;
        // The rows must be saved before the move below overwrites them. kept runs on across calls:
        // with 24 rows held and 3 lines to scroll, one more row is copied while count still grows
        // by 3.
        for (int row = 0; row < lines && noted.kept < kRows; ++row, ++noted.kept) {
            std::copy_n(&screen.at(0, row), kColumns, &noted.rows[noted.kept * kColumns]);
        }
        noted.count += static_cast<uint64_t>(lines);
        noted.fill = attribute;
    }
    // The moves write through pointers from at(), which marks just the row it was asked for, so
    // every row of the rectangle is marked here.
    for (int row = top; row <= bottom; ++row) screen.touched_rows |= 1u << row;
    const int width = right - left + 1;
    if (width == kColumns) {  // whole rows lie one after another: one move
        // The ranges overlap; a forward copy is right because the destination starts before the
        // source.
        std::copy(&screen.at(0, top + lines), &screen.at(0, bottom) + kColumns, &screen.at(0, top));
    } else {
        for (int row = top; row <= bottom - lines; ++row) {
            std::copy_n(&screen.at(left, row + lines), width, &screen.at(left, row));
        }
    }
    // Scrolling rows 0-24 by 3 blanks rows 22-24. This call also bumps changes, once for the whole
    // scroll.
    blank(left, bottom - lines + 1, right, bottom, attribute);
}

void set_cursor(int column, int row) {
    screen.cursor_column = std::clamp(column, 0, kColumns - 1);
    screen.cursor_row = std::clamp(row, 0, kRows - 1);
    ++screen.changes;
}

void set_cursor_shape(uint8_t start, uint8_t end) {
    screen.cursor_start = start;
    screen.cursor_end = end;
    ++screen.changes;
}

void clear_for_mode(uint8_t mode) {
    screen.mode = mode;
    blank(0, 0, kColumns - 1, kRows - 1, 0x07);
    set_cursor(0, 0);
    set_cursor_shape(6, 7);
}

}  // namespace pc::video
