// The PC's clock: the timer tick on IR0, the BIOS's tick handler on vector 8 (it
// counts the time-of-day ticks, calls vector 1Ch, then ends the interrupt), and,
// for tests, the hand that moves a manual clock.
//
// Principles of operation: with ClockKind::real the ticks fall at 18.2 Hz on an
// absolute schedule from steady_clock (no drift): the processor's sleep ends at the
// next one and the clock's poll counts those that are due, with no thread of its
// own; with ClockKind::manual only tick() counts them. The system timer turns each
// into its own interrupt.
//
//   tick(n)     n ticks of a manual clock (a real one ignores it).
//               On the program's thread, between PC operations: each tick is
//               delivered before tick returns (while interrupts are enabled and
//               IR0 unmasked; otherwise it waits like any interrupt, and a later
//               tick replaces it). On another thread: returns once the program's
//               thread has taken the ticks (it must be in, or come to, a PC
//               operation), or at power-off.
//   ticks()     program thread: the BIOS's tick count since power-on
#ifndef PC_CLOCK_H
#define PC_CLOCK_H

#include <cstdint>

namespace pc::clock {

void tick(unsigned count = 1);
int64_t ticks();

}  // namespace pc::clock

#endif
