// The machine's configuration from the environment: a variable that turns something
// on takes 1, yes or true, and only those.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "pc/core/machine.h"

namespace {

TEST(MachineConfig, OnlyAYesTurnsReconnectingOff) {
    const struct {
        const char* value;  // nullptr: not set
        bool reconnect;
    } rows[] = {{nullptr, true}, {"", true},     {"0", true},    {"no", true},    {"false", true},
                {"1", false},    {"yes", false}, {"YES", false}, {"true", false}, {"True", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "unset");
        if (row.value) {
            setenv("ORBITA_NO_RECONNECT", row.value, 1);
        } else {
            unsetenv("ORBITA_NO_RECONNECT");
        }
        EXPECT_EQ(pc::Config::from_environment().reconnect, row.reconnect);
    }
    unsetenv("ORBITA_NO_RECONNECT");
}

}  // namespace
