// The graphics screen written out as a PNG, for a person to look at.
#include <cstdio>
#include <vector>

#include "pc/video/video.h"

#ifdef ORBITA_HAVE_PNG
#include <png.h>
#endif

namespace pc::video {

uint32_t palette(uint8_t colour) {
    // The VGA's default palette for the sixteen colours (the DAC's 6-bit levels 0, 2Ah,
    // 15h, 3Fh shown as 00h, AAh, 55h, FFh); brown is dark yellow with half the green.
    static constexpr uint32_t kColours[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    return kColours[colour & 0x0F];
}

#ifdef ORBITA_HAVE_PNG

bool write_png(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "video: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "video: cannot write %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, chips::Vga::kWidth, chips::Vga::kHeight, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(chips::Vga::kWidth * 3);
    for (int y = 0; y < chips::Vga::kHeight; ++y) {
        for (int x = 0; x < chips::Vga::kWidth; ++x) {
            const uint32_t rgb = palette(vga().pixel(x, y));
            row[x * 3] = static_cast<png_byte>(rgb >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

#else

bool write_png(const std::string& path) {
    std::fprintf(stderr, "video: %s not written: built without libpng (install libpng-dev)\n",
                 path.c_str());
    return false;
}

#endif

}  // namespace pc::video
