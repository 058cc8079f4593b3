// The bench's seam to the PC's test hooks.
#include "adaptador.h"

namespace adaptador {

void tic() {}
void teclear(const std::vector<int>&) {}

}  // namespace adaptador
