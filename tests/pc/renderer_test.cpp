// The renderer's bytes: glyphs as UTF-8, the PC's colours as ANSI's, only what
// changed, the model's bytes never raw, the message of a small terminal; the
// screen's scrolls as the terminal's, into its history; 24 rows; the status row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "pc/console/console.h"
#include "pc/console/renderer.h"
#include "pc/video/cp437.h"
#include "pc/video/text_screen.h"

namespace {

using pc::console::Renderer;
using pc::video::Cell;
using pc::video::TextScreen;

// A terminal as the renderer's bytes leave it: its rows, the rows that scrolled off
// its top (its history, as tmux and xterm keep it: from a scroll region that starts
// at the top), the cursor. It knows the sequences the renderer sends and fails the
// test on any other.
class Terminal {
  public:
    Terminal(int columns, int rows)
        : columns_(columns), rows_(rows), bottom_(rows - 1), cells_(rows, blank_row()) {}

    void take(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            const auto c = static_cast<unsigned char>(bytes[at]);
            if (c == 0x1b) {
                at = sequence(bytes, at);
            } else if (c == '\n') {
                line_feed();
                ++at;
            } else if (c == '\r') {
                column_ = 0;
                wrap_ = false;
                ++at;
            } else if (c == '\a') {
                ++at;
            } else {
                const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                put(bytes.substr(at, length));
                at += length;
            }
        }
    }
    std::vector<std::string> screen() const {
        std::vector<std::string> rows;
        for (const auto& row : cells_) rows.push_back(text(row));
        return rows;
    }
    std::vector<std::string> history;
    std::string title;
    int column() const { return column_; }
    int row() const { return row_; }
    bool region_whole() const { return top_ == 0 && bottom_ == rows_ - 1; }

  private:
    using Row = std::vector<std::string>;
    Row blank_row() const { return Row(static_cast<size_t>(columns_), " "); }
    static std::string text(const Row& row) {
        std::string out;
        for (const auto& glyph : row) out += glyph;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    size_t sequence(const std::string& bytes, size_t at) {
        if (bytes.at(at + 1) == ']') {  // the window title, to the BEL
            const size_t end = bytes.find('\a', at);
            EXPECT_EQ(bytes.substr(at + 2, 2), "2;");
            title = bytes.substr(at + 4, end - at - 4);
            return end + 1;
        }
        EXPECT_EQ(bytes.at(at + 1), '[') << at;
        size_t end = at + 2;
        const bool private_mode = bytes[end] == '?';
        if (private_mode) ++end;
        std::vector<int> numbers{0};
        for (; std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'; ++end) {
            if (bytes[end] == ';')
                numbers.push_back(0);
            else
                numbers.back() = numbers.back() * 10 + (bytes[end] - '0');
        }
        const char final = bytes[end];
        auto number = [&](size_t i, int otherwise) {
            return i < numbers.size() && numbers[i] > 0 ? numbers[i] : otherwise;
        };
        wrap_ = false;
        if (private_mode) {
            EXPECT_TRUE(numbers[0] == 25 && (final == 'h' || final == 'l')) << final;
        } else if (final == 'H') {
            row_ = number(0, 1) - 1;
            column_ = number(1, 1) - 1;
        } else if (final == 'J') {
            EXPECT_EQ(numbers[0], 2);
            for (auto& row : cells_) row = blank_row();
        } else if (final == 'K') {
            for (int c = column_; c < columns_; ++c) cells_[row_][c] = " ";
        } else if (final == 'r') {
            top_ = number(0, 1) - 1;
            bottom_ = number(1, rows_) - 1;
            row_ = column_ = 0;
        } else if (final == 't') {  // the title kept and given back
            EXPECT_TRUE(numbers[0] == 22 || numbers[0] == 23) << numbers[0];
        } else {
            EXPECT_EQ(final, 'm');
        }
        return end + 1;
    }
    void line_feed() {
        wrap_ = false;
        if (row_ != bottom_) {
            row_ = std::min(row_ + 1, rows_ - 1);
            return;
        }
        if (top_ == 0) history.push_back(text(cells_[0]));
        cells_.erase(cells_.begin() + top_);
        cells_.insert(cells_.begin() + bottom_, blank_row());
    }
    void put(const std::string& glyph) {
        if (wrap_) {
            column_ = 0;
            line_feed();
        }
        cells_[row_][column_] = glyph;
        if (column_ == columns_ - 1)
            wrap_ = true;
        else
            ++column_;
    }

    int columns_;
    int rows_;
    int top_ = 0;
    int bottom_;
    std::vector<Row> cells_;
    int column_ = 0;
    int row_ = 0;
    bool wrap_ = false;
};

// The PC's rows as the terminal should show them, from the first one given.
std::vector<std::string> model_rows(int first, int count) {
    std::vector<std::string> rows;
    const pc::video::TextScreen& screen = pc::video::text_screen();  // read, not touched
    for (int row = first; row < first + count; ++row) {
        std::string text;
        for (int column = 0; column < pc::video::kColumns; ++column) {
            text += pc::video::cp437::utf8(screen.at(column, row).character);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows.push_back(text);
    }
    return rows;
}

void put(TextScreen& screen, int column, int row, uint8_t character, uint8_t attribute) {
    screen.at(column, row) = Cell{character, attribute};
    ++screen.changes;
}

TEST(RendererTest, TheFirstFrameClearsAndDrawsEverythingLaterOnlyChanges) {
    TextScreen screen;
    Renderer renderer{"orbita"};
    const std::string first = renderer.frame(screen);
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_GE(first.size(), 80u * 25u);
    EXPECT_EQ(renderer.frame(screen), "");  // nothing changed

    put(screen, 10, 3, 0xCD, 0x07);
    put(screen, 11, 3, 0xBB, 0x07);
    const std::string second = renderer.frame(screen);
    // hidden while drawn, placed once, the two glyphs in a row, the cursor back
    EXPECT_EQ(second, "\x1b[?25l\x1b[4;11H\xe2\x95\x90\xe2\x95\x97\x1b[1;1H\x1b[?25h");

    ++screen.changes;  // touched, but the same cells
    EXPECT_EQ(renderer.frame(screen), "");
}

// Text typed where the cursor stands is drawn with the cursor left shown: it moves on
// with the glyphs, as it does for any program's output. A frame that draws away from
// it hides it first.
TEST(RendererTest, TextAtTheCursorKeepsItShownAndTextElsewhereHidesIt) {
    TextScreen screen;
    Renderer renderer{"orbita"};
    (void)renderer.frame(screen);
    put(screen, 0, 0, 'o', 0x07);
    put(screen, 1, 0, 'k', 0x07);
    screen.cursor_column = 2;
    EXPECT_EQ(renderer.frame(screen), "ok");
    put(screen, 2, 0, '!', 0x07);
    put(screen, 5, 4, '*', 0x07);
    screen.cursor_column = 3;
    EXPECT_EQ(renderer.frame(screen), "!\x1b[?25l\x1b[5;6H*\x1b[1;4H\x1b[?25h");
}

TEST(RendererTest, PcColoursAreNotAnsiColours) {
    struct Row {
        uint8_t attribute;
        const char* sgr;
    };
    const Row rows[] = {
        {0x07, "\x1b[37;40m"}, {0x14, "\x1b[31;44m"}, {0x41, "\x1b[34;41m"}, {0x06, "\x1b[33;40m"},
        {0x0E, "\x1b[93;40m"}, {0x73, "\x1b[36;47m"}, {0x65, "\x1b[35;43m"}, {0x08, "\x1b[90;40m"},
        {0x0F, "\x1b[97;40m"}, {0x9C, "\x1b[91;44m"},  // the blink bit is not a colour
    };
    for (const Row& row : rows) {
        TextScreen screen;
        Renderer renderer{"orbita"};
        put(screen, 0, 0, 'A', row.attribute);
        EXPECT_NE(renderer.frame(screen).find(std::string(row.sgr) + "A"), std::string::npos)
            << int(row.attribute);
    }
}

TEST(RendererTest, TheModelsBytesNeverGoRaw) {
    TextScreen screen;
    Renderer renderer{"orbita"};
    const uint8_t controls[] = {0x00, 0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F, 0x9B};
    int column = 0;
    for (const uint8_t c : controls) put(screen, column++, 0, c, 0x07);
    const std::string out = renderer.frame(screen);
    for (const char raw : {'\a', '\b', '\n', '\r', '\x7f'}) {
        EXPECT_EQ(out.find(raw), std::string::npos) << int(raw);
    }
    EXPECT_NE(out.find(" \xe2\x80\xa2\xe2\x97\x98\xe2\x97\x99\xe2\x99\xaa\xe2\x86\x90\xe2\x8c\x82"
                       "\xc2\xa2"),
              std::string::npos);  // blank • ◘ ◙ ♪ ← ⌂ ¢
    // every ESC begins one of the renderer's own sequences
    for (size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
        EXPECT_EQ(out[at + 1], '[') << at;
    }
}

TEST(RendererTest, TheCursorIsPlacedShownAndHidden) {
    TextScreen screen;
    Renderer renderer{"orbita"};
    (void)renderer.frame(screen);
    screen.cursor_column = 5;
    screen.cursor_row = 13;
    ++screen.changes;
    EXPECT_EQ(renderer.frame(screen), "\x1b[14;6H");
    screen.cursor_start = 0x20;
    ++screen.changes;
    EXPECT_EQ(renderer.frame(screen), "\x1b[?25l");
    screen.cursor_start = 6;
    ++screen.changes;
    EXPECT_EQ(renderer.frame(screen), "\x1b[?25h");
}

TEST(RendererTest, ASmallTerminalGetsTheMessageAndAWholeRedrawWhenLargeEnough) {
    TextScreen screen;
    put(screen, 0, 0, 0xC9, 0x07);
    Renderer renderer{"orbita", [](int columns, int rows) {
                          return "small\x1b[2J: " + std::to_string(columns) + " x " +
                                 std::to_string(rows);
                      }};
    renderer.resize(70, 20);
    const std::string message = renderer.frame(screen);
    EXPECT_NE(message.find("small[2J: 70 x 20"), std::string::npos)
        << "the program's words, without their control characters";
    EXPECT_EQ(message.find("\xe2\x95\x94"), std::string::npos);  // no screen drawn
    put(screen, 1, 0, 'x', 0x07);
    EXPECT_EQ(renderer.frame(screen), "");  // said once per size

    renderer.resize(60, 24);
    EXPECT_NE(renderer.frame(screen).find("60 x 24"), std::string::npos);

    renderer.resize(100, 30);
    const std::string redraw = renderer.frame(screen);
    EXPECT_EQ(redraw.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(redraw.find("\xe2\x95\x94x"), std::string::npos);
}

TEST(RendererTest, BellsGoWithTheNextFrameAFewAtMost) {
    TextScreen screen;
    Renderer renderer{"orbita"};
    (void)renderer.frame(screen);
    renderer.bell();
    EXPECT_EQ(renderer.frame(screen), "\a");
    for (int i = 0; i < 50; ++i) renderer.bell();
    EXPECT_EQ(renderer.frame(screen), "\a\a\a");
    EXPECT_EQ(renderer.frame(screen), "");
}

TEST(RendererTest, TheEndLeavesTheDrawingAndPutsTheCursorBelow) {
    Renderer renderer{"orbita"};
    EXPECT_EQ(renderer.finish(), "\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
    TextScreen screen;
    renderer.resize(80, 24);
    (void)renderer.frame(screen);
    EXPECT_EQ(renderer.finish(), "\x1b[0m\x1b[24;1H\r\n\x1b[?25h");
    renderer.resize(80, 30);
    renderer.set_status("perdido", false);
    (void)renderer.frame(screen);
    // the title the terminal had back, the scroll region back, the status row
    // cleared, the cursor on it
    EXPECT_EQ(renderer.finish(), "\x1b[0m\x1b[23;0t\x1b[r\x1b[25;1H\r\n\x1b[K\x1b[?25h");
}

// The title the terminal had is pushed with the first title shown, and the end pops it
// once: finish, and the bytes a signal handler makes of restore(), are the same.
TEST(RendererTest, TheEndPopsTheTitleOnlyWhenOneWasPushed) {
    const auto restore_of = [](const Renderer& renderer) {
        char bytes[pc::host::kRestoreBytes];
        return std::string(bytes, pc::host::restore_bytes(renderer.restore(), bytes));
    };
    TextScreen screen;
    Renderer renderer{"orbita"};
    (void)renderer.frame(screen);
    EXPECT_EQ(restore_of(renderer), "\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
    renderer.set_progress("carga");
    EXPECT_NE(renderer.frame(screen).find("\x1b[22;0t\x1b]2;carga\a"), std::string::npos);
    const std::string pops = "\x1b[0m\x1b[23;0t\x1b[25;1H\r\n\x1b[?25h";
    EXPECT_EQ(restore_of(renderer), pops);
    EXPECT_EQ(renderer.finish(), pops);
    EXPECT_EQ(renderer.finish(), "\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
    EXPECT_EQ(restore_of(renderer), "\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
}

// The board's lines through the console's teletype, a frame after every few of
// them, as the terminal loop flushes.
class ScrollTest : public ::testing::Test {
  protected:
    void SetUp() override { console_test::power_on_headless(false); }
    void TearDown() override { pc::power_off(); }
    static void print(int line) {
        pc::console::write_stdout("line " + std::to_string(line) + " of the board\n");
    }
    static std::vector<std::string> lines(int from, int to) {
        std::vector<std::string> out;
        for (int line = from; line < to; ++line)
            out.push_back("line " + std::to_string(line) + " of the board");
        return out;
    }
    void frame(Renderer& renderer, Terminal& terminal) {
        terminal.take(renderer.frame(pc::video::text_screen()));
        std::vector<std::string> shown = terminal.screen();
        shown.resize(static_cast<size_t>(renderer.view_rows()));
        EXPECT_EQ(shown, model_rows(renderer.first_row(), renderer.view_rows()));
        const auto& screen = pc::video::text_screen();
        EXPECT_EQ(terminal.row(), screen.cursor_row - renderer.first_row());
        EXPECT_EQ(terminal.column(), screen.cursor_column);
    }
};

// Every way the screen changes between two frames shows in the next: a line of
// text, a window scrolled by the video BIOS (rows moved, not written one by one), a
// rectangle blanked, a single cell; the rows nothing touched are not looked at.
TEST_F(ScrollTest, EveryChangeOfTheModelShowsInTheNextFrame) {
    pc::video::clear_for_mode(3);
    Renderer renderer{"orbita"};
    renderer.resize(80, 25);
    Terminal terminal(80, 25);
    for (int line = 0; line < 20; ++line) print(line);
    frame(renderer, terminal);
    pc::video::scroll_up(2, 5, 3, 40, 12, 0x07);
    frame(renderer, terminal);
    pc::video::scroll_up(3, 0, 2, 79, 13, 0x07);  // whole rows: moved at once
    frame(renderer, terminal);
    pc::video::blank(0, 14, 79, 15, 0x07);
    frame(renderer, terminal);
    pc::video::text_screen().at(70, 22) = pc::video::Cell{'#', 0x07};
    ++pc::video::text_screen().changes;
    frame(renderer, terminal);
    print(20);
    frame(renderer, terminal);
}

TEST_F(ScrollTest, RowsThatScrollOffGoIntoTheTerminalsHistoryWholeAndInOrder) {
    for (const int rows : {25, 24, 30}) {
        SCOPED_TRACE(rows);
        pc::video::clear_for_mode(3);
        Renderer renderer{"orbita"};
        renderer.resize(80, rows);
        Terminal terminal(80, rows);
        frame(renderer, terminal);
        // up to a whole screen between two frames: every row that left is kept
        for (int line = 0, burst = 0; line < 200; ++burst) {
            for (int k = 0; k <= burst % 25 && line < 200; ++k) print(line++);
            frame(renderer, terminal);
        }
        // the model shows 176 to 199 and the cursor's blank row
        std::vector<std::string> seen = terminal.history;
        for (const auto& row : terminal.screen()) seen.push_back(row);
        std::vector<std::string> all = lines(0, 200);
        all.emplace_back();
        if (rows > 25) {
            all.resize(all.size() + static_cast<size_t>(rows - 25));  // the rows under
        }
        EXPECT_EQ(seen, all);
    }
}

// Between two frames more rows than the view holds: that frame is drawn by its
// differences (the history does not get them), the next ones scroll again.
TEST_F(ScrollTest, AFloodFasterThanTheScreenIsLeftOutOfTheHistory) {
    Renderer renderer{"orbita"};
    Terminal terminal(80, 25);
    int line = 0;
    while (line < 30) print(line++);
    frame(renderer, terminal);
    for (const int burst : {3, 26, 1, 25, 97, 2}) {
        const int first = line;
        for (int k = 0; k < burst; ++k) print(line++);
        const size_t before = terminal.history.size();
        frame(renderer, terminal);
        const std::vector<std::string> added(terminal.history.begin() + static_cast<long>(before),
                                             terminal.history.end());
        EXPECT_EQ(added, burst > 25 ? lines(0, 0) : lines(first - 24, line - 24)) << burst;
    }
}

TEST_F(ScrollTest, AScrolledLineCostsTheLineFeedAndTheNewRowOnly) {
    Renderer renderer{"orbita"};
    Terminal terminal(80, 25);
    for (int line = 0; line < 30; ++line) print(line);
    frame(renderer, terminal);
    print(30);
    EXPECT_EQ(renderer.frame(pc::video::text_screen()),
              "\n\x1b[?25l\x1b[24;1Hline 30 of the board\x1b[25;1H\x1b[?25h");
}

TEST_F(ScrollTest, TwentyFourRowsShowTheCursorsRowAndTheRowsNearIt) {
    Renderer renderer{"orbita"};
    renderer.resize(80, 24);
    Terminal terminal(80, 24);
    pc::console::write_stdout("title\n");
    frame(renderer, terminal);
    EXPECT_EQ(renderer.first_row(), 0) << "the top rows while the cursor is among them";
    EXPECT_EQ(terminal.screen()[0], "title");

    pc::console::gotoxy(1, 25);
    pc::console::put('x');
    frame(renderer, terminal);
    EXPECT_EQ(renderer.first_row(), 1);
    EXPECT_EQ(terminal.history, std::vector<std::string>{"title"});

    pc::console::gotoxy(1, 1);
    frame(renderer, terminal);
    EXPECT_EQ(renderer.first_row(), 0);
    EXPECT_EQ(terminal.screen()[0], "title");
}

TEST_F(ScrollTest, TheStatusIsOutsideThePcsScreenAndNeverInTheHistory) {
    for (const int rows : {25, 30}) {
        SCOPED_TRACE(rows);
        pc::video::clear_for_mode(3);
        Renderer renderer{"orbita"};
        renderer.resize(80, rows);
        Terminal terminal(80, rows);
        for (int line = 0; line < 30; ++line) print(line);
        frame(renderer, terminal);
        const size_t history = terminal.history.size();

        renderer.set_progress("orbita COM1: terminal");
        renderer.set_status("COM1 perdido", true);
        terminal.take(renderer.frame(pc::video::text_screen()));
        const int status_row = rows > 25 ? 25 : 0;
        EXPECT_EQ(terminal.screen()[static_cast<size_t>(status_row)], "COM1 perdido");
        EXPECT_EQ(terminal.title, "orbita: COM1 perdido") << "the title says it too";

        print(30);
        terminal.take(renderer.frame(pc::video::text_screen()));
        EXPECT_EQ(terminal.screen()[static_cast<size_t>(status_row)], "COM1 perdido");
        ASSERT_EQ(terminal.history.size(), history + 1);
        EXPECT_EQ(terminal.history.back(), "line 6 of the board");

        renderer.set_status("", true);
        frame(renderer, terminal);
        if (rows > 25) {
            EXPECT_EQ(terminal.screen()[25], "orbita COM1: terminal");
        }
        EXPECT_EQ(terminal.title, "orbita COM1: terminal");
    }
}

// The terminal draws at a rest only what is pending: every change that gives a frame
// bytes is pending until that frame, and nothing is after it.
TEST_F(ScrollTest, WhatGivesAFrameBytesIsPendingUntilTheFrame) {
    pc::video::clear_for_mode(3);
    TextScreen& screen = pc::video::text_screen();
    Renderer renderer{"orbita"};
    renderer.resize(80, 25);
    EXPECT_TRUE(renderer.pending(screen));  // the first frame draws everything
    (void)renderer.frame(screen);
    EXPECT_FALSE(renderer.pending(screen));
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a line", [] { print(1); }},
        {"the cursor alone", [] { pc::video::set_cursor(10, 5); }},
        {"a bell", [&] { renderer.bell(); }},
        {"a status", [&] { renderer.set_status("COM1 perdido", true); }},
        {"the status gone", [&] { renderer.set_status("", true); }},
        {"a progress", [&] { renderer.set_progress("Cargando 10%"); }},
        {"a screenful of lines",
         [] {
             for (int line = 0; line < 30; ++line) print(line);
         }},
        {"a window scrolled", [] { pc::video::scroll_up(2, 5, 3, 40, 12, 0x07); }},
        {"a resize", [&] { renderer.resize(100, 30); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_TRUE(renderer.pending(screen));
        EXPECT_NE(renderer.frame(screen), "");
        EXPECT_FALSE(renderer.pending(screen));
    }
}

TEST(RendererTest, LowCodesAreThePcSymbols) {
    const char32_t expected[32] = {U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                                   U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§',
                                   U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
    for (int code = 0; code < 32; ++code) {
        EXPECT_EQ(pc::video::cp437::unicode(static_cast<uint8_t>(code)), expected[code]) << code;
    }
    EXPECT_EQ(pc::video::cp437::unicode(0x7F), U'⌂');
    EXPECT_EQ(pc::video::cp437::utf8(0xB3), "\xe2\x94\x82");  // │
    EXPECT_EQ(pc::video::cp437::utf8(0xA2), "\xc3\xb3");      // ó
}

}  // namespace
