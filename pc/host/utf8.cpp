/*
 * Takes a character's length from its lead byte, gathers six bits from each continuation byte,
 * then refuses values that the bit patterns alone let through.
 */
#include "pc/host/utf8.h"

#include <cstdint>

namespace pc::host::utf8 {

std::optional<std::pair<char32_t, size_t>> decode(std::string_view text, size_t at) {
    // The caller keeps at below text.size(): this read comes before the length check.
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) return std::make_pair(char32_t{lead}, size_t{1});
    // C0 and C1 are left out because they could only begin overlong forms.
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
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    // Indexed by length: E0 80 80 gives 0, under 0x800, so it is refused as overlong.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return std::make_pair(code, length);
}

}  // namespace pc::host::utf8
