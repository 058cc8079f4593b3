// The graphics screen written out as a PNG, for a person to look at.
#include <cstdio>
#include <vector>

#include "pc/video/video.h"

#ifdef ORBITA_HAVE_PNG
#include <dlfcn.h>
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

namespace {

#define PNG_NUMBER(n) #n
#define PNG_SONAME(dll, so) "libpng" PNG_NUMBER(dll) ".so." PNG_NUMBER(so)

// libpng, loaded when a PNG is first asked for: a program that never writes one
// does not load it (nor zlib and the maths library behind it) at start.
struct LibPng {
    decltype(&png_create_write_struct) create_write_struct = nullptr;
    decltype(&png_create_info_struct) create_info_struct = nullptr;
    decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
    decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
    decltype(&png_init_io) init_io = nullptr;
    decltype(&png_set_IHDR) set_IHDR = nullptr;
    decltype(&png_write_info) write_info = nullptr;
    decltype(&png_write_row) write_row = nullptr;
    decltype(&png_write_end) write_end = nullptr;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const LibPng* libpng() {
    static const LibPng* const loaded = []() -> const LibPng* {
        static LibPng lib;
        void* library =
            dlopen(PNG_SONAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM), RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        const bool all = find(library, "png_create_write_struct", lib.create_write_struct) &&
                         find(library, "png_create_info_struct", lib.create_info_struct) &&
                         find(library, "png_set_longjmp_fn", lib.set_longjmp_fn) &&
                         find(library, "png_destroy_write_struct", lib.destroy_write_struct) &&
                         find(library, "png_init_io", lib.init_io) &&
                         find(library, "png_set_IHDR", lib.set_IHDR) &&
                         find(library, "png_write_info", lib.write_info) &&
                         find(library, "png_write_row", lib.write_row) &&
                         find(library, "png_write_end", lib.write_end);
        return all ? &lib : nullptr;
    }();
    return loaded;
}

}  // namespace

bool write_png(const std::string& path) {
    const LibPng* lib = libpng();
    if (!lib) {
        std::fprintf(stderr, "video: %s not written: cannot load %s (%s)\n", path.c_str(),
                     PNG_SONAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM), dlerror());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "video: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? lib->create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(*lib->set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        lib->destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "video: cannot write %s\n", path.c_str());
        return false;
    }
    lib->init_io(png, file);
    lib->set_IHDR(png, info, chips::Vga::kWidth, chips::Vga::kHeight, 8, PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib->write_info(png, info);
    std::vector<png_byte> row(chips::Vga::kWidth * 3);
    for (int y = 0; y < chips::Vga::kHeight; ++y) {
        for (int x = 0; x < chips::Vga::kWidth; ++x) {
            const uint32_t rgb = palette(vga().pixel(x, y));
            row[x * 3] = static_cast<png_byte>(rgb >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(rgb);
        }
        lib->write_row(png, row.data());
    }
    lib->write_end(png, nullptr);
    lib->destroy_write_struct(&png, &info);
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
