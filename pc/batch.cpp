// batch.h: the board's text to standard output, the program's words to standard error.
#include "pc/batch_console.h"

#include <pc/batch.h>
#include <unistd.h>

#include "pc/host/transcript_file.h"
#include "pc/machine.h"

namespace {

pc::host::TranscriptFile board_text;
pc::host::TranscriptFile said;

}  // namespace

namespace pc::batch {

void messages(std::string_view bytes) {
    if (!said.is_open()) said.open_fd(STDERR_FILENO, true);
    for (const char c : bytes) said.byte(static_cast<uint8_t>(c));
}

}  // namespace pc::batch

extern "C" int wire_batch(void) {
    return pc::wire_batch() ? 0 : -1;
}

extern "C" void batch_board_byte(unsigned char code) {
    if (!board_text.is_open()) board_text.open_fd(STDOUT_FILENO, false);
    board_text.byte(code);
}

extern "C" void batch_end(void) {
    board_text.close();
    said.close();
}
