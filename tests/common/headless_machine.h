// The PC as the tests power it on: the screen model alone as console (keys come from
// type_keys), the clock ticked by hand, standard input and output left to the test
// runner. A test changes what it needs in the configuration before power_on.
#ifndef TESTS_COMMON_HEADLESS_MACHINE_H
#define TESTS_COMMON_HEADLESS_MACHINE_H

#include <gtest/gtest.h>

#include "pc/core/machine.h"

namespace kit {

inline pc::Config headless_pc() {
    pc::Config config;
    config.console = pc::ConsoleKind::headless;
    config.clock = pc::ClockKind::manual;
    config.stdio_on_console = false;
    return config;
}

// A test with that machine on from SetUp to TearDown.
class HeadlessMachine : public ::testing::Test {
  protected:
    void SetUp() override { pc::power_on(headless_pc()); }
    void TearDown() override { pc::power_off(); }
};

}  // namespace kit

#endif
