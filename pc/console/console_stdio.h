// Standard output and input through the console, as on the PC: the host's streams
// (pc/host/stdio_streams.h), put in place of stdout and stdin. fgets(stdin) takes one
// echoed line from the console's line input; Esc there makes the read fail
// (ECANCELED: fgets gives NULL, ferror(stdin)). remove() puts the originals back.
// Program thread only; installed at power-on when the configuration asks.
//
// What printf writes waits in the stream's buffer until the next PC operation that
// may show or look at the screen: every facade call but the processor's flag and
// the ports of chips other than the screen's, the processor's sleep, a draw of the
// user's terminal, power-off. The program sees the screen it would see if every
// character went at once; a byte the board sends on to the screen costs a few
// instructions instead of a pass through the stream's write.
//
//   sync()   what the buffer holds, to the console now (nothing inside a write)
//   install(copy)  copy, when given, is handed every byte the console is handed
#ifndef PC_CONSOLE_STDIO_H
#define PC_CONSOLE_STDIO_H

#include <functional>
#include <string_view>

namespace pc::console_stdio {

// If the streams cannot be made, the originals stay.
void install(std::function<void(std::string_view)> copy = {});
void remove();
void sync();

}  // namespace pc::console_stdio

#endif
