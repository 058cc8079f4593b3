// --edit in a real terminal of 80 x 25: a line typed is mended before Enter, Up sends
// one again, Tab completes a word the board listed, and the history outlives the
// program. The built orbita in tmux against orbita-board.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "folder.h"
#include "tmux_session.h"
#include "texts.h"

namespace {

const char* const kRom = "eForth stand-in at $0100";

class EditTest : public e2e::InFolder {
  protected:
    // orbita --edit in the terminal of the eForth in the board's ROM.
    std::unique_ptr<e2e::Session> edita(const std::string& device) {
        auto s = start_com1(device, "XDG_STATE_HOME=" + e2e::quote(folder_.string()), "--edit");
        action(*s, "o");
        EXPECT_TRUE(s->wait_for(kRom)) << s->screen();
        return s;
    }
    static void sale(e2e::Session& s) {
        s.keys("C-s");
        ASSERT_TRUE(ends(s)) << s.screen();
    }
};

TEST_F(EditTest, ALineIsMendedSentAgainCompletedAndRemembered) {
    e2e::BoardProcess placa;
    {
        auto s = edita(placa.device());
        s->literal("2 * .");
        ASSERT_TRUE(s->wait_for("\n2 * .")) << "typed, shown, not sent: " << s->screen();
        s->keys("Home");
        s->literal("3 ");
        s->keys("Enter");
        ASSERT_TRUE(s->wait_for("3 2 * .6")) << s->screen();
        s->keys("Up");
        s->keys("Left");
        s->literal("DUP + ");
        s->keys("Enter");
        ASSERT_TRUE(s->wait_for("3 2 * DUP + .12")) << s->screen();
        line(*s, "WORDS");
        ASSERT_TRUE(s->wait_for("DROP DUP")) << s->screen();
        s->literal("1 2 SWA");
        s->keys("Tab");
        s->literal(". .");
        s->keys("Enter");
        ASSERT_TRUE(s->wait_for("1 2 SWAP . .1 2")) << s->screen();
        sale(*s);
    }
    EXPECT_EQ(read("orbita/history"), "3 2 * .\n3 2 * DUP + .\nWORDS\n1 2 SWAP . .\n");
    auto s = edita(placa.device());
    s->keys("Up");
    s->keys("Up");
    s->keys("Up");
    ASSERT_TRUE(s->wait_for("\n3 2 * DUP + .")) << s->screen();
    s->keys("Enter");
    ASSERT_TRUE(s->wait_for("3 2 * DUP + .12")) << s->screen();
    sale(*s);
}

}  // namespace
