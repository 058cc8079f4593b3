// The console family's install/remove: the console state, the keyboard, the user's
// terminal and its renderer, and standard input/output through the console.
#include "pc/console/batch_console.h"
#include "pc/console/console.h"
#include "pc/console/console_stdio.h"
#include "pc/console/keyboard.h"
#include "pc/console/terminal_display.h"
#include "pc/core/cpu.h"
#include "pc/core/devices.h"
#include "pc/core/machine.h"
#include "pc/video/text_screen.h"

namespace pc {
namespace {

// Before the processor sleeps the screen is what the program made it, and is shown.
void at_rest() {
    console_stdio::sync();
    console::at_rest();
}

}  // namespace

void install_console(const Config& config) {
    console::reset();
    show_notices(console::notice);
    keyboard::install();
    if (config.console == ConsoleKind::user_terminal) {
        console::terminal_display::start(
            {{cpu::attention, keyboard::from_terminal, keyboard::escape_timeout},
             console_stdio::sync},
            video::text_screen(), config.program_name);
        cpu::add_poll(console::terminal_display::poll);
        console::set_display({console::terminal_display::flush_if_due,
                              [] { cpu::wake_by(console::terminal_display::rest()); },
                              console::terminal_display::bell, console::terminal_display::notice,
                              console::terminal_display::status});
    } else {
        console::set_display({});
    }
    cpu::set_idle(at_rest);
    if (config.console == ConsoleKind::batch)
        console_stdio::install(batch::messages);
    else if (config.stdio_on_console)
        console_stdio::install();
}

void remove_console() {
    show_notices({});
    console_stdio::remove();
    console::terminal_display::stop();
    console::set_display({});
    keyboard::remove();
}

}  // namespace pc
