// transcript.h: the session's transcript, the screen's lines in a host file.
#include <pc/transcript.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "pc/dos/names.h"
#include "pc/host/directory.h"
#include "pc/host/transcript_file.h"
#include "pc/video/cp437.h"
#include "pc/video/screen_line.h"

namespace {

using Clock = std::chrono::steady_clock;

pc::host::TranscriptFile transcript;
pc::video::ScreenLine row;
bool stamps = false;
bool hex = false;
Clock::time_point opened{};
Clock::time_point row_begun{};  // when the first byte of the row came
// Collected even with hex off, because its being empty is how transcript_byte knows that a new row
// begins.
std::string row_bytes;          // the bytes that made the row

// "[  12.345] ": seconds since the transcript was opened.
std::string stamp(Clock::time_point when) {
    char text[32];
    const double seconds = std::chrono::duration<double>(when - opened).count();
    std::snprintf(text, sizeof text, "[%8.3f] ", seconds);
    return text;
}

// A row of the board's bytes, as the options want it.
void write_row(const std::string& cells) {
    std::string text = pc::video::cp437::to_utf8(cells);
    if (hex) {
        // Cells "A" made by the bytes 41h 0Dh 0Ah give "A  | 41 0D 0A"; a row without cells starts
        // at the bar.
        text += cells.empty() ? "|" : "  |";
        for (const char byte : row_bytes) {
            char code[4];
            // Room for a blank, two digits and the closing zero. Without the unsigned cast, a byte
            // such as E9h could be extended to FFFFFFE9 and cut short.
            std::snprintf(code, sizeof code, " %02X", static_cast<unsigned char>(byte));
            text += code;
        }
    }
    // The time is that of the row's first byte, not of the moment the row was finished.
    if (stamps) text = stamp(row_begun) + text;
    row_bytes.clear();
    transcript.line(text);
}

}  // namespace

// A row left half done by an earlier transcript is dropped and the stamps count from zero again,
// while the stamp and hex options stay as they were set.
extern "C" int transcript_open(const char* path) {
    row = pc::video::ScreenLine{};
    row_bytes.clear();
    opened = Clock::now();
    return transcript.open(path ? path : "");
}

extern "C" void transcript_stamps(int on) {
    stamps = on != 0;
}

extern "C" void transcript_hex(int on) {
    hex = on != 0;
}

extern "C" void transcript_byte(unsigned char code) {
    if (!transcript.is_open()) return;
    if (row_bytes.empty()) row_begun = Clock::now();
    // Stored before the row sees it, so the byte that completes a row is listed with that row.
    row_bytes.push_back(static_cast<char>(code));
    if (auto line = row.put(code)) write_row(*line);
}

extern "C" void transcript_note(const char* text) {
    if (!transcript.is_open() || !text) return;
    // The unfinished row is written first, so the note gets a line of its own after the text that
    // came before it.
    if (auto line = row.end()) write_row(*line);
    // Bytes that drew nothing (a BEL, a lone CR) end with the row they were in.
    if (!row_bytes.empty() && hex) write_row("");
    row_bytes.clear();
    const std::string note = pc::video::cp437::to_utf8(text);
    transcript.line(stamps ? stamp(Clock::now()) + note : note);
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

// Tells whether a wildcard would take in the transcript's own file. The pattern is tried on the
// names the program sees in the current folder, but the file is compared by its disk name.
extern "C" int transcript_among(const char* pattern) {
    if (!transcript.is_open() || !pattern) return 0;
    void* folder = pc::host::open_directory(".");
    if (!folder) return 0;
    bool found = false;
    while (auto entry = pc::host::next_entry(folder, ".")) {
        if (!pc::dos_names::matches(pattern, pc::dos_names::to_program(".", entry->name).c_str()))
            continue;
        // The first hit ends the search by break, not return, so the folder is closed on this way
        // out too.
        if ((found = transcript.same_as(entry->name))) break;
    }
    pc::host::close_directory(folder);
    return found ? 1 : 0;
}

extern "C" void transcript_close(void) {
    // The last row may have no line end yet; it has to be written while the file is still open.
    if (auto line = row.end()) write_row(*line);
    row_bytes.clear();
    transcript.close();
}
