// The graphics screen written out as a PNG, for a person to look at.
#include <cstdio>
#include <cstring>

#include "pc/core/machine.h"
#include "pc/host/image_files.h"
#include "pc/video/video.h"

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

// A picture that cannot be written is said on standard error with the host's reason,
// under the program's name: it is asked for by a person, who looks for it.
bool write_png(const std::string& path) {
    const int error =
        host::write_png(path, chips::Vga::kWidth, chips::Vga::kHeight, [](int y, uint8_t* row) {
            for (int x = 0; x < chips::Vga::kWidth; ++x) {
                const uint32_t rgb = palette(vga().pixel(x, y));
                row[x * 3] = static_cast<uint8_t>(rgb >> 16);
                row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(rgb);
            }
        });
    if (error == 0) return true;
    const std::string& name = config().program_name;
    std::fprintf(stderr, "%s%s%s: %s\n", name.c_str(), name.empty() ? "" : ": ", path.c_str(),
                 std::strerror(error));
    return false;
}

}  // namespace pc::video
