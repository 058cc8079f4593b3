// Video BIOS: the font information service, and the 8 x 16 font its ROM holds,
// read from the unifont package (the file through pc/host) and mapped through
// Unicode to code page 437.
#include <pc/fault.h>

#include <cctype>
#include <cerrno>
#include <map>

#include "pc/core/machine.h"
#include "pc/host/image_files.h"
#include "pc/video/cp437.h"
#include "pc/video/text_screen.h"
#include "pc/video/video.h"

namespace pc::video {
namespace {

constexpr int kGlyphBytes = 16;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A font that cannot be had ends the program: which file, from which package, and
// either the read's errno (glyph 0) or the code point it has no glyph for.
[[noreturn]] void font_failure(const std::string& path, int error, char32_t glyph) {
    Report report;
    report.kind = PC_FONT;
    report.file = path;
    report.package = kFontPackage;
    report.error = error;
    report.glyph = glyph;
    fatal(report);
}

// One line "XXXX:" + 32 hex digits into the code point and its 16 lines; false for
// any other line (16 pixels wide glyphs, comments).
bool parse_glyph(const std::string& line, char32_t& code_point,
                 std::array<uint8_t, kGlyphBytes>& lines) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 6) return false;
    uint32_t value = 0;
    for (size_t i = 0; i < colon; ++i) {
        const int digit = hex_digit(line[i]);
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    std::string bits = line.substr(colon + 1);
    while (!bits.empty() && std::isspace(static_cast<unsigned char>(bits.back()))) bits.pop_back();
    if (bits.size() != 2 * kGlyphBytes) return false;
    for (int i = 0; i < kGlyphBytes; ++i) {
        const int high = hex_digit(bits[2 * i]);
        const int low = hex_digit(bits[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        lines[i] = static_cast<uint8_t>(high * 16 + low);
    }
    code_point = value;
    return true;
}

}  // namespace

const Font& load_font(const std::string& path) {
    static std::map<std::string, Font> kept;
    if (auto found = kept.find(path); found != kept.end()) return found->second;

    std::map<char32_t, int> wanted;  // code point -> how many codes still need it
    for (int code = 0; code < 256; ++code) ++wanted[cp437::unicode(static_cast<uint8_t>(code))];
    std::map<char32_t, std::array<uint8_t, kGlyphBytes>> glyphs;
    errno = 0;
    const bool read = host::read_lines(path, [&](const std::string& line) {
        char32_t code_point = 0;
        std::array<uint8_t, kGlyphBytes> lines{};
        if (parse_glyph(line, code_point, lines) && wanted.count(code_point)) {
            glyphs.emplace(code_point, lines);
        }
        return glyphs.size() < wanted.size();
    });
    if (!read) font_failure(path, errno, 0);
    Font font{};
    for (int code = 0; code < 256; ++code) {
        const char32_t code_point = cp437::unicode(static_cast<uint8_t>(code));
        const auto glyph = glyphs.find(code_point);
        if (glyph == glyphs.end()) {
            font_failure(path, 0, code_point);
        }
        std::copy(glyph->second.begin(), glyph->second.end(), font.begin() + code * kGlyphBytes);
    }
    return kept.emplace(path, font).first->second;
}

// BH = 06h: ES:BP = the 8 x 16 font in the ROM, CX = bytes a character, DL = rows on
// the screen less one. The other fonts are not on this adapter: registers unchanged.
void font_information(REGS& regs, SREGS& sregs) {
    if (regs.h.bh != 0x06) return;
    sregs.es = kRomSegment;
    regs.x.bp = kFont8x16Offset;
    regs.x.cx = kGlyphBytes;
    regs.h.dl = text_screen().mode == 0x12 ? 29 : kRows - 1;
}

}  // namespace pc::video
