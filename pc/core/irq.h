// The PC's interrupt wiring, in one place: which chip drives which request line of
// the 8259, the vector each line gives, and the end of interrupt a BIOS handler
// writes. Program thread only (devices raise their lines from their polls or
// register accesses). The controller turns a rising edge on an unmasked line into a
// request that the processor acknowledges at the next PC operation (vector 8 + line).
#ifndef PC_IRQ_H
#define PC_IRQ_H

#include <cstdint>

namespace pc::irq {

constexpr int timer_line = 0;
constexpr int keyboard_line = 1;
constexpr int com2_line = 3;
constexpr int com1_line = 4;
constexpr int vector_base = 0x08;  // IR0's vector, as the BIOS programs the 8259
constexpr int vector_of(int line) {
    return vector_base + line;
}

void raise(int line);  // the line goes high (an edge if it was low)
void lower(int line);  // the line goes low
void drive(int line, bool high);
void pulse(int line);  // falls and rises again: a new edge
// What a handler of the BIOS writes at its end: a non-specific EOI to the 8259.
void end_of_interrupt();

}  // namespace pc::irq

#endif
