// The renderer's bytes: glyphs as UTF-8, the PC's colours as ANSI's, only what
// changed, the model's bytes never raw, the message of a small terminal.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/cp437.h"
#include "pc/host/renderer.h"
#include "pc/video/text_screen.h"

namespace {

using pc::host::Renderer;
using pc::video::Cell;
using pc::video::TextScreen;

void put(TextScreen& screen, int column, int row, uint8_t character, uint8_t attribute) {
    screen.at(column, row) = Cell{character, attribute};
    ++screen.changes;
}

TEST(RendererTest, TheFirstFrameClearsAndDrawsEverythingLaterOnlyChanges) {
    TextScreen screen;
    Renderer renderer;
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
        Renderer renderer;
        put(screen, 0, 0, 'A', row.attribute);
        EXPECT_NE(renderer.frame(screen).find(std::string(row.sgr) + "A"), std::string::npos)
            << int(row.attribute);
    }
}

TEST(RendererTest, TheModelsBytesNeverGoRaw) {
    TextScreen screen;
    Renderer renderer;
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
    Renderer renderer;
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
    Renderer renderer;
    renderer.resize(70, 20);
    const std::string message = renderer.frame(screen);
    EXPECT_NE(message.find("80 x 25"), std::string::npos);
    EXPECT_NE(message.find("70 x 20"), std::string::npos);
    EXPECT_NE(message.find("peque\xc3\xb1o"), std::string::npos);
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
    Renderer renderer;
    (void)renderer.frame(screen);
    renderer.bell();
    EXPECT_EQ(renderer.frame(screen), "\a");
    for (int i = 0; i < 50; ++i) renderer.bell();
    EXPECT_EQ(renderer.frame(screen), "\a\a\a");
    EXPECT_EQ(renderer.frame(screen), "");
}

TEST(RendererTest, TheEndLeavesTheDrawingAndPutsTheCursorBelow) {
    Renderer renderer;
    EXPECT_EQ(renderer.finish(), "\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
}

TEST(RendererTest, LowCodesAreThePcSymbols) {
    const char32_t expected[32] = {U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                                   U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§',
                                   U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
    for (int code = 0; code < 32; ++code) {
        EXPECT_EQ(pc::host::cp437::unicode(static_cast<uint8_t>(code)), expected[code]) << code;
    }
    EXPECT_EQ(pc::host::cp437::unicode(0x7F), U'⌂');
    EXPECT_EQ(pc::host::cp437::utf8(0xB3), "\xe2\x94\x82");  // │
    EXPECT_EQ(pc::host::cp437::utf8(0xA2), "\xc3\xb3");      // ó
}

}  // namespace
