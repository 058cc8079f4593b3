// The console family's install/remove: the console state, the keyboard, the user's
// terminal and its renderer, and standard input/output through the console.
//
// Standard output and input are FILE*s made with fopencookie, unbuffered, so that
// what printf writes is on the screen model when printf returns, and fgets(stdin)
// takes one echoed line. The originals go back at remove.
#include <cstdio>
#include <string>

#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/devices.h"
#include "pc/host/user_terminal.h"
#include "pc/keyboard.h"

namespace pc {
namespace {

struct Stdio {
    bool installed = false;
    FILE* original_out = nullptr;
    FILE* original_in = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
    std::string line;  // what is left of the line last typed
};
Stdio stdio;

ssize_t write_out(void*, const char* bytes, size_t size) {
    enter();
    console::write_stdout({bytes, size});
    return static_cast<ssize_t>(size);
}

ssize_t read_in(void*, char* bytes, size_t size) {
    enter();
    if (stdio.line.empty()) stdio.line = console::read_line();
    const size_t n = std::min(size, stdio.line.size());
    stdio.line.copy(bytes, n);
    stdio.line.erase(0, n);
    return static_cast<ssize_t>(n);
}

void install_stdio() {
    cookie_io_functions_t out_functions{};
    out_functions.write = write_out;
    cookie_io_functions_t in_functions{};
    in_functions.read = read_in;
    FILE* out = fopencookie(nullptr, "w", out_functions);
    FILE* in = fopencookie(nullptr, "r", in_functions);
    if (!out || !in) {
        if (out) fclose(out);
        if (in) fclose(in);
        return;  // standard output stays as it was
    }
    setvbuf(out, nullptr, _IONBF, 0);
    setvbuf(in, nullptr, _IONBF, 0);
    std::fflush(stdout);
    stdio.original_out = stdout;
    stdio.original_in = stdin;
    stdio.out = out;
    stdio.in = in;
    stdio.line.clear();
    stdout = out;
    stdin = in;
    stdio.installed = true;
}

void remove_stdio() {
    if (!stdio.installed) return;
    stdout = stdio.original_out;
    stdin = stdio.original_in;
    fclose(stdio.out);
    fclose(stdio.in);
    stdio = Stdio{};
}

}  // namespace

void install_console(const Config& config) {
    console::reset();
    keyboard::install();
    if (config.console == ConsoleKind::user_terminal) {
        host::user_terminal::start();
        console::set_display({host::user_terminal::flush_if_due, host::user_terminal::bell});
        cpu::set_idle(host::user_terminal::flush);
    } else {
        console::set_display({});
    }
    if (config.stdio_on_console) install_stdio();
}

void remove_console() {
    remove_stdio();
    host::user_terminal::stop();
    console::set_display({});
    keyboard::remove();
}

}  // namespace pc
