// The batch console's words: what the program prints, a line at a time to standard
// error.
#include "pc/console/batch_console.h"

#include <unistd.h>

#include "pc/host/transcript_file.h"
#include "pc/video/cp437.h"
#include "pc/video/screen_line.h"

namespace pc::batch {
namespace {

// The program's words by the log's rules, each line whole (no wrap).
host::TranscriptFile said;
video::ScreenLine said_row{0};

}  // namespace

void messages(std::string_view bytes) {
    if (!said.is_open()) said.open_fd(STDERR_FILENO, true);
    for (const char c : bytes) {
        if (auto line = said_row.put(static_cast<uint8_t>(c)))
            said.line(video::cp437::to_utf8(*line));
    }
}

void end_messages() {
    if (auto line = said_row.end()) said.line(video::cp437::to_utf8(*line));
    said.close();
}

}  // namespace pc::batch
