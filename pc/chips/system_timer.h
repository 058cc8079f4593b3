// Counter 0 of the PC's 8253 timer as the BIOS programs it (divisor 65536, square
// wave): its output rises once a tick, 1193182 / 65536 = 18.2 times a second, on
// IR0 of the interrupt controller. The counter's ports (0x40-0x43) are not
// modelled: nothing reprograms the tick.
//
// Principles of operation: the clock behind it (real or ticked by hand) tells it
// how many ticks have passed; poll() gives the interrupt line one rising edge per
// tick, one per poll, so every tick becomes its own interrupt. An edge made while
// the previous one still waits for the processor replaces it, as on the PC, where
// a tick is lost while interrupts stay off for longer than a tick.
//
//   elapse(n)   program thread: n more ticks have passed
//   poll()      program thread: one edge if a tick is due (true when it gave one)
//   due()       ticks passed and not yet given as edges
#ifndef PC_CHIPS_SYSTEM_TIMER_H
#define PC_CHIPS_SYSTEM_TIMER_H

#include <cstdint>
#include <utility>

#include "pc/chips/interrupt_line.h"

namespace pc::chips {

class SystemTimer {
  public:
    static constexpr uint32_t input_hz = 1193182;
    static constexpr uint32_t divisor = 65536;

    explicit SystemTimer(InterruptLine out) : out_(out) {}

    void elapse(uint64_t ticks) { due_ += ticks; }

    bool poll() {
        if (due_ == 0) return false;
        --due_;
        out_.edge();  // the low half of the square wave, then the edge
        return true;
    }

    uint64_t due() const { return due_; }

  private:
    InterruptLine out_;
    uint64_t due_ = 0;
};

}  // namespace pc::chips

#endif
