// dos.h: the speaker, silent, and the record of what it was told.
#include <pc/dos.h>

#include "pc/core/machine.h"
#include "pc/facade/speaker.h"

namespace pc::speaker {
namespace {
Record state;
}
const Record& record() {
    return state;
}
void clear_record() {
    state = Record{};
}
void delayed(unsigned milliseconds) {
    ++state.delays;
    state.last_delay_ms = milliseconds;
}
}  // namespace pc::speaker

using pc::speaker::state;

extern "C" {

void sound(unsigned frequency) {
    pc::enter();
    ++state.sounds;
    state.last_frequency_hz = frequency;
    state.sounding = true;
}

void nosound(void) {
    pc::enter();
    ++state.silences;
    state.sounding = false;
}

}  // extern "C"
