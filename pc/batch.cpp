// batch.h: the board's text to standard output, the program's words to standard error.
#include "pc/batch_console.h"

#include <pc/batch.h>
#include <unistd.h>

#include "pc/host/files.h"
#include "pc/host/transcript_file.h"
#include "pc/machine.h"
#include "pc/video/screen_line.h"

namespace {

// The board's text as the log has it: each line as the screen showed it, wrapped at
// its 80 columns. The program's words by the same rules, each line whole.
pc::host::TranscriptFile board_text;
pc::video::ScreenLine board_row;
pc::host::TranscriptFile said;
pc::video::ScreenLine said_row{0};

}  // namespace

namespace pc::batch {

void messages(std::string_view bytes) {
    if (!said.is_open()) said.open_fd(STDERR_FILENO, true);
    for (const char c : bytes) {
        if (auto line = said_row.put(static_cast<uint8_t>(c))) said.line(*line);
    }
}

}  // namespace pc::batch

extern "C" int wire_batch(void) {
    return pc::wire_batch() ? 0 : -1;
}

extern "C" void batch_board_byte(unsigned char code) {
    if (!board_text.is_open()) board_text.open_fd(STDOUT_FILENO, false);
    if (auto line = board_row.put(code)) board_text.line(*line);
}

extern "C" void batch_end(void) {
    if (auto line = board_row.end()) board_text.line(*line);
    if (auto line = said_row.end()) said.line(*line);
    board_text.close();
    said.close();
}

extern "C" FILE* batch_input(void) {
    return pc::host::files::standard_input_stream();
}
