// The renderer: the text screen as the user's terminal shows it, by differences.
#include "pc/host/renderer.h"

#include <cstdio>

#include "pc/host/cp437.h"

namespace pc::host {
namespace {

using video::kColumns;
using video::kRows;

// The PC's colour numbers 0-7 (blue 1, green 2, cyan 3, red 4, magenta 5, brown 6,
// grey 7) as ANSI's (red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char* kClear = "\x1b[0m\x1b[H\x1b[2J";
constexpr unsigned kMostBells = 3;  // a burst of BELs rings a few times, not hundreds

// Written in code page 437 and sent through the glyph table, as the screen is.
constexpr const char* kTooSmall =
    "El terminal es demasiado peque\xA4o: orbita necesita 80 x 25 y ahora mide %d x %d. "
    "Agr\xA0ndelo, por favor.";

void append_cp437(std::string& out, const char* text) {
    for (const char* p = text; *p; ++p) out += cp437::utf8(static_cast<uint8_t>(*p));
}

}  // namespace

void Renderer::resize(int columns, int rows) {
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    whole_ = true;
    message_shown_ = false;
}

void Renderer::move_to(std::string& out, int column, int row) {
    if (column == at_column_ && row == at_row_) return;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, column + 1);
    out += buffer;
    at_column_ = column;
    at_row_ = row;
}

void Renderer::colours(std::string& out, uint8_t attribute) {
    if (attribute == attribute_) return;
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    const int ansi_foreground =
        foreground < 8 ? 30 + kAnsiOfPc[foreground] : 90 + kAnsiOfPc[foreground - 8];
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dm", ansi_foreground,
                  40 + kAnsiOfPc[background]);
    out += buffer;
    attribute_ = attribute;
}

std::string Renderer::frame(const video::TextScreen& screen) {
    std::string out;
    if (too_small()) {
        if (!message_shown_) {
            out = kClear;
            char text[200];
            std::snprintf(text, sizeof text, kTooSmall, columns_, rows_);
            append_cp437(out, text);
            message_shown_ = true;
            whole_ = true;
            at_column_ = at_row_ = attribute_ = -1;
            cursor_visible_ = -1;
        }
        for (; bells_ > 0; --bells_) out += '\a';
        return out;
    }
    if (!whole_ && screen.changes == changes_seen_ && bells_ == 0) return out;

    const bool whole = whole_;
    if (whole) {
        out = kClear;
        at_column_ = at_row_ = 0;
        attribute_ = -1;
        whole_ = false;
        message_shown_ = false;
    }
    bool hid_cursor = false;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const size_t index = static_cast<size_t>(row * kColumns + column);
            const video::Cell& cell = screen.cells[index];
            if (!whole && cell == shown_[index]) continue;
            if (!hid_cursor && cursor_visible_ != 0) {
                out += "\x1b[?25l";  // no cursor flying over the cells being drawn
                cursor_visible_ = 0;
            }
            hid_cursor = true;
            move_to(out, column, row);
            colours(out, cell.attribute);
            out += cp437::utf8(cell.character);
            shown_[index] = cell;
            // past the last column the terminal's cursor waits to wrap: unknown
            at_column_ = column + 1 < kColumns ? column + 1 : -1;
        }
    }
    if (screen.cursor_visible()) {
        move_to(out, screen.cursor_column, screen.cursor_row);
        if (cursor_visible_ != 1) out += "\x1b[?25h";
        cursor_visible_ = 1;
    } else if (cursor_visible_ != 0) {
        out += "\x1b[?25l";
        cursor_visible_ = 0;
    }
    for (unsigned n = 0; bells_ > 0; --bells_) {
        if (n++ < kMostBells) out += '\a';
    }
    changes_seen_ = screen.changes;
    return out;
}

std::string Renderer::finish() const {
    std::string out = "\x1b[0m";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "\x1b[%d;1H\r\n", kRows);
    out += buffer;
    out += "\x1b[?25h";
    return out;
}

}  // namespace pc::host
