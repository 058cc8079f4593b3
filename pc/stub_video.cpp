// Stand-in until the family is built: installs nothing.
#include "pc/devices.h"

namespace pc {

void install_video(const Config&) {}
void remove_video() {}

}  // namespace pc
