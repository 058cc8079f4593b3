// A headless PC for the screen layer's tests, with the screen-state variables put
// back to their start values, and readers of the graphics screen.
#ifndef TESTS_LIB_PANTALLA_FIXTURE_H
#define TESTS_LIB_PANTALLA_FIXTURE_H

#include <gtest/gtest.h>

#include <array>

#include "libreria.h"
#include "headless_machine.h"
#include "pc/core/machine.h"
#include "pc/video/video.h"

class PantallaTest : public ::testing::Test {
  protected:
    void SetUp() override { power_on(true); }
    void TearDown() override { pc::power_off(); }

    static void power_on(bool with_vga) {
        pc::Config config = kit::headless_pc();
        config.vga = with_vga;
        pc::power_on(config);
        Pan_Mod_ = Pan_Fil_ = Pan_Col_ = Pan_Tin_ = Pan_Pap_ = 0;
        Pan_Resal_ = 0;
        Pan_TabCar_ = 0;
    }

    // The colours of the 8 x 16 pixels of a cell, line by line.
    using CellPixels = std::array<std::array<uint8_t, 8>, 16>;
    static CellPixels cell(int row, int column) {
        CellPixels pixels{};
        for (int i = 0; i < 16; ++i) {
            for (int x = 0; x < 8; ++x)
                pixels[i][x] = pc::video::vga().pixel(column * 8 + x, row * 16 + i);
        }
        return pixels;
    }
    // What a character must leave in its cell: ink where the glyph's line has a 1
    // bit, paper elsewhere; line 14 solid ink when underlined.
    static CellPixels drawn(uint8_t code, uint8_t ink, uint8_t paper, bool underlined = false) {
        CellPixels pixels{};
        for (int i = 0; i < 16; ++i) {
            const uint8_t bits = underlined && i == 14 ? 0xFF : pc::video::font()[code * 16 + i];
            for (int x = 0; x < 8; ++x) pixels[i][x] = bits & (0x80 >> x) ? ink : paper;
        }
        return pixels;
    }
    static CellPixels solid(uint8_t colour) {
        CellPixels pixels{};
        for (auto& line : pixels) line.fill(colour);
        return pixels;
    }
    // The whole graphics screen painted one colour, as earlier drawing would leave it.
    static void paint_screen(uint8_t colour) {
        pc::video::vga().fill_pixels(0, 0, 479, 79, colour);
    }
};

#endif
