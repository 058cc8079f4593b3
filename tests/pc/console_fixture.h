// A headless PC for the console's tests: the screen model and the keyboard alone,
// the clock ticked by hand, the screen blank as after the mode set.
#ifndef TESTS_PC_CONSOLE_FIXTURE_H
#define TESTS_PC_CONSOLE_FIXTURE_H

#include <string>

#include "headless_machine.h"
#include "pc/core/machine.h"
#include "pc/video/text_screen.h"

namespace console_test {

inline void power_on_headless(bool stdio_on_console) {
    pc::Config config = kit::headless_pc();
    config.stdio_on_console = stdio_on_console;
    pc::power_on(config);
    pc::video::clear_for_mode(3);
}

// The characters of a row, columns first to last (from 0, inclusive).
inline std::string row_text(int row, int first = 0, int last = pc::video::kColumns - 1) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        text += static_cast<char>(pc::video::text_screen().at(column, row).character);
    }
    return text;
}

inline int attribute_at(int column, int row) {
    return pc::video::text_screen().at(column, row).attribute;
}

// The cursor as "column,row" from 0, absolute.
inline std::string cursor() {
    const auto& screen = pc::video::text_screen();
    return std::to_string(screen.cursor_column) + "," + std::to_string(screen.cursor_row);
}

}  // namespace console_test

#endif
