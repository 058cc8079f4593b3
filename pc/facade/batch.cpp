// batch.h: the board's text to standard output, the program's words to standard error.
#include "pc/console/batch_console.h"

#include <pc/batch.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/host/events.h"
#include "pc/host/files.h"
#include "pc/host/transcript_file.h"
#include "pc/video/cp437.h"
#include "pc/video/screen_line.h"

namespace {

// The board's text as the log has it: each line as the screen showed it, wrapped at
// its 80 columns.
pc::host::TranscriptFile board_text;
pc::video::ScreenLine board_row;

// The longest a wait for standard input lasts before the program looks again: one
// tick of the PC's clock, 55 ms.
constexpr auto tick = std::chrono::microseconds(54925);

}  // namespace

extern "C" int wire_batch(void) {
    return pc::wire_batch() ? 0 : -1;
}

extern "C" void batch_board_byte(unsigned char code) {
    if (!board_text.is_open()) board_text.open_fd(STDOUT_FILENO, false);
    if (auto line = board_row.put(code)) board_text.line(pc::video::cp437::to_utf8(*line));
}

extern "C" void batch_end(void) {
    if (auto line = board_row.end()) board_text.line(pc::video::cp437::to_utf8(*line));
    board_text.close();
    pc::batch::end_messages();
}

extern "C" unsigned long batch_output_lost(int* error) {
    if (error != nullptr) *error = board_text.error();
    return board_text.lost();
}

extern "C" FILE* batch_input(int (*look)(void)) {
    pc::ensure_on();
    return pc::host::files::standard_input_stream([look](int fd) {
        bool readable = false;
        pc::host::events::watch(fd, POLLIN, [&readable](short) { readable = true; });
        pc::cpu::wait_until([&readable] { return readable; },
                            std::chrono::steady_clock::now() + tick);
        pc::host::events::unwatch(fd);
        return look == nullptr || look() == 0;
    });
}

extern "C" FILE* batch_open(const char* path) {
    return pc::host::files::read_stream(pc::host::files::open_regular(path));
}
