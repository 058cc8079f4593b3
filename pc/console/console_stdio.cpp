// stdout and stdin as cookie streams over the console.
#include "pc/console/console_stdio.h"

#include <stdio_ext.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "pc/console/console.h"
#include "pc/core/machine.h"

namespace pc::console_stdio {
namespace {

struct Streams {
    bool installed = false;
    FILE* original_out = nullptr;
    FILE* original_in = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
    bool writing = false;  // the stream is handing its buffer to the console
    std::string line;      // what is left of the line last typed
    std::function<void(std::string_view)> copy;
};
Streams streams;
char out_buffer[4096];

ssize_t write_out(void*, const char* bytes, size_t size) {
    streams.writing = true;
    enter_off_screen();
    console::write_stdout({bytes, size});
    if (streams.copy) streams.copy({bytes, size});
    streams.writing = false;
    return static_cast<ssize_t>(size);
}

ssize_t read_in(void*, char* bytes, size_t size) {
    enter();  // what was printed before the question shows first
    if (streams.line.empty()) {
        auto line = console::read_line();
        if (!line) {
            errno = ECANCELED;  // Esc: a read error, so fgets gives NULL
            return -1;
        }
        streams.line = std::move(*line);
    }
    const size_t n = std::min(size, streams.line.size());
    streams.line.copy(bytes, n);
    streams.line.erase(0, n);
    return static_cast<ssize_t>(n);
}

}  // namespace

void install(std::function<void(std::string_view)> copy) {
    if (streams.installed) return;
    cookie_io_functions_t out_functions{};
    out_functions.write = write_out;
    cookie_io_functions_t in_functions{};
    in_functions.read = read_in;
    FILE* out = fopencookie(nullptr, "w", out_functions);
    FILE* in = fopencookie(nullptr, "r", in_functions);
    if (!out || !in) {
        if (out) std::fclose(out);
        if (in) std::fclose(in);
        return;
    }
    std::setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);
    std::setvbuf(in, nullptr, _IONBF, 0);
    // Only the program's thread reads and writes the console: the streams need no
    // lock of their own (an atomic pair at every character otherwise).
    __fsetlocking(out, FSETLOCKING_BYCALLER);
    __fsetlocking(in, FSETLOCKING_BYCALLER);
    std::fflush(stdout);
    streams.original_out = stdout;
    streams.original_in = stdin;
    streams.out = out;
    streams.in = in;
    streams.line.clear();
    streams.copy = std::move(copy);
    stdout = out;
    stdin = in;
    streams.installed = true;
}

void sync() {
    if (streams.installed && !streams.writing && __fpending(streams.out) != 0)
        std::fflush(streams.out);
}

void remove() {
    if (!streams.installed) return;
    sync();
    stdout = streams.original_out;
    stdin = streams.original_in;
    std::fclose(streams.out);
    std::fclose(streams.in);
    streams = Streams{};
}

}  // namespace pc::console_stdio
