// The renderer: the bytes that make the user's terminal show the text screen.
//
// Principles of operation: it remembers what the terminal shows (cells, colours,
// cursor) and, asked for a frame, sends only what differs from the model, as one
// string for one write: code page 437 glyphs as UTF-8, the PC's 16 colours as
// ANSI colours (PC 1 blue is ANSI 4, PC 4 red is ANSI 1, ...; 8-15 as the bright
// 90-97; backgrounds 0-7; the blink bit ignored), the cursor placed, shown or
// hidden. The model's bytes never go raw: every cell is a glyph.
//
// The screen is drawn at the terminal's top-left. A terminal of 24 rows shows 24 of
// the 25: the view follows the cursor's row (in the terminal, the bottom rows once
// the text reaches them). A terminal smaller than 80 x 24 gets a message naming
// both sizes instead (and the program's name, given at construction), and a whole
// redraw once it is large enough.
//
// Where the model scrolled whole (the 80 x 25 screen, not a narrower window), the
// terminal is scrolled too, by line feeds at the bottom of the view, instead of
// being repainted: the rows that leave the top go into the terminal's own history,
// whole and in order, each first brought up to what it was when it left. The rows
// that come in are taken as blanks in the colours set (what terminals do). A model
// that scrolled more than a view's height between two frames (a flood faster than
// the screen) is drawn by its differences alone, as any other change: those rows
// never reach the history.
// On a terminal taller than 25 rows the scroll region is the PC's rows, so that the
// row under them (the status row) stays; it is put back at the end.
//
// Outside the PC's screen: the status row, a line of the program's own (the state
// of the serial line). Pure (no system calls); the user's terminal calls it on the
// program's thread.
#ifndef PC_CONSOLE_RENDERER_H
#define PC_CONSOLE_RENDERER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/host/terminal_restore.h"
#include "pc/video/text_screen.h"

namespace pc::console {

using host::Restore;

class Renderer {
  public:
    static constexpr int kLeastRows = video::kRows - 1;
    static constexpr uint8_t kStatusAttribute = 0x70;  // black on grey

    // The program's name, as its messages give it, and its words for a terminal too
    // small (UTF-8; the sizes given): without them, the sizes alone.
    explicit Renderer(std::string program,
                      std::function<std::string(int columns, int rows)> too_small_words = {});

    // The terminal's size; a change redraws whole at the next frame.
    void resize(int columns, int rows);
    // What the terminal shows is unknown: the next frame clears it and draws whole.
    void invalidate() { whole_ = true; }
    // BEL goes to the terminal with the next frame.
    void bell() { ++bells_; }
    // The status row's text (code page 437, cut at 80 columns; "" for none): drawn
    // on the row under the PC's screen when the terminal has one, and the window
    // title while it is set. With over_screen, a terminal without that row shows it
    // over the top row of the view until the text is cleared.
    void set_status(const std::string& text, bool over_screen);
    // The program's state (code page 437; "" for none): the terminal's window title
    // (the title it had is pushed on the terminal's title stack the first time, and
    // popped by finish), and the status row while no notice takes it.
    void set_progress(const std::string& text);
    // What brings the terminal from what it shows to the model ("" if nothing). The
    // model's scrolls are taken (screen.scrolled emptied).
    std::string frame(video::TextScreen& screen);
    // Whether frame() has anything to write (yes, to be safe, while too small).
    bool pending(const video::TextScreen& screen) const;
    // At the end: colours, scroll region, cursor and title back to the terminal's own,
    // the cursor on the line below the PC's screen (what was drawn stays; a status row
    // is cleared): restore_bytes of restore(). A later frame sets the title again.
    std::string finish();
    // What finish would undo now: of what the frames so far have sent.
    Restore restore() const;

    bool too_small() const { return columns_ < video::kColumns || rows_ < kLeastRows; }
    // The PC's rows the terminal shows, and the first of them.
    int view_rows() const { return rows_ < video::kRows ? rows_ : video::kRows; }
    int first_row() const { return first_; }

  private:
    void move_to(std::string& out, int column, int row);
    void colours(std::string& out, uint8_t attribute);
    void paint(std::string& out, int row, int column, const video::Cell& cell);
    void draw_row(std::string& out, int row, const video::Cell* want, bool whole);
    void scroll(std::string& out, const video::TextScreen& screen, int rows);
    void draw_outside(std::string& out, bool whole);
    int first_row_for(int cursor_row) const;
    bool status_over() const;
    void choose_status();
    void draw_title(std::string& out);
    video::Cell status_cell(int column) const;

    // What the terminal shows of the PC's screen, by view row.
    std::array<video::Cell, video::kColumns * video::kRows> shown_{};
    bool whole_ = true;
    bool message_shown_ = false;
    int columns_ = video::kColumns;
    int rows_ = video::kRows;
    int first_ = 0;            // the PC's row at the view's top
    bool region_set_ = false;  // the scroll region is the PC's rows
    int at_column_ = -1;       // where the terminal's cursor is; -1 unknown
    int at_row_ = -1;
    int attribute_ = -1;       // the colours set on the terminal; -1 unknown
    int cursor_visible_ = -1;  // -1 unknown
    uint64_t changes_seen_ = 0;
    unsigned bells_ = 0;
    std::string notice_;  // the PC's own line: it takes the status row first
    bool notice_over_screen_ = false;
    std::string progress_;  // the program's state
    std::string title_drawn_;
    bool title_pushed_ = false;
    std::string status_;  // what the status row shows: the notice, else the progress
    bool status_over_screen_ = false;
    bool status_changed_ = false;
    std::string status_drawn_;  // on the row under the screen
    std::string program_;
    std::function<std::string(int, int)> too_small_words_;
};

}  // namespace pc::console

#endif
