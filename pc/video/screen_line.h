// One line of text as the screen shows it when it ends: the teletype's rules over a
// row, without the screen. For whoever keeps what the screen showed as text (the
// session's log; standard output read as a log in place of the screen).
//
// Principles of operation: bytes in code page 437, as the program prints them
// through standard output, move a column over one row: CR back to column 0,
// Backspace one column back (not past 0), TAB blanks up to the next multiple of 8,
// BEL nothing, LF ends the line (standard output's text mode makes it CR LF); every
// other byte, control codes too, is drawn as its glyph over what the column held.
// With a width, a glyph drawn in the last column ends the line too, as the
// screen's row wraps there. A line ended is the row's cells up to the last one
// drawn, without trailing blanks (the screen shows none). Makes no call of the
// operating system; one owner's thread.
//
//   ScreenLine(columns)   a row of that many columns (80, the PC's); 0: no wrap
//   put(code)             one byte; the line it ended, if it ended one
//   end()                 the line begun (something drawn since the last end), as
//                         it shows now, and a fresh row; nothing when none was begun
#ifndef PC_VIDEO_SCREEN_LINE_H
#define PC_VIDEO_SCREEN_LINE_H

#include <cstdint>
#include <optional>
#include <string>

#include "pc/video/text_screen.h"

namespace pc::video {

class ScreenLine {
  public:
    explicit ScreenLine(int columns = kColumns) : columns_(columns) {}

    std::optional<std::string> put(uint8_t code);
    std::optional<std::string> end();

  private:
    std::optional<std::string> draw(uint8_t glyph);
    std::string take();

    int columns_;
    std::string cells_;  // the row up to the last cell drawn
    size_t column_ = 0;
    bool begun_ = false;
};

}  // namespace pc::video

#endif
