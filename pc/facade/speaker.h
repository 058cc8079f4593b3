// The PC speaker: a silent stand-in that remembers what it was told, so tests can
// see whether a tone was asked for. Program thread only.
#ifndef PC_SPEAKER_H
#define PC_SPEAKER_H

namespace pc::speaker {

struct Record {
    unsigned sounds = 0;    // sound() calls
    unsigned silences = 0;  // nosound() calls
    unsigned delays = 0;    // delay() calls
    unsigned last_frequency_hz = 0;
    unsigned last_delay_ms = 0;
    bool sounding = false;
};

const Record& record();
void clear_record();
// delay() of dos.h, which waits as long as a tone lasts.
void delayed(unsigned milliseconds);

}  // namespace pc::speaker

#endif
