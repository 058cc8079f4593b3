// Code page 437 in UTF-8 for the terminal, from the PC's own table of glyphs.
#include "pc/host/cp437.h"

#include <array>

#include "pc/video/cp437.h"

namespace pc::host::cp437 {
namespace {

// The UTF-8 form of all 256 codes, worked out once. Each code owns four bytes starting at code *
// 4, and lengths tells how many of them are used, so utf8() can answer with a view and copy
// nothing.
struct Utf8Table {
    std::array<char, 256 * 4> bytes{};
    std::array<uint8_t, 256> lengths{};

    Utf8Table() {
        for (int code = 0; code < 256; ++code) {
            const char32_t c = video::cp437_to_unicode(static_cast<uint8_t>(code));
            char* out = &bytes[static_cast<size_t>(code) * 4];
            uint8_t n = 0;
            if (c < 0x80) {
                out[n++] = static_cast<char>(c);
            } else if (c < 0x800) {
                // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
                out[n++] = static_cast<char>(0xC0 | (c >> 6));
                out[n++] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                // Three bytes carry 4 + 6 + 6 bits, enough up to U+FFFF: U+2588 becomes E2 96 88.
                out[n++] = static_cast<char>(0xE0 | (c >> 12));
                out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out[n++] = static_cast<char>(0x80 | (c & 0x3F));
            }
            lengths[static_cast<size_t>(code)] = n;
        }
    }
};

const Utf8Table& utf8_table() {
    // Built at the first call and kept until the program ends, so the views utf8() gives out stay
    // valid.
    static const Utf8Table table;
    return table;
}

}  // namespace

std::string_view utf8(uint8_t code) {
    const Utf8Table& table = utf8_table();
    return {&table.bytes[static_cast<size_t>(code) * 4], table.lengths[code]};
}

char32_t unicode(uint8_t code) {
    return video::cp437_to_unicode(code);
}

std::optional<uint8_t> from_unicode(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<uint8_t>(character);
    const int code = video::unicode_to_cp437(character);
    // Printable ASCII was answered above. Any other result below 0x80, a negative one included,
    // counts as no match, so text never yields a control code.
    if (code < 0x80) return std::nullopt;
    return static_cast<uint8_t>(code);
}

std::string from_utf8(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<uint8_t>(text[at]);
        // The lead byte tells the length; 0 marks a continuation byte (80h-BFh) standing where a
        // character should begin.
        const size_t length = lead < 0x80    ? 1
                              : lead >= 0xF0 ? 4
                              : lead >= 0xE0 ? 3
                              : lead >= 0xC0 ? 2
                                             : 0;
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        bool whole = length > 0 && at + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[at + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        const std::optional<uint8_t> code = whole ? from_unicode(c) : std::nullopt;
        out += code ? static_cast<char>(*code) : '?';
        // After a broken sequence only one byte is skipped, so what follows is read afresh: C3 41
        // gives "?A". A whole character without a code gives a single '?'.
        at += whole ? length : 1;
    }
    return out;
}

}  // namespace pc::host::cp437
