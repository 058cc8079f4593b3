// transcript.h: the session's transcript, the screen's lines in a host file.
#include <pc/transcript.h>

#include <string>

#include "pc/dos/names.h"
#include "pc/host/directory.h"
#include "pc/host/transcript_file.h"
#include "pc/video/cp437.h"
#include "pc/video/screen_line.h"

namespace {

// Bytes gather in row until it hands back a finished line, which is turned from code page 437 into
// UTF-8 and written to transcript. Both last from one call to the next, so a line may be built
// over many calls.
pc::host::TranscriptFile transcript;
pc::video::ScreenLine row;

}  // namespace

extern "C" int transcript_open(const char* path) {
    // A fresh row, so that an unfinished line from an earlier session cannot start the new file.
    row = pc::video::ScreenLine{};
    return transcript.open(path ? path : "");
}

extern "C" void transcript_byte(unsigned char code) {
    if (!transcript.is_open()) return;
    if (auto line = row.put(code)) transcript.line(pc::video::cp437::to_utf8(*line));
}

extern "C" void transcript_note(const char* text) {
    if (!transcript.is_open() || !text) return;
    // The unfinished screen line is written first: the note then stands on a line of its own,
    // after what was printed before it.
    if (auto line = row.end()) transcript.line(pc::video::cp437::to_utf8(*line));
    transcript.line(pc::video::cp437::to_utf8(text));
}

extern "C" int transcript_error(void) {
    return transcript.error();
}

extern "C" unsigned long transcript_lost(void) {
    return transcript.lost();
}

extern "C" int transcript_is(FILE* file) {
    return file && transcript.same_file(fileno(file)) ? 1 : 0;
}

extern "C" int transcript_among(const char* pattern) {
    if (!transcript.is_open() || !pattern) return 0;
    void* folder = pc::host::open_directory(".");
    if (!folder) return 0;
    bool found = false;
    while (auto entry = pc::host::next_entry(folder, ".")) {
        // The pattern is held against the name as the program sees it, but the file is compared by
        // its host name.
        if (!pc::dos_names::matches(pattern, pc::dos_names::to_program(".", entry->name).c_str()))
            continue;
        // Leaves the loop, not the function, so the folder is still closed below.
        if ((found = transcript.same_as(entry->name))) break;
    }
    pc::host::close_directory(folder);
    return found ? 1 : 0;
}

extern "C" void transcript_close(void) {
    // A last line without its end would be lost if the file were closed first.
    if (auto line = row.end()) transcript.line(pc::video::cp437::to_utf8(*line));
    transcript.close();
}
