// The graphics screen as a PNG: written on request, and at power-off when
// the program names a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_machine.h"
#include "pc/core/machine.h"
#include "pc/video/video.h"

namespace {

// A machine is powered on without a window, its screen is saved as a PNG, and the file's header
// bytes are checked. The same check serves both ways of writing: the direct call and the one made
// at power-off. The palette test stands apart and needs no machine.
void power_on() {
    pc::power_on(kit::headless_pc());
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

uint32_t big_endian(const std::vector<uint8_t>& bytes, size_t at) {
    // Each byte is widened before its shift; 00 00 02 80h gives 2 * 256 + 128 = 640.
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The signature, then IHDR: 640 x 480, 8 bits, RGB.
void expect_screen_png(const std::string& path) {
    const auto bytes = read_file(path);
    // 33 is the 8-byte signature plus the 25-byte IHDR chunk. A missing file reads as empty and
    // stops here, before any indexing.
    ASSERT_GT(bytes.size(), 33u) << path;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(big_endian(bytes, 16), 640u);
    EXPECT_EQ(big_endian(bytes, 20), 480u);
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 2);
}

TEST(VideoPngTest, WritesTheScreenOnRequestAndAtPowerOffWhenAsked) {
    const std::string path = std::string(ORBITA_BINARY_DIR) + "/video_png_test.png";
    std::remove(path.c_str());
    power_on();
    ASSERT_TRUE(pc::video::write_png(path));
    expect_screen_png(path);
    EXPECT_FALSE(pc::video::write_png(path + ".d/none/x.png"));
    pc::power_off();

    // The first picture is removed so that the last check can only find the one written at
    // power-off.
    std::remove(path.c_str());
    pc::wire_png_file(path);
    power_on();
    pc::power_off();
    // Clearing the name keeps later power-offs from writing the file again.
    pc::wire_png_file("");
    expect_screen_png(path);
    std::remove(path.c_str());
}

TEST(VideoPngTest, PaletteIsThePcsSixteenColours) {
    EXPECT_EQ(pc::video::palette(0), 0x000000u);
    EXPECT_EQ(pc::video::palette(6), 0xAA5500u);
    EXPECT_EQ(pc::video::palette(7), 0xAAAAAAu);
    EXPECT_EQ(pc::video::palette(8), 0x555555u);
    EXPECT_EQ(pc::video::palette(15), 0xFFFFFFu);
}

}  // namespace
