// Stand-in until the family is built: installs nothing.
#include "pc/devices.h"

namespace pc {

void install_console(const Config&) {}
void remove_console() {}

}  // namespace pc
