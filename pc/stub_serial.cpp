// Stand-in until the family is built: installs nothing.
#include "pc/devices.h"

namespace pc {

void install_serial(const Config&) {}
void remove_serial() {}

}  // namespace pc
