// Standard output and input as streams of the program's own: FILE*s made with
// fopencookie (glibc), put in place of stdout and stdin, whose bytes go to and come
// from the functions they are handed. Program thread only.
//
// Principles of operation: standard output is fully buffered (4096 bytes) and hands
// its buffer to write when it is flushed; standard input is unbuffered and asks read
// for each read, as a cookie's read answers: a count, 0 at the end, -1 with errno
// for an error. Neither locks (only the program's thread uses them). remove() puts
// the originals back.
//
//   install(write, read)  false when they are in place already, or cannot be made (the
//                         originals stay)
//   sync()                what standard output's buffer holds, to write now (nothing
//                         while write runs: it is that buffer being written)
#ifndef PC_HOST_STDIO_STREAMS_H
#define PC_HOST_STDIO_STREAMS_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace pc::host::stdio_streams {

using Write = std::function<void(std::string_view bytes)>;
using Read = std::function<ssize_t(char* bytes, size_t size)>;

bool install(Write write, Read read);
void remove();
void sync();

}  // namespace pc::host::stdio_streams

#endif
