// stdout and stdin as cookie streams. glibc's quirks gathered here: fopencookie makes
// the streams, __fsetlocking takes their locks off, __fpending tells whether the
// output buffer holds anything.
#include "pc/host/stdio_streams.h"

#include <stdio_ext.h>

#include <cstdio>
#include <utility>

namespace pc::host::stdio_streams {
namespace {

struct Streams {
    bool installed = false;
    FILE* original_out = nullptr;
    FILE* original_in = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
    bool writing = false;  // the stream is handing its buffer over
    Write write;
    Read read;
};
Streams streams;
char out_buffer[4096];

ssize_t write_out(void*, const char* bytes, size_t size) {
    streams.writing = true;
    streams.write({bytes, size});
    streams.writing = false;
    return static_cast<ssize_t>(size);
}

ssize_t read_in(void*, char* bytes, size_t size) {
    return streams.read(bytes, size);
}

}  // namespace

bool install(Write write, Read read) {
    if (streams.installed) return false;
    cookie_io_functions_t out_functions{};
    out_functions.write = write_out;
    cookie_io_functions_t in_functions{};
    in_functions.read = read_in;
    FILE* out = fopencookie(nullptr, "w", out_functions);
    FILE* in = fopencookie(nullptr, "r", in_functions);
    if (!out || !in) {
        if (out) std::fclose(out);
        if (in) std::fclose(in);
        return false;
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
    streams.write = std::move(write);
    streams.read = std::move(read);
    stdout = out;
    stdin = in;
    streams.installed = true;
    return true;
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

}  // namespace pc::host::stdio_streams
