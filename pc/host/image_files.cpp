// The font file and the PNG writer: stdio of their own (the program's streams stay
// out of this) and libpng.
#include "pc/host/image_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef PC_HAVE_PNG
#include <png.h>
#endif

namespace pc::host {

bool read_lines(const std::string& path, const std::function<bool(const std::string&)>& each) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                               &std::fclose);
    if (!file) return false;
    std::string line;
    // fgets stores at most 127 characters here, so a line of 300 comes as 127, 127 and 46 plus its
    // newline, joined in `line`.
    char chunk[128];
    bool more = true;
    while (more && std::fgets(chunk, sizeof chunk, file.get())) {
        line += chunk;
        if (line.back() != '\n') continue;
        line.pop_back();
        more = each(line);
        line.clear();
    }
    // Text left over is a last line without a newline; a file that ends in one leaves nothing, so
    // no extra empty line is passed on.
    if (more && !line.empty()) each(line);
    return true;
}

#ifdef PC_HAVE_PNG

int write_png(const std::string& path, int width, int height,
              const std::function<void(int, uint8_t*)>& row) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return errno;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One row's buffer, used again for each row; made before setjmp, so a jump back does not skip
    // its construction.
    std::vector<png_byte> bytes(static_cast<size_t>(width) * 3);
    // libpng's errors in the calls below jump back here, and setjmp then gives nonzero; png is
    // tested first because png_jmpbuf needs it.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        // A libpng error need not set errno, and 0 would mean success to the caller.
        return errno ? errno : EIO;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        row(y, bytes.data());
        png_write_row(png, bytes.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still holds, so a full disk may show only now.
    return std::fclose(file) == 0 ? 0 : errno;
}

#else

int write_png(const std::string&, int, int, const std::function<void(int, uint8_t*)>&) {
    return ENOSYS;
}

#endif

}  // namespace pc::host
