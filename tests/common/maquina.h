// The PC as the tests power it on: the screen model alone as console (keys come from
// type_keys), the clock ticked by hand, standard input and output left to the test
// runner. A test changes what it needs in the configuration before power_on.
#ifndef TESTS_COMMON_MAQUINA_H
#define TESTS_COMMON_MAQUINA_H

#include <gtest/gtest.h>

#include "pc/core/machine.h"

namespace prueba {

inline pc::Config sin_terminal() {
    pc::Config config;
    config.console = pc::ConsoleKind::headless;
    config.clock = pc::ClockKind::manual;
    config.stdio_on_console = false;
    return config;
}

// A test with that machine on from SetUp to TearDown.
class Maquina : public ::testing::Test {
  protected:
    void SetUp() override { pc::power_on(sin_terminal()); }
    void TearDown() override { pc::power_off(); }
};

}  // namespace prueba

#endif
