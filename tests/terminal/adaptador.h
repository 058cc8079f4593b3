// What the bench needs from the PC's test hooks: a tick of the manual clock, and
// keys typed on the headless console.
#ifndef TESTS_TERMINAL_ADAPTADOR_H
#define TESTS_TERMINAL_ADAPTADOR_H

#include <vector>

namespace adaptador {

void tic();
// PC key codes: 0x01-0xFF ordinary keys, 0x100 + scan code extended keys.
void teclear(const std::vector<int>& keys);

}  // namespace adaptador

#endif
