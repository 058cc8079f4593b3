// Stand-in until the family is built: installs nothing.
#include "pc/devices.h"

namespace pc {

void install_clock(const Config&) {}
void remove_clock() {}

}  // namespace pc
