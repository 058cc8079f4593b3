// The 8 x 16 font: unifont's glyphs mapped through Unicode to code page 437, and
// the program told, to end, when the font cannot be had: which file, which package,
// and the glyph it lacks or why it could not be read.
#include <gtest/gtest.h>

#include <pc/fault.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "pc/core/machine.h"
#include "pc/video/cp437.h"
#include "pc/video/video.h"

namespace {

using pc::video::Font;
using pc::video::load_font;

uint8_t line(const Font& font, int code, int i) {
    return font[code * 16 + i];
}

bool blank_glyph(const Font& font, int code) {
    for (int i = 0; i < 16; ++i) {
        if (line(font, code, i)) return false;
    }
    return true;
}

TEST(VideoFontTest, InstalledFontHasTheCodePage437Glyphs) {
    const Font& font = load_font(pc::video::kFontFile);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(line(font, 0xDB, i), 0xFF) << "full block, line " << i;
        EXPECT_EQ(line(font, 0xDC, i), i < 8 ? 0x00 : 0xFF) << "lower half block, line " << i;
        EXPECT_EQ(line(font, 0xDD, i), 0xF0) << "left half block, line " << i;
        EXPECT_EQ(line(font, 0xB3, i), line(font, 0xB3, 0)) << "vertical line, line " << i;
    }
    EXPECT_NE(line(font, 0xB3, 0), 0);
    EXPECT_TRUE(blank_glyph(font, 0x00));
    EXPECT_TRUE(blank_glyph(font, 0x20));
    EXPECT_TRUE(blank_glyph(font, 0xFF));
    for (int code : {0x01, 0x18, 0x19, 0x41, 0x6E, 0x81, 0xA2, 0xA4, 0xC9, 0xCD, 0xE1}) {
        EXPECT_FALSE(blank_glyph(font, code)) << code;
    }
    // the accented letters are their own glyphs, not the plain ones
    EXPECT_NE(0, memcmp(&font[0xA4 * 16], &font['n' * 16], 16));
    EXPECT_NE(0, memcmp(&font[0xA2 * 16], &font['o' * 16], 16));
}

class FontFileTest : public ::testing::Test {
  protected:
    // One file per test: a font file once read is kept under its name.
    std::string path = std::string(ORBITA_BINARY_DIR) + "/" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hex";
    void SetUp() override {
        pc::on_fault([](const pc::Report& r) {
            std::fprintf(stderr, "fault %d %s %s errno %d glyph %04lX\n", r.kind, r.file.c_str(),
                         r.package.c_str(), r.error, r.glyph);
            std::exit(r.status);
        });
    }
    void TearDown() override {
        pc::on_fault({});
        std::remove(path.c_str());
    }
    std::string fault(const std::string& file, int error, const char* glyph) const {
        return "fault " + std::to_string(PC_FONT) + " " + file + " unifont errno " +
               std::to_string(error) + " glyph " + glyph;
    }

    // A glyph for every code point of code page 437 (except one, if asked): line i of
    // the glyph of code point c is (c + i) & FFh.
    void write_file(char32_t leave_out, const std::string& extra = "") {
        std::ofstream file(path);
        file << "# not a glyph line\n" << extra;
        for (int code = 0; code < 256; ++code) {
            const char32_t cp = pc::video::cp437::unicode(static_cast<uint8_t>(code));
            if (cp == leave_out) continue;
            char text[64];
            std::snprintf(text, sizeof text, "%04X:", static_cast<unsigned>(cp));
            file << text;
            for (int i = 0; i < 16; ++i) {
                std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>((cp + i) & 0xFF));
                file << text;
            }
            file << "\n";
        }
    }
};

TEST_F(FontFileTest, EachCodeTakesTheGlyphOfItsCodePoint) {
    write_file(0, "2500:" + std::string(64, 'F') + "\n");  // a 16-wide glyph, never wanted
    const Font& font = load_font(path);
    for (int code = 0; code < 256; ++code) {
        const char32_t cp = pc::video::cp437::unicode(static_cast<uint8_t>(code));
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(line(font, code, i), (cp + i) & 0xFF) << code << " line " << i;
        }
    }
}

TEST_F(FontFileTest, AMissingGlyphEndsTheProgramNamingThePackage) {
    write_file(0x2592);
    EXPECT_EXIT(load_font(path), ::testing::ExitedWithCode(1), fault(path, 0, "2592"));
}

TEST_F(FontFileTest, AGlyphTwiceAsWideCountsAsMissing) {
    write_file(0x263A, "263A:" + std::string(64, '0') + "\n");
    EXPECT_EXIT(load_font(path), ::testing::ExitedWithCode(1), fault(path, 0, "263A"));
}

TEST_F(FontFileTest, AMissingFileEndsTheProgramNamingThePackage) {
    EXPECT_EXIT(load_font(path + ".none"), ::testing::ExitedWithCode(1),
                fault(path + ".none", ENOENT, "0000"));
}

}  // namespace
