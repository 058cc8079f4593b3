// The video family: the VGA adapter, its BIOS (interrupt 10h) and its ROM with the
// 8 x 16 font, and the picture of the graphics screen.
//
// Principles of operation: install_video (devices.h) builds the adapter, claims its
// ports (3C4h/3C5h, 3CEh/3CFh), the plane window A0000h-AFFFFh and the ROM
// C0000h-C7FFFh, and loads the font from the unifont package; a font file that is
// missing or lacks a glyph of code page 437 ends the program through pc::fatal,
// naming the package. int86/int86x (bios.h) hand interrupt 10h to int10. The text
// screen model (text_screen.h) keeps the mode in force; mode 3 shows the text
// model, mode 12h the planes. At power-off, when the program named a PNG file, the
// planes are written there as a PNG. Program thread only.
#ifndef PC_VIDEO_VIDEO_H
#define PC_VIDEO_VIDEO_H

#include <pc/bios.h>

#include <array>
#include <cstdint>
#include <string>

#include "pc/chips/vga.h"

namespace pc::video {

using Font = std::array<uint8_t, 256 * 16>;  // entry n at n * 16, line 0 first, bit 7 leftmost

constexpr uint16_t kRomSegment = 0xC000;
constexpr uint32_t kRomLinear = 0xC0000;
constexpr uint32_t kRomBytes = 0x8000;
constexpr uint16_t kFont8x16Offset = 0x3000;  // C000:3000
constexpr const char* kFontFile = "/usr/share/unifont/unifont.hex";
constexpr const char* kFontPackage = "unifont";

// The installed adapter; only between install_video and remove_video.
chips::Vga& vga();
const Font& font();

// The 256 glyphs of code page 437 from a unifont .hex file ("XXXX:" and 32 hex
// digits a glyph of 8 x 16); ends the program (pc::fatal) when the file cannot be
// read or lacks one of them. A file once read is kept for later power cycles.
const Font& load_font(const std::string& path);

// The 640 x 480 screen of the planes in the PC's sixteen colours. False (and a
// message on standard error) when the file cannot be written.
bool write_png(const std::string& path);
// The colour of the PC's palette 0-15 as 0xRRGGBB.
uint32_t palette(uint8_t colour);

// The video BIOS. es carries ES in and out (int86 gives a scratch one).
void int10(REGS& regs, SREGS& sregs);
// Its services, one family per source file.
void set_mode(REGS& regs);                        // AH=00h
void get_mode(REGS& regs);                        // AH=0Fh
void set_cursor_type(REGS& regs);                 // AH=01h
void scroll_window_up(REGS& regs);                // AH=06h
void state_query(REGS& regs, SREGS& sregs);       // AH=1Bh
void font_information(REGS& regs, SREGS& sregs);  // AH=11h AL=30h

}  // namespace pc::video

#endif
