// The console's window and attribute, the conio writes, the teletype and the line
// input.
#include "pc/console/console.h"

#include <pc/conio.h>

#include "pc/console/keyboard.h"
#include "pc/core/cpu.h"
#include "pc/video/text_screen.h"

namespace pc::console {
namespace {

using video::kColumns;
using video::kRows;

// These codes act as controls in the teletype path and in read_line; put() gives them no special
// treatment and draws them as glyphs.
constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kControlS = 19;  // the program's way out: it cancels a line as Esc does

// The one state behind every function here. The window is kept in 0-based, inclusive screen
// coordinates, while gotoxy, wherex, wherey and set_window speak 1-based ones. The notice and
// status texts are kept so that a repeat can be dropped.
struct State {
    Window window;
    uint8_t attribute = 0x07;
    unsigned long bells = 0;
    std::string notice;
    std::string status;
    Display display;
};

State state;

video::TextScreen& screen() {
    return video::text_screen();
}

// Neither draw() nor teletype_byte() calls this, so a public function built on them must do so
// itself, once its cells and cursor are in place.
void changed() {
    if (state.display.output) state.display.output();
}

// The count goes up even when no display has a bell to sound.
void ring() {
    ++state.bells;
    if (state.display.bell) state.display.bell();
}

// Leaves the cursor where it is and checks no bounds: the caller passes a cell on the screen and
// moves the cursor afterwards.
void draw(int column, int row, uint8_t character) {
    screen().at(column, row) = video::Cell{character, state.attribute};
    ++screen().changes;
}

// The teletype's line feed: one row down, the whole screen scrolled at the bottom.
void line_feed() {
    int row = screen().cursor_row + 1;
    if (row >= kRows) {
        video::scroll_up(1, 0, 0, kColumns - 1, kRows - 1, state.attribute);
        row = kRows - 1;
    }
    // The column is kept, so a new line needs a carriage return as well.
    video::set_cursor(screen().cursor_column, row);
}

// Works on the whole screen and ignores the window: the wrap is at the screen's last column, and
// Return goes to screen column 0.
void teletype_byte(uint8_t byte) {
    const int column = screen().cursor_column;
    switch (byte) {
        case kBel:
            ring();
            return;
        case kBackspace:
            // Only moves the cursor: the character stays, and at column 0 nothing happens. Erasing
            // is left to erase_back().
            if (column > 0) video::set_cursor(column - 1, screen().cursor_row);
            return;
        case kReturn:
            video::set_cursor(0, screen().cursor_row);
            return;
        case kLineFeed:
            line_feed();
            return;
        case kTab:  // blanks up to the next multiple of 8, as DOS expanded it
            // The blank comes before the test, so a tab writes at least one: from column 5 it
            // stops at 8, from 8 at 16. A wrap ends it too, since column 0 passes the test.
            do teletype_byte(' ');
            while (screen().cursor_column % 8 != 0);
            return;
        default:
            draw(column, screen().cursor_row, byte);
            if (column + 1 < kColumns) {
                video::set_cursor(column + 1, screen().cursor_row);
            } else {
                video::set_cursor(0, screen().cursor_row);
                line_feed();
            }
            return;
    }
}

// The line input's Backspace: the cell before the cursor blanked, the cursor on
// it (back over a wrap to the previous row's end).
void erase_back() {
    int column = screen().cursor_column;
    int row = screen().cursor_row;
    if (column > 0) {
        --column;
    } else if (row > 0) {
        --row;
        column = kColumns - 1;
    } else {
        return;
    }
    draw(column, row, ' ');
    video::set_cursor(column, row);
}

}  // namespace

// The display's callbacks outlive the reset; window, attribute, bell count and the remembered
// texts return to their defaults without the display being told.
void reset() {
    const Display display = std::move(state.display);
    state = State{};
    state.display = display;
}

Window window() {
    return state.window;
}

uint8_t attribute() {
    return state.attribute;
}

// Coordinates are 1-based within the window, and a position outside it leaves the cursor alone.
// With the window's left at 10 and top at 4, gotoxy(1, 1) goes to screen cell (10, 4).
void gotoxy(int x, int y) {
    const Window& w = state.window;
    if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1) return;
    video::set_cursor(w.left + x - 1, w.top + y - 1);
    changed();
}

// Can fall outside the window's range, because the teletype moves the cursor without regard to it:
// at screen column 0 with the window's left at 10 this gives -9.
int wherex() {
    return screen().cursor_column - state.window.left + 1;
}

int wherey() {
    return screen().cursor_row - state.window.top + 1;
}

// Replaces the low four bits and bit 7, keeping the background in bits 4-6: attribute 0x17 with
// colour 0x8E becomes 0x9E.
void textcolor(int color) {
    state.attribute = static_cast<uint8_t>((state.attribute & 0x70) | (color & 0x8F));
}

// Three bits of colour fit, so 9 gives the same background as 1; bit 7 and the foreground are
// kept.
void textbackground(int color) {
    state.attribute = static_cast<uint8_t>((state.attribute & 0x8F) | ((color << 4) & 0x70));
}

void textattr(int attribute) {
    state.attribute = static_cast<uint8_t>(attribute);
}

void highvideo() {
    state.attribute |= 0x08;
}

void lowvideo() {
    state.attribute &= static_cast<uint8_t>(~0x08);
}

// Unlike the teletype, this wraps at the window's right edge and scrolls only the window's
// rectangle, leaving the rest of the screen as it was.
void put(uint8_t character) {
    const Window& w = state.window;
    int column = screen().cursor_column;
    int row = screen().cursor_row;
    draw(column, row, character);
    if (++column > w.right) {
        column = w.left;
        if (++row > w.bottom) {
            video::scroll_up(1, w.left, w.top, w.right, w.bottom, state.attribute);
            row = w.bottom;
        }
    }
    video::set_cursor(column, row);
    changed();
}

void clreol() {
    const int row = screen().cursor_row;
    video::blank(screen().cursor_column, row, state.window.right, row, state.attribute);
    changed();
}

void clrscr() {
    const Window& w = state.window;
    video::blank(w.left, w.top, w.right, w.bottom, state.attribute);
    video::set_cursor(w.left, w.top);
    changed();
}

// Takes 1-based inclusive edges: (11, 5, 40, 20) is stored as 10, 4, 39, 19. A rectangle that is
// reversed or off the screen changes nothing; a good one also moves the cursor to its top left
// cell.
void set_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) {
        return;
    }
    state.window = Window{left - 1, top - 1, right - 1, bottom - 1};
    video::set_cursor(state.window.left, state.window.top);
    changed();
}

void set_cursor_type(int type) {
    switch (type) {
        case _NOCURSOR:
            video::set_cursor_shape(0x20, 0x00);
            break;
        case _SOLIDCURSOR:
            video::set_cursor_shape(0x00, 0x07);
            break;
        case _NORMALCURSOR:
            video::set_cursor_shape(0x06, 0x07);
            break;
        default:
            return;
    }
    changed();
}

namespace {

// Unlike set_window, takes 0-based inclusive edges.
bool on_screen(int left, int top, int right, int bottom) {
    return left >= 0 && top >= 0 && right < kColumns && bottom < kRows && left <= right &&
           top <= bottom;
}

}  // namespace

// Writes character then attribute, row by row, so the caller's buffer needs two bytes a cell: 60
// for a block of 10 by 3. On false nothing has been written.
bool copy_out(int left, int top, int right, int bottom, uint8_t* cells) {
    if (!on_screen(left, top, right, bottom) || !cells) return false;
    const video::TextScreen& text = screen();
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            const video::Cell& cell = text.at(column, row);
            *cells++ = cell.character;
            *cells++ = cell.attribute;
        }
    return true;
}

// Reads the layout copy_out writes. The cursor stays put, and the whole block counts as one
// change.
bool copy_in(int left, int top, int right, int bottom, const uint8_t* cells) {
    if (!on_screen(left, top, right, bottom) || !cells) return false;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            screen().at(column, row) = video::Cell{cells[0], cells[1]};
            cells += 2;
        }
    ++screen().changes;
    changed();
    return true;
}

void teletype(uint8_t byte) {
    teletype_byte(byte);
    changed();
}

// Printable runs take the short path; control codes and the glyph for the last column go through
// teletype_byte(), which handles wrap and scroll. The display is told once, after all the bytes.
void write_stdout(std::string_view bytes) {
    video::TextScreen& text = screen();
    size_t next = 0;
    while (next < bytes.size()) {
        const auto byte = static_cast<uint8_t>(bytes[next]);
        if (byte >= 0x20 && text.cursor_column + 1 < kColumns) {
            // A run of glyphs on the cursor's row, short of its last column (where
            // the teletype wraps): the cells, then the cursor once.
            int column = text.cursor_column;
            const int row = text.cursor_row;
            while (next < bytes.size() && column + 1 < kColumns &&
                   static_cast<uint8_t>(bytes[next]) >= 0x20) {
                text.at(column++, row) =
                    video::Cell{static_cast<uint8_t>(bytes[next++]), state.attribute};
            }
            video::set_cursor(column, row);
            continue;
        }
        if (byte == '\n') teletype_byte(kReturn);  // the C library's text mode
        teletype_byte(byte);
        ++next;
    }
    changed();
}

bool key_waiting() {
    return keyboard::key_waiting();
}

// Blocks until a key is there, so the read that follows has one to take.
uint8_t read_key() {
    cpu::wait_until([] { return keyboard::key_waiting(); });
    return keyboard::read_key();
}

bool take_key(uint8_t key) {
    return keyboard::take_key(key);
}

bool find_key(uint8_t key) {
    return keyboard::find_key(key);
}

// Enter returns the text with a newline, so an empty line is "\n" and the result can be one longer
// than max_characters. A cancelled line returns nullopt, which keeps it distinct from an empty
// one.
std::optional<std::string> read_line(size_t max_characters) {
    // The destructor clears the flag on every way out of the function, including an exception.
    struct Reading {
        Reading() { cpu::set_reading_line(true); }
        ~Reading() { cpu::set_reading_line(false); }
    } reading;
    std::string line;
    for (;;) {
        const uint8_t key = read_key();
        if (key == 0) {
            (void)read_key();  // an extended key: its scan code goes too
        } else if (key == kReturn || key == kLineFeed || key == kEscape || key == kControlS) {
            // Echoed for a cancelled line too, so later output starts on a fresh row.
            teletype_byte(kReturn);
            teletype_byte(kLineFeed);
            changed();
            if (key == kEscape || key == kControlS) return std::nullopt;
            return line + '\n';
        } else if (key == kBackspace) {
            // Each character kept was echoed as one cell, so one erase matches one pop; with the
            // line empty, the text before the input is left alone.
            if (!line.empty()) {
                line.pop_back();
                erase_back();
                changed();
            }
        } else if (key < 0x20) {
            // other control keys take no part in a line
        } else if (line.size() >= max_characters) {
            // The key is dropped, but Backspace, Enter and the cancel keys still work on a full
            // line.
            ring();
        } else {
            line.push_back(static_cast<char>(key));
            teletype(key);
        }
    }
}

// Replaces all the callbacks together; a status or notice set earlier is not sent to the new
// display.
void set_display(Display display) {
    state.display = std::move(display);
}

void at_rest() {
    if (state.display.rest) state.display.rest();
}

unsigned long bells() {
    return state.bells;
}

void status(const std::string& text) {
    if (text == state.status) return;
    // Stored before the callback runs, so a callback that asks status() gets the new text.
    state.status = text;
    if (state.display.status) state.display.status(text);
}

const std::string& status() {
    return state.status;
}

void notice(const std::string& text) {
    // The remembered notice starts empty, so an empty one right after a reset does not reach the
    // display.
    if (text == state.notice) return;
    state.notice = text;
    if (state.display.notice) state.display.notice(text);
}

}  // namespace pc::console
