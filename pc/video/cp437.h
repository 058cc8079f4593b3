// Code page 437, the PC's character set, against Unicode: the glyph each of the 256
// codes shows on the PC's screen. Codes 01h-1Fh and 7Fh show their pictures (smileys,
// card suits, arrows, the house), not control functions; 00h and FFh show blank (00h
// as a space, FFh as a no-break space). Pure functions, any thread.
#ifndef PC_VIDEO_CP437_H
#define PC_VIDEO_CP437_H

#include <cstdint>

namespace pc::video {

// The code point of the glyph that code shows.
char32_t cp437_to_unicode(uint8_t code);

// The code whose glyph is that code point, or -1 when code page 437 has none.
// U+0000 gives 00h; U+0020 gives 20h (not 00h).
int unicode_to_cp437(char32_t code_point);

}  // namespace pc::video

#endif
