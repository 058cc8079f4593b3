// The bench's seam to the PC's test hooks.
#include "adaptador.h"

#include <stdexcept>
#include <string>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"

namespace adaptador {

void tic() {
    pc::clock::tick();
    // The tick was delivered here, inside the processor's wait: wake that wait so
    // that it sees it.
    pc::cpu::attention();
}

void teclear(const std::vector<int>& keys) {
    std::string terminal;
    for (int key : keys) {
        switch (key) {
            case 0x148:
                terminal += "\x1b[A";
                break;
            case 0x150:
                terminal += "\x1b[B";
                break;
            case 0x14D:
                terminal += "\x1b[C";
                break;
            case 0x14B:
                terminal += "\x1b[D";
                break;
            default:
                if (key > 0xFF) throw std::invalid_argument("no terminal sequence for this key");
                terminal.push_back(static_cast<char>(key));
        }
    }
    pc::keyboard::type_keys(terminal);
}

}  // namespace adaptador
