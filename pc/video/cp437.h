// Code page 437, the PC's character set, against Unicode: the glyph the PC showed
// for every byte (codes 01h-1Fh and 7Fh as their pictures: smileys, card suits,
// arrows, the house; 00h as a space and FFh as a no-break space), in UTF-8 for the
// renderer, as code points for the font, and back from a typed character for the
// keyboard. The one table of the character set; pure functions, any thread.
#ifndef PC_HOST_CP437_H
#define PC_HOST_CP437_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::video::cp437 {

// The glyph of a code as UTF-8 (one to three bytes).
std::string_view utf8(uint8_t code);
// The Unicode code point of a code's glyph.
char32_t unicode(uint8_t code);
// The code page 437 code of a typed character: ASCII 32-126 as itself, the
// characters of codes 128-255 as their codes; anything else has none.
std::optional<uint8_t> from_unicode(char32_t character);
// A code page 437 text in UTF-8, every code as its glyph.
std::string to_utf8(std::string_view text);
// A UTF-8 text in code page 437; what it lacks (and broken UTF-8) becomes '?'.
std::string from_utf8(std::string_view text);

}  // namespace pc::video::cp437

#endif
