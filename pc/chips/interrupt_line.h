// The wire between a chip's interrupt output and the interrupt controller's request
// input. The chip drives the level whenever it may have changed; the controller sees
// the edges. Called on the program's thread only. A plain pointer: the wire is
// driven at every register access of a busy UART.
#ifndef PC_CHIPS_INTERRUPT_LINE_H
#define PC_CHIPS_INTERRUPT_LINE_H

namespace pc::chips {

struct InterruptLine {
    void (*drive)(int line, bool high) = nullptr;  // nullptr: the output goes nowhere
    int line = 0;                                  // the controller's input
    // A fall and a rise at once, in one call: nullptr drives the two levels.
    void (*pulse)(int line) = nullptr;
    void operator()(bool high) const {
        if (drive) drive(line, high);
    }
    // The output, high, falls and rises again: a new edge for the controller.
    void edge() const {
        if (pulse) {
            pulse(line);
        } else if (drive) {
            drive(line, false);
            drive(line, true);
        }
    }
};

}  // namespace pc::chips

#endif
