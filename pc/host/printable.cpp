#include "pc/host/printable.h"

#include <cstdint>
#include <cstdio>

namespace pc::host {
namespace {

// The length of the UTF-8 character at text[at] whose code point is printable
// (U+00A0 and up, not a surrogate, not past U+10FFFF); 0 when the bytes there are
// not one.
size_t printable_character(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code < 0xA0 || (code >= 0xD800 && code <= 0xDFFF) ||
        code > 0x10FFFF)
        return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
        } else if (const size_t length = byte >= 0x80 ? printable_character(text, at) : 0) {
            shown += text.substr(at, length);
            at += length;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
            ++at;
        }
    }
    return shown;
}

}  // namespace pc::host
