// The renderer: the text screen as the user's terminal shows it, by differences.
#include "pc/console/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "pc/video/cp437.h"

namespace pc::console {
namespace {

using video::Cell;
using video::kColumns;
using video::kRows;

// The PC's colour numbers 0-7 (blue 1, green 2, cyan 3, red 4, magenta 5, brown 6,
// grey 7) as ANSI's (red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char* kClear = "\x1b[0m\x1b[H\x1b[2J";
constexpr unsigned kMostBells = 3;  // a burst of BELs rings a few times, not hundreds

size_t digits(int n) {
    return n < 10 ? 1 : n < 100 ? 2 : 3;
}

// The program's words on the user's terminal, without a control character that could
// drive it.
void append_words(std::string& out, const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    }
}

}  // namespace

Renderer::Renderer(std::string program,
                   std::function<std::string(int columns, int rows)> too_small_words)
    : program_(std::move(program)), too_small_words_(std::move(too_small_words)) {}

void Renderer::resize(int columns, int rows) {
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    whole_ = true;
    message_shown_ = false;
}

void Renderer::set_status(const std::string& text, bool over_screen) {
    if (text.substr(0, kColumns) != notice_) status_changed_ = true;  // the title at least
    notice_ = text.substr(0, kColumns);
    notice_over_screen_ = over_screen;
    choose_status();
}

void Renderer::set_progress(const std::string& text) {
    if (text == progress_) return;
    progress_ = text.substr(0, kColumns);
    status_changed_ = true;  // the title at least
    choose_status();
}

void Renderer::choose_status() {
    const std::string& text = notice_.empty() ? progress_ : notice_;
    const bool over = !notice_.empty() && notice_over_screen_;
    if (text == status_ && over == status_over_screen_) return;
    status_ = text;
    status_over_screen_ = over;
    status_changed_ = true;
}

// The window title: the program's state, or the PC's own line while there is one (a
// lost device), as UTF-8 with no control code in it.
void Renderer::draw_title(std::string& out) {
    const std::string title = notice_.empty()    ? progress_
                              : program_.empty() ? notice_
                                                 : program_ + ": " + notice_;
    if (title == title_drawn_) return;
    if (!title_pushed_) {
        out += "\x1b[22;0t";  // the terminal keeps the title it had
        title_pushed_ = true;
    }
    out += "\x1b]2;";
    for (char c : title) {
        const auto code = static_cast<uint8_t>(c);
        out += code < 0x20 || code == 0x7F ? std::string_view(" ") : video::cp437::utf8(code);
    }
    out += '\a';
    title_drawn_ = title;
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

// One cell drawn at a terminal row. The cursor is hidden from the first cell drawn
// away from it on: cells drawn one after the other where it stands are typed as it
// moves on, and a frame of them alone (text arriving) leaves it as it is.
void Renderer::paint(std::string& out, int row, int column, const Cell& cell) {
    if (cursor_visible_ != 0 && (column != at_column_ || row != at_row_)) {
        out += "\x1b[?25l";  // no cursor flying over the cells being drawn
        cursor_visible_ = 0;
    }
    move_to(out, column, row);
    colours(out, cell.attribute);
    out += video::cp437::utf8(cell.character);
    // past the last column the terminal's cursor waits to wrap: unknown
    at_column_ = column + 1 < kColumns ? column + 1 : -1;
}

// The cells of a view row that differ from what the terminal shows. A few cells
// between the cursor and the next change that are the same and in the colours set
// are drawn again where that takes fewer bytes than moving over them.
void Renderer::draw_row(std::string& out, int row, const Cell* want, bool whole) {
    Cell* shown = &shown_[static_cast<size_t>(row * kColumns)];
    // Most rows of a frame are as shown: one comparison of the row's bytes.
    static_assert(sizeof(Cell) == 2, "a cell is its two bytes");
    if (!whole && std::memcmp(want, shown, kColumns * sizeof(Cell)) == 0) return;
    for (int column = 0; column < kColumns; ++column) {
        if (!whole) {
            // the cells as shown passed over four at a time, then one by one
            while (column + 4 <= kColumns &&
                   std::memcmp(want + column, shown + column, 4 * sizeof(Cell)) == 0)
                column += 4;
            if (column == kColumns) break;
            if (want[column] == shown[column]) continue;
        }
        if (at_row_ == row && at_column_ >= 0 && at_column_ < column) {
            const int from = at_column_;
            size_t bytes = 0;
            bool same_colours = true;
            for (int c = from; c < column && same_colours; ++c) {
                same_colours = want[c].attribute == attribute_;
                bytes += video::cp437::utf8(want[c].character).size();
            }
            const size_t move = 4 + digits(row + 1) + digits(column + 1);
            if (same_colours && bytes < move) {
                for (int c = from; c < column; ++c) paint(out, row, c, want[c]);
            }
        }
        paint(out, row, column, want[column]);
        shown[column] = want[column];
    }
}

bool Renderer::status_over() const {
    return status_over_screen_ && !status_.empty() && rows_ <= kRows;
}

Cell Renderer::status_cell(int column) const {
    const size_t at = static_cast<size_t>(column);
    return Cell{at < status_.size() ? static_cast<uint8_t>(status_[at]) : uint8_t{' '},
                kStatusAttribute};
}

// The first PC row in view: kept while the cursor's row is in view, else the
// nearest that shows it.
int Renderer::first_row_for(int cursor_row) const {
    const int height = view_rows();
    const int first = std::clamp(first_, 0, kRows - height);
    if (cursor_row < first) return cursor_row;
    if (cursor_row >= first + height) return cursor_row - height + 1;
    return first;
}

// The view moved down `rows` rows (a view's height at most) of the document that is
// the rows scrolled off since the last frame followed by the model. The rows leaving
// the view's top are brought up to what they were when they left, then line feeds
// at the view's bottom push them into the terminal's history.
void Renderer::scroll(std::string& out, const video::TextScreen& screen, int rows) {
    const int height = view_rows();
    const video::Scrolled& scrolled = screen.scrolled;
    for (int k = 0; k < rows; ++k) {
        // first_ + k < kRows, and below scrolled.count only within the rows kept
        const auto j = static_cast<uint64_t>(first_ + k);
        draw_row(out, k,
                 j < scrolled.count ? &scrolled.rows[j * kColumns]
                                    : &screen.cells[(j - scrolled.count) * kColumns],
                 false);
    }
    move_to(out, 0, height - 1);
    colours(out, scrolled.fill);  // the rows that come in are blanks in these colours
    out.append(static_cast<size_t>(rows), '\n');
    const auto view_end = shown_.begin() + height * kColumns;
    std::move(shown_.begin() + rows * kColumns, view_end, shown_.begin());
    std::fill(view_end - rows * kColumns, view_end, Cell{' ', scrolled.fill});
}

// What is drawn outside the PC's screen: the status row under it, when the
// terminal has that row.
void Renderer::draw_outside(std::string& out, bool whole) {
    if (rows_ <= kRows) return;
    if (status_ == status_drawn_ && !(whole && !status_.empty())) return;
    if (status_.empty()) {
        move_to(out, 0, kRows);
        out += "\x1b[0m\x1b[K";
        attribute_ = -1;
    } else {
        for (int column = 0; column < kColumns; ++column)
            paint(out, kRows, column, status_cell(column));
    }
    status_drawn_ = status_;
}

bool Renderer::pending(const video::TextScreen& screen) const {
    return too_small() || whole_ || screen.changes != changes_seen_ || bells_ > 0 ||
           status_changed_ || first_row_for(screen.cursor_row) != first_;
}

std::string Renderer::frame(video::TextScreen& screen) {
    std::string out;
    video::Scrolled& scrolled = screen.scrolled;
    if (too_small()) {
        if (!message_shown_) {
            out = kClear;
            append_words(out, too_small_words_ ? too_small_words_(columns_, rows_)
                                               : std::to_string(columns_) + " x " +
                                                     std::to_string(rows_) + " < 80 x 24");
            message_shown_ = true;
            whole_ = true;
            at_column_ = at_row_ = attribute_ = -1;
            cursor_visible_ = -1;
            status_drawn_.clear();
        }
        for (; bells_ > 0; --bells_) out += '\a';
        draw_title(out);
        scrolled.count = 0;
        scrolled.kept = 0;
        return out;
    }
    if (!pending(screen)) return out;
    const int first = first_row_for(screen.cursor_row);

    const bool whole = whole_;
    const int height = view_rows();
    if (whole) {
        out = kClear;
        at_column_ = at_row_ = 0;
        if (rows_ > kRows) {
            char region[32];
            std::snprintf(region, sizeof region, "\x1b[1;%dr", kRows);
            out += region;  // and the cursor home
            region_set_ = true;
        } else if (region_set_) {
            out += "\x1b[r";
            region_set_ = false;
        }
        attribute_ = -1;
        whole_ = false;
        message_shown_ = false;
        status_drawn_.clear();
    } else {
        // More than a view's height since the last frame (a flood faster than the
        // screen): the terminal never showed those rows, and the frame is drawn as
        // the differences alone, which cost least.
        const auto scrolled_rows = static_cast<int>(std::min<uint64_t>(scrolled.count, kRows + 1));
        const int rows = scrolled_rows + first - first_;
        if (rows > 0 && rows <= height) scroll(out, screen, rows);
    }
    // A view that stayed where it was, under a status row as it was, differs from
    // what is shown only in the rows written since the last frame.
    const bool view_kept = !whole && scrolled.count == 0 && first == first_ && !status_changed_;
    first_ = first;
    scrolled.count = 0;
    scrolled.kept = 0;

    for (int row = 0; row < height; ++row) {
        if (row == 0 && status_over()) {
            std::array<Cell, kColumns> status;
            for (int column = 0; column < kColumns; ++column) status[column] = status_cell(column);
            draw_row(out, row, status.data(), whole);
        } else if (!view_kept || (screen.touched_rows >> (first_ + row) & 1u)) {
            draw_row(out, row, &screen.cells[static_cast<size_t>((first_ + row) * kColumns)],
                     whole);
        }
    }
    screen.touched_rows = 0;
    draw_outside(out, whole);
    draw_title(out);
    if (screen.cursor_visible()) {
        move_to(out, screen.cursor_column, screen.cursor_row - first_);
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
    status_changed_ = false;
    return out;
}

Restore Renderer::restore() const {
    Restore restore;
    restore.title_pushed = title_pushed_;
    restore.region_set = region_set_;
    restore.status_drawn = !status_drawn_.empty();
    restore.row = static_cast<uint8_t>(too_small() ? kRows : view_rows());
    return restore;
}

std::string Renderer::finish() {
    char bytes[host::kRestoreBytes];
    const std::string out(bytes, host::restore_bytes(restore(), bytes));
    title_pushed_ = false;
    title_drawn_.clear();
    return out;
}

}  // namespace pc::console
