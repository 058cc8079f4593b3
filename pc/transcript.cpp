// transcript.h: the session's transcript file.
#include <pc/transcript.h>

#include "pc/host/transcript_file.h"

namespace {
pc::host::TranscriptFile transcript;
}

extern "C" int transcript_open(const char* path) {
    // A null path becomes an empty string, so open is called either way and its result returned.
    return transcript.open(path ? path : "");
}

extern "C" void transcript_byte(unsigned char code) {
    transcript.byte(code);
}

extern "C" void transcript_note(const char* text) {
    // A null text is dropped, not noted as empty.
    if (text) transcript.note(text);
}

extern "C" void transcript_close(void) {
    transcript.close();
}
