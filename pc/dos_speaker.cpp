// dos.h: the speaker (silent) and delay (a real wait that keeps delivering).
#include <pc/dos.h>

#include <chrono>

#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/speaker.h"

namespace pc::speaker {
namespace {
Record state;
}
// A reference to the live record: later calls change what the caller sees.
const Record& record() {
    return state;
}
void clear_record() {
    state = Record{};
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

// The last frequency stays in the record; only the sounding flag falls.
void nosound(void) {
    pc::enter();
    ++state.silences;
    state.sounding = false;
}

void delay(unsigned milliseconds) {
    pc::enter();
    ++state.delays;
    state.last_delay_ms = milliseconds;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is never true, so only the deadline ends the wait. The steady clock keeps
    // changes of the system time from stretching it.
    pc::cpu::wait_until([] { return false; }, deadline);
}

}  // extern "C"
