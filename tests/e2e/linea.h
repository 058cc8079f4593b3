// A pty whose slave orbita opens as COM1, and whose master the test plays as the
// board: it reads what orbita sends and answers by hand.
#ifndef LINEA_H
#define LINEA_H

#include "pty.h"

namespace e2e {

using Linea = kit::Pty;

}  // namespace e2e

#endif
