#include "pc/host/printable.h"

#include "pc/host/utf8.h"

#include <cstdint>
#include <cstdio>

namespace pc::host {
namespace {

// The length of the UTF-8 character at text[at] whose code point is printable
// (U+00A0 and up); 0 when the bytes there are not one.
size_t printable_character(std::string_view text, size_t at) {
    const auto character = utf8::decode(text, at);
    return character && character->first >= 0xA0 ? character->second : 0;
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
