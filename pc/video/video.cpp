// Installing the video family; the dispatcher of interrupt 10h.
#include "pc/video/video.h"

#include <cstdlib>
#include <memory>

#include "pc/core/bus.h"
#include "pc/core/devices.h"
#include "pc/core/machine.h"
#include "pc/video/text_screen.h"

namespace pc::video {
namespace {

const Font* loaded_font = nullptr;

// The font is read from its file the first time something looks at it: a program
// on the text display never needs it.
const Font& the_font() {
    if (!loaded_font) loaded_font = &load_font(kFontFile);
    return *loaded_font;
}

// The video BIOS ROM: the option ROM signature, its length in 512-byte blocks, and
// the 8 x 16 font. Writes are ignored.
class VideoRom final : public bus::MemoryDevice {
  public:
    VideoRom() {
        bytes_[0] = 0x55;
        bytes_[1] = 0xAA;
        bytes_[2] = static_cast<uint8_t>(kRomBytes / 512);
    }
    uint8_t read_memory(uint32_t linear) override {
        const uint32_t offset = (linear - kRomLinear) % kRomBytes;
        if (!font_in_ && offset >= kFont8x16Offset) {
            const Font& font = the_font();
            std::copy(font.begin(), font.end(), bytes_.begin() + kFont8x16Offset);
            font_in_ = true;
        }
        return bytes_[offset];
    }
    void write_memory(uint32_t, uint8_t) override {}

  private:
    std::array<uint8_t, kRomBytes> bytes_{};
    bool font_in_ = false;
};

std::unique_ptr<chips::Vga> adapter;
std::unique_ptr<VideoRom> rom;

}  // namespace

chips::Vga& vga() {
    return *adapter;
}

const Font& font() {
    return the_font();
}

void int10(REGS& regs, SREGS& sregs) {
    switch (regs.h.ah) {
        case 0x00:
            set_mode(regs);
            break;
        case 0x01:
            set_cursor_type(regs);
            break;
        case 0x06:
            scroll_window_up(regs);
            break;
        case 0x0F:
            get_mode(regs);
            break;
        case 0x11:
            if (regs.h.al == 0x30) font_information(regs, sregs);
            break;
        case 0x1B:
            state_query(regs, sregs);
            break;
        default:  // not on this adapter: registers unchanged
            break;
    }
}

}  // namespace pc::video

namespace pc {

void install_video(const Config&) {
    using namespace video;
    adapter = std::make_unique<chips::Vga>();
    rom = std::make_unique<VideoRom>();
    bus::claim_ports(chips::Vga::kSequencerIndex, chips::Vga::kSequencerData, adapter.get());
    bus::claim_ports(chips::Vga::kGraphicsIndex, chips::Vga::kGraphicsData, adapter.get());
    bus::claim_memory(chips::Vga::kWindowLinear,
                      chips::Vga::kWindowLinear + chips::Vga::kPlaneBytes - 1, adapter.get());
    bus::claim_memory(kRomLinear, kRomLinear + kRomBytes - 1, rom.get());
    clear_for_mode(3);  // the PC starts in 80 x 25 colour text
}

void remove_video() {
    using namespace video;
    if (!adapter) return;
    if (const std::string path = png_file(); !path.empty()) write_png(path);
    adapter.reset();
    rom.reset();
}

}  // namespace pc
