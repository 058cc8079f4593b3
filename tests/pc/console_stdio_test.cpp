// Standard output and input through the console: the teletype rules as printf
// meets them, and the echoed line input that fgets(stdin) reads.
//
// While the console holds stdout, what GoogleTest prints would land on the screen
// model, so each case records what it saw, the machine is powered off, and only
// then is it checked. What printf wrote reaches the screen at the program's next PC
// operation; a case that looks at the screen model itself syncs first.
#include <gtest/gtest.h>
#include <pc/conio.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console_fixture.h"
#include "pc/console/console.h"
#include "pc/console/console_stdio.h"
#include "pc/console/keyboard.h"

namespace {

using console_test::attribute_at;
using console_test::cursor;
using console_test::row_text;

struct Seen {
    std::vector<std::string> rows;  // rows 0-24
    std::string cursor;
    std::vector<int> attributes;  // row 0, columns 0-9
    unsigned long bells = 0;
    std::string got;  // what the case read from stdin
};

Seen run(const std::function<void(Seen&)>& steps) {
    console_test::power_on_headless(true);
    Seen seen;
    steps(seen);
    pc::console_stdio::sync();  // the program's next PC operation would do it
    for (int row = 0; row < 25; ++row) seen.rows.push_back(row_text(row));
    for (int column = 0; column < 10; ++column) seen.attributes.push_back(attribute_at(column, 0));
    seen.cursor = cursor();
    seen.bells = pc::console::bells();
    pc::power_off();
    return seen;
}

std::string padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
}

TEST(ConsoleStdioTest, TeletypeRules) {
    struct Case {
        const char* name;
        std::function<void(Seen&)> steps;
        std::vector<std::string> top_rows;  // rows from 0, as far as given
        std::string cursor;
        unsigned long bells = 0;
    };
    const std::vector<Case> cases = {
        {"'\\n' goes as CR LF", [](Seen&) { std::printf("ab\ncd"); }, {"ab", "cd"}, "2,1"},
        {"puts ends the line", [](Seen&) { std::puts("x"); }, {"x", ""}, "0,1"},
        {"CR to column 1, the line kept", [](Seen&) { std::printf("abc\rX"); }, {"Xbc"}, "1,0"},
        {"BS one column left without erasing",
         [](Seen&) { std::printf("abc\b\bX"); },
         {"aXc"},
         "2,0"},
        {"BS at column 1 stays", [](Seen&) { std::printf("\bX"); }, {"X"}, "1,0"},
        {"LF one row down, same column",
         [](Seen&) {
             std::printf("ab");
             pc::console_stdio::sync();
             pc::console::teletype(10);  // printf's '\n' always brings the CR
             std::printf("c");
         },
         {"ab", "  c"},
         "3,1"},
        {"TAB to the next multiple of 8",
         [](Seen&) { std::printf("\tA1234567\tB\tC"); },
         {"        A1234567        B       C"},
         "33,0"},
        {"BEL rings and draws nothing", [](Seen&) { std::printf("a\ab"); }, {"ab"}, "2,0", 1},
        {"other controls and high codes are glyphs",
         [](Seen&) { std::printf("%c%c%c%c", 0x1B, 0x01, 0xFF, 0x0C); },
         {"\x1b\x01\xff\x0c"},
         "4,0"},
        {"column 80 wraps to the next row",
         [](Seen&) {
             gotoxy(79, 1);
             std::printf("abc");
         },
         {padded(std::string(78, ' ') + "ab"), "c"},
         "1,1"},
        {"output continues at gotoxy's position",
         [](Seen&) {
             gotoxy(5, 2);
             std::printf("Hola");
         },
         {"", "    Hola"},
         "8,1"},
    };
    for (const Case& c : cases) {
        const Seen seen = run(c.steps);
        SCOPED_TRACE(c.name);
        for (size_t row = 0; row < c.top_rows.size(); ++row) {
            EXPECT_EQ(seen.rows[row], padded(c.top_rows[row])) << "row " << row;
        }
        EXPECT_EQ(seen.cursor, c.cursor);
        EXPECT_EQ(seen.bells, c.bells);
    }
}

TEST(ConsoleStdioTest, PrintedTextTakesTheCurrentColours) {
    const Seen seen = run([](Seen&) {
        textcolor(2);
        textbackground(4);
        std::printf("ab\t");
    });
    EXPECT_EQ(seen.attributes[0], 0x42);
    EXPECT_EQ(seen.attributes[7], 0x42);  // the TAB's blanks too
    EXPECT_EQ(seen.attributes[8], 0x07);
}

TEST(ConsoleStdioTest, TheBottomRowScrollsTheWholeScreenUp) {
    const Seen seen = run([](Seen&) {
        window(1, 1, 40, 10);  // a conio window does not bound the teletype
        std::printf("top");
        gotoxy(1, 2);
        std::printf("second");
        window(1, 1, 80, 25);
        gotoxy(74, 25);
        std::printf("bottom\nnext");
    });
    EXPECT_EQ(seen.rows[0], padded("second"));
    EXPECT_EQ(seen.rows[23], padded(std::string(73, ' ') + "bottom"));
    EXPECT_EQ(seen.rows[24], padded("next"));
    EXPECT_EQ(seen.cursor, "4,24");
}

// Printed text waits in the stream; a PC operation that shows or looks at the screen
// finds it there first, in the order the program wrote.
TEST(ConsoleStdioTest, WhatWasPrintedIsOnTheScreenBeforeTheNextOperation) {
    int column_after_printf = 0;
    const Seen seen = run([&](Seen&) {
        std::printf("ab");
        column_after_printf = wherex();
        cputs("c");
        std::printf("d");
        gotoxy(1, 3);
        std::printf("e");
    });
    EXPECT_EQ(column_after_printf, 3);
    EXPECT_EQ(seen.rows[0], padded("abcd"));
    EXPECT_EQ(seen.rows[2], padded("e"));
}

TEST(ConsoleStdioTest, LineInputEchoesEditsAndEndsWithEnter) {
    const Seen seen = run([](Seen& seen) {
        gotoxy(1, 5);
        std::printf("Nombre: ");
        // Backspace as DEL and as 8, an extended key ignored, Backspace on an empty
        // line doing nothing, UTF-8 taken as code page 437.
        pc::keyboard::type_keys(
            "\x7f"
            "ab\x7f"
            "c\x1b[Ad\x08"
            "e\xc3\xb1\r");
        char buffer[128] = {};
        if (std::fgets(buffer, sizeof buffer, stdin)) seen.got = buffer;
    });
    EXPECT_EQ(seen.got, "ace\xA4\n");
    EXPECT_EQ(seen.rows[4], padded("Nombre: ace\xA4"));
    EXPECT_EQ(seen.cursor, "0,5");  // Enter echoed CR LF
    EXPECT_EQ(seen.bells, 0u);
}

TEST(ConsoleStdioTest, LineInputTakesAtMost255AndRingsForMore) {
    const Seen seen = run([](Seen& seen) {
        pc::keyboard::type_keys(std::string(258, 'x') + "\x7fy\r");
        char buffer[512] = {};
        if (std::fgets(buffer, sizeof buffer, stdin)) seen.got = buffer;
    });
    EXPECT_EQ(seen.got, std::string(254, 'x') + "y\n");
    EXPECT_EQ(seen.bells, 3u);
    EXPECT_EQ(seen.rows[2], std::string(80, 'x'));
    EXPECT_EQ(seen.rows[3], padded(std::string(14, 'x') + "y"));
}

TEST(ConsoleStdioTest, EscCancelsTheLineAsAReadErrorAndTheNextLineIsRead) {
    const Seen seen = run([](Seen& seen) {
        pc::keyboard::type_keys("ab\x1b");
        char buffer[128] = {};
        errno = 0;
        seen.got = std::fgets(buffer, sizeof buffer, stdin) ? "line" : "NULL";
        seen.got += ferror(stdin) ? " error" : " no error";
        seen.got += errno == ECANCELED ? " ECANCELED|" : " other|";
        clearerr(stdin);
        pc::keyboard::type_keys("c\r");
        if (std::fgets(buffer, sizeof buffer, stdin)) seen.got += buffer;
    });
    EXPECT_EQ(seen.got, "NULL error ECANCELED|c\n");
    EXPECT_EQ(seen.rows[0], padded("ab"));  // Esc echoed CR LF, as Enter does
    EXPECT_EQ(seen.rows[1], padded("c"));
}

TEST(ConsoleStdioTest, BackspaceErasesBackOverTheWrapOfTheEcho) {
    const Seen seen = run([](Seen& seen) {
        gotoxy(78, 1);
        pc::keyboard::type_keys(
            "abc\x7f\x7f"
            "d\r");
        char buffer[128] = {};
        if (std::fgets(buffer, sizeof buffer, stdin)) seen.got = buffer;
    });
    EXPECT_EQ(seen.got, "ad\n");
    EXPECT_EQ(seen.rows[0], padded(std::string(77, ' ') + "ad"));
    EXPECT_EQ(seen.rows[1], padded(""));  // the 'c' that wrapped is gone
    EXPECT_EQ(seen.cursor, "0,1");
}

TEST(ConsoleStdioTest, ALineLongerThanTheCallersBufferIsReadInPieces) {
    const Seen seen = run([](Seen& seen) {
        pc::keyboard::type_keys("abcd\rz\r");
        char buffer[3] = {};
        for (int piece = 0; piece < 4 && std::fgets(buffer, sizeof buffer, stdin); ++piece) {
            seen.got += std::string(buffer) + "|";
        }
    });
    EXPECT_EQ(seen.got, "ab|cd|\n|z\n|");
}

TEST(ConsoleStdioTest, TheOriginalStreamsComeBackAtPowerOff) {
    FILE* out = stdout;
    FILE* in = stdin;
    FILE* during_out = nullptr;
    run([&](Seen&) { during_out = stdout; });
    EXPECT_NE(during_out, out);
    EXPECT_EQ(stdout, out);
    EXPECT_EQ(stdin, in);
}

TEST(ConsoleStdioTest, KeysTypedFromAnotherThreadWakeAWaitingGetch) {
    const Seen seen = run([](Seen& seen) {
        std::thread typist([] { pc::keyboard::type_keys("q\x1b[B"); });
        seen.got += static_cast<char>(getch());
        const int first = getch();
        const int second = getch();
        seen.got += std::to_string(first) + "," + std::to_string(second);
        typist.join();
        seen.got += kbhit() ? " more" : " none";
    });
    EXPECT_EQ(seen.got, "q0,80 none");
}

// kbtake looks for one ordinary key and takes the first of them; what is around it
// keeps its order, and the scan code of an extended key (Up: 0, 0x48 'H') is not a key,
// not even when getch has already taken the 0 before it.
TEST(ConsoleStdioTest, KbtakeTakesOneKeyOutAndLeavesTheRestInOrder) {
    const Seen seen = run([](Seen& seen) {
        const auto waiting = [&seen] {
            while (kbhit()) seen.got += std::to_string(getch()) + " ";
        };
        pc::keyboard::type_keys(
            "\x1b[A"
            "aHbH");
        seen.got += std::to_string(kbtake('H'));
        seen.got += std::to_string(kbtake('z')) + ": ";
        waiting();
        pc::keyboard::type_keys("\x1b[Ax");
        seen.got += std::to_string(getch()) + " ";  // the 0: its scan code is next
        seen.got += std::to_string(kbtake('H')) + ": ";
        waiting();
    });
    EXPECT_EQ(seen.got, "10: 0 72 97 98 72 0 0: 72 120 ");
}

}  // namespace
