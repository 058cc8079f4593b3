// The renderer: the bytes that make the user's terminal show the text screen.
//
// Principles of operation: it remembers what the terminal shows (cells, colours,
// cursor) and, asked for a frame, sends only what differs from the model, as one
// string for one write: code page 437 glyphs as UTF-8, the PC's 16 colours as
// ANSI colours (PC 1 blue is ANSI 4, PC 4 red is ANSI 1, ...; 8-15 as the bright
// 90-97; backgrounds 0-7; the blink bit ignored), the cursor placed, shown or
// hidden. The model's bytes never go raw: every cell is a glyph. The screen is
// drawn at the terminal's top-left; a terminal smaller than 80 x 25 gets a message
// naming both sizes instead, and a whole redraw once it is large enough. Pure
// (no system calls); the user's terminal calls it on the program's thread.
#ifndef PC_HOST_RENDERER_H
#define PC_HOST_RENDERER_H

#include <array>
#include <cstdint>
#include <string>

#include "pc/video/text_screen.h"

namespace pc::host {

class Renderer {
  public:
    // The terminal's size; a change redraws whole at the next frame.
    void resize(int columns, int rows);
    // What the terminal shows is unknown: the next frame clears it and draws whole.
    void invalidate() { whole_ = true; }
    // BEL goes to the terminal with the next frame.
    void bell() { ++bells_; }
    // What brings the terminal from what it shows to the model ("" if nothing).
    std::string frame(const video::TextScreen& screen);
    // At the end: colours and cursor back to the terminal's own, the cursor on the
    // line below the 25 rows (what was drawn stays).
    std::string finish() const;

    bool too_small() const { return columns_ < video::kColumns || rows_ < video::kRows; }

  private:
    void move_to(std::string& out, int column, int row);
    void colours(std::string& out, uint8_t attribute);

    std::array<video::Cell, video::kColumns * video::kRows> shown_{};
    bool whole_ = true;
    bool message_shown_ = false;
    int columns_ = video::kColumns;
    int rows_ = video::kRows;
    int at_column_ = -1;  // where the terminal's cursor is; -1 unknown
    int at_row_ = -1;
    int attribute_ = -1;       // the colours set on the terminal; -1 unknown
    int cursor_visible_ = -1;  // -1 unknown
    uint64_t changes_seen_ = 0;
    unsigned bells_ = 0;
};

}  // namespace pc::host

#endif
