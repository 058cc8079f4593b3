// The console family's install/remove: the console state, the keyboard, the user's
// terminal and its renderer, and standard input/output through the console.
#include "pc/batch_console.h"
#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/devices.h"
#include "pc/console_stdio.h"
#include "pc/host/user_terminal.h"
#include "pc/keyboard.h"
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
    keyboard::install();
    if (config.console == ConsoleKind::user_terminal) {
        host::user_terminal::start({cpu::attention, keyboard::from_terminal,
                                    keyboard::escape_timeout, console_stdio::sync},
                                   video::text_screen(), config.names.program);
        cpu::add_poll(host::user_terminal::poll);
        console::set_display(
            {host::user_terminal::flush_if_due, [] { cpu::wake_by(host::user_terminal::rest()); },
             host::user_terminal::bell, host::user_terminal::notice, host::user_terminal::status});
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
    console_stdio::remove();
    host::user_terminal::stop();
    console::set_display({});
    keyboard::remove();
}

}  // namespace pc
