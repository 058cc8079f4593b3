// The wire between a chip's interrupt output and the interrupt controller's request
// input. The chip drives the level whenever it may have changed; the controller sees
// the edges. Called on the program's thread only.
#ifndef PC_CHIPS_INTERRUPT_LINE_H
#define PC_CHIPS_INTERRUPT_LINE_H

#include <functional>

namespace pc::chips {

using InterruptLine = std::function<void(bool high)>;

}  // namespace pc::chips

#endif
