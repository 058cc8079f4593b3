// The font file and the PNG writer: stdio of their own (the program's streams stay
// out of this) and libpng through dlopen.
#include "pc/host/image_files.h"

#include <cstdio>
#include <memory>
#include <vector>

#ifdef ORBITA_HAVE_PNG
#include <dlfcn.h>
#include <png.h>
#endif

namespace pc::host {

bool read_lines(const std::string& path, const std::function<bool(const std::string&)>& each) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                               &std::fclose);
    if (!file) return false;
    std::string line;
    char chunk[128];
    bool more = true;
    while (more && std::fgets(chunk, sizeof chunk, file.get())) {
        line += chunk;
        if (line.back() != '\n') continue;
        line.pop_back();
        more = each(line);
        line.clear();
    }
    if (more && !line.empty()) each(line);
    return true;
}

#ifdef ORBITA_HAVE_PNG

namespace {

#define PNG_NUMBER(n) #n
#define PNG_SONAME(dll, so) "libpng" PNG_NUMBER(dll) ".so." PNG_NUMBER(so)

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

std::string write_png(const std::string& path, int width, int height,
                      const std::function<void(int, uint8_t*)>& row) {
    const LibPng* lib = libpng();
    if (!lib) {
        const char* why = dlerror();
        return std::string("cannot load ") +
               PNG_SONAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM) + " (" + (why ? why : "") +
               ")";
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "cannot write it";
    png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? lib->create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(*lib->set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        lib->destroy_write_struct(&png, &info);
        std::fclose(file);
        return "cannot write it";
    }
    lib->init_io(png, file);
    lib->set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                  PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    lib->write_info(png, info);
    std::vector<png_byte> bytes(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        row(y, bytes.data());
        lib->write_row(png, bytes.data());
    }
    lib->write_end(png, nullptr);
    lib->destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 ? "" : "cannot write it";
}

#else

std::string write_png(const std::string&, int, int, const std::function<void(int, uint8_t*)>&) {
    return "built without libpng (install libpng-dev)";
}

#endif

}  // namespace pc::host
