// One UTF-8 character read from a text: no operating-system call, for the host's
// names and messages and for the DOS names above it.
#ifndef PC_HOST_UTF8_H
#define PC_HOST_UTF8_H

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace pc::host::utf8 {

// The character at text[at]: its code point and length, or nothing when the bytes
// there are not one (cut short, overlong, a surrogate, beyond U+10FFFF).
std::optional<std::pair<char32_t, size_t>> decode(std::string_view text, size_t at);

}  // namespace pc::host::utf8

#endif
