// stdout and stdin over the console: the host's cookie streams (pc/host/stdio_streams.h)
// write to the console and read its line input.
#include "pc/console/console_stdio.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "pc/console/console.h"
#include "pc/core/machine.h"
#include "pc/host/stdio_streams.h"

namespace pc::console_stdio {
namespace {

struct Streams {
    std::string line;  // what is left of the line last typed
    std::function<void(std::string_view)> copy;
};
Streams streams;

void write_out(std::string_view bytes) {
    enter_off_screen();
    console::write_stdout(bytes);
    if (streams.copy) streams.copy(bytes);
}

ssize_t read_in(char* bytes, size_t size) {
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
    Streams wanted{"", std::move(copy)};
    if (host::stdio_streams::install(write_out, read_in)) streams = std::move(wanted);
}

void sync() {
    host::stdio_streams::sync();
}

void remove() {
    host::stdio_streams::remove();
    streams = Streams{};
}

}  // namespace pc::console_stdio
