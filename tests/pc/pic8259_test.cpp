// The 8259 through its ports and its lines: mask, edges, priority, in-service,
// end of interrupt, the register reads and the initialisation words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/chips/pic8259.h"
#include "pc/core/bus.h"

namespace {

// One action or check on the chip; op decides how the other two fields are read. Raise and lower
// ignore value, and ack ignores arg, so the tables put 0 there.
struct Step {
    enum Op { out, in, raise, lower, ack } op;
    int arg;    // port, or line
    int value;  // written, expected read, or expected vector (-1: none)
};

// The steps run in order on one chip, each depending on the state the earlier ones left. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Case {
    std::string name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failure would print the parameter in a generic form.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest builds a new fixture for each case, so each starts with a newly constructed chip. The
// cases rely on that state: mask 0xB8 and vectors from 0x08, with no initialisation words sent.
class Pic8259Table : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        pc::bus::reset();
        // Both ends of the range are included, as the steps use 0x20 and 0x21. The bus is given
        // the address of a member, hence the reset in TearDown, which runs while pic still exists.
        pc::bus::claim_ports(0x20, 0x21, &pic);
    }
    void TearDown() override { pc::bus::reset(); }
    pc::chips::Pic8259 pic;
};

TEST_P(Pic8259Table, Runs) {
    int index = 0;
    for (const Step& step : GetParam().steps) {
        // All steps share the same few EXPECT lines, so the index, counted from 0, is what tells
        // which step failed.
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (step.op) {
            case Step::out:
                pc::bus::out(static_cast<uint16_t>(step.arg), static_cast<uint8_t>(step.value));
                break;
            case Step::in:
                // What port 0x20 returns depends on an earlier write: after 0x0B the levels in
                // service, after 0x0A the requests.
                EXPECT_EQ(pc::bus::in(static_cast<uint16_t>(step.arg)), step.value);
                break;
            case Step::raise:
                pic.set_line(step.arg, true);
                break;
            case Step::lower:
                pic.set_line(step.arg, false);
                break;
            case Step::ack:
                // This changes the chip as well as checking it: a request taken goes into service
                // and blocks its own level and those below. A request that vanished unmasked gives
                // 0x0F (8 + 7) and puts nothing in service.
                EXPECT_EQ(pic.acknowledge(), step.value);
                break;
        }
    }
}

using S = Step;
// Outside 0 to 255, so it cannot be mistaken for a vector.
constexpr int none = -1;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ports, Pic8259Table,
    ::testing::Values(
        Case{"BiosMaskLeavesTimerKeyboardCascadeDiskette",
             {{S::in, 0x21, 0xB8}, {S::raise, 4, 0}, {S::ack, 0, none}, {S::raise, 0, 0},
              {S::ack, 0, 0x08}, {S::out, 0x21, 0x00}, {S::in, 0x21, 0x00}, {S::ack, 0, none},
              {S::out, 0x20, 0x20}, {S::ack, 0, 0x0C}}},
        Case{"InServiceBlocksEqualAndLowerUntilEoi",
             {{S::out, 0x21, 0x00}, {S::raise, 4, 0}, {S::raise, 0, 0}, {S::ack, 0, 0x08},
              {S::ack, 0, none}, {S::out, 0x20, 0x0B}, {S::in, 0x20, 0x01},
              {S::out, 0x20, 0x20}, {S::ack, 0, 0x0C}, {S::in, 0x20, 0x10},
              {S::out, 0x20, 0x20}, {S::in, 0x20, 0x00}}},
        Case{"HigherPriorityNestsAndEoiClearsTheHighestInService",
             {{S::out, 0x21, 0x00}, {S::raise, 4, 0}, {S::ack, 0, 0x0C}, {S::raise, 3, 0},
              {S::ack, 0, 0x0B}, {S::out, 0x20, 0x0B}, {S::in, 0x20, 0x18},
              {S::out, 0x20, 0x20}, {S::in, 0x20, 0x10}, {S::out, 0x20, 0x20},
              {S::in, 0x20, 0x00}}},
        Case{"EdgeTriggeredAHeldLineAsksOnce",
             {{S::out, 0x21, 0x00}, {S::raise, 3, 0}, {S::ack, 0, 0x0B}, {S::out, 0x20, 0x20},
              {S::raise, 3, 0}, {S::ack, 0, none}, {S::lower, 3, 0}, {S::raise, 3, 0},
              {S::ack, 0, 0x0B}}},
        Case{"MaskedRequestWaitsForUnmask",
             {{S::out, 0x21, 0x10}, {S::raise, 4, 0}, {S::ack, 0, none}, {S::out, 0x20, 0x0A},
              {S::in, 0x20, 0x10}, {S::out, 0x21, 0x00}, {S::ack, 0, 0x0C}}},
        Case{"MaskedLineFallingBeforeAcknowledgeWithdrawsTheRequest",
             {{S::out, 0x21, 0x10}, {S::raise, 4, 0}, {S::lower, 4, 0}, {S::out, 0x21, 0x00},
              {S::ack, 0, none}}},
        Case{"UnmaskedLineFallingBeforeAcknowledgeGivesASpuriousIr7",
             {{S::out, 0x21, 0x00}, {S::raise, 1, 0}, {S::lower, 1, 0}, {S::ack, 0, 0x0F},
              {S::out, 0x20, 0x0B}, {S::in, 0x20, 0x00}, {S::ack, 0, none}, {S::raise, 0, 0},
              {S::lower, 0, 0}, {S::raise, 0, 0}, {S::ack, 0, 0x08}, {S::ack, 0, none}}},
        Case{"SpecificEoiClearsTheNamedLevel",
             {{S::out, 0x21, 0x00}, {S::raise, 3, 0}, {S::raise, 4, 0}, {S::ack, 0, 0x0B},
              {S::ack, 0, none}, {S::out, 0x20, 0x63}, {S::ack, 0, 0x0C}}},
        Case{"InitialisationWordsSetTheVectorBaseAndClearTheMask",
             {{S::out, 0x20, 0x11}, {S::out, 0x21, 0x70}, {S::out, 0x21, 0x04},
              {S::out, 0x21, 0x01}, {S::in, 0x21, 0x00}, {S::raise, 2, 0}, {S::ack, 0, 0x72},
              {S::out, 0x20, 0x13}, {S::out, 0x21, 0x08}, {S::out, 0x21, 0x01},
              {S::out, 0x21, 0xB8}, {S::in, 0x21, 0xB8}, {S::in, 0x20, 0x00}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });
// clang-format on

}  // namespace
