// The interrupt request lines of the 8259, as the devices drive them. Program
// thread only (devices raise their lines from their polls or register accesses).
// The controller turns a rising edge on an unmasked line into a request that the
// processor acknowledges at the next PC operation (vector 8 + line).
//   line 0 timer tick, 1 keyboard, 3 COM2, 4 COM1
#ifndef PC_IRQ_H
#define PC_IRQ_H

namespace pc::irq {

void raise(int line);  // the line goes high (an edge if it was low)
void lower(int line);  // the line goes low

}  // namespace pc::irq

#endif
