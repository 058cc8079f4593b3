// The key decoder: what terminals send, as the PC's keyboard gave it to getch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/console/key_decoder.h"
#include "pc/video/cp437.h"

namespace {

using Keys = std::vector<uint8_t>;

// Gives each input a decoder of its own, so nothing held back from one row can reach the next. The
// order matters: the feed settles what the bytes alone decide, then the time-out settles an
// unfinished escape. Without the second call "\x1b" alone would give no key, as the decoder would
// still be waiting for more.
Keys decode(const std::string& bytes) {
    pc::console::KeyDecoder decoder;
    Keys keys;
    decoder.feed(bytes, keys);
    decoder.escape_timeout(keys);  // the bytes are all there is
    return keys;
}

TEST(KeysTest, KeyTable) {
    struct Row {
        const char* key;
        std::string bytes;
        Keys expected;
    };
    // A key with no character of its own is expected as two codes, 0 and then a second one: Up is
    // {0, 0x48}. An empty list means the bytes are swallowed whole, with no stray letters left
    // over. When adding a row, mind that a hex escape in a literal takes every hex digit after it:
    // "\x1b" followed directly by a letter from a to f would be read as one longer number.
    const std::vector<Row> rows = {
        {"letter", "a", {'a'}},
        {"Enter", "\r", {13}},
        {"Esc alone", "\x1b", {27}},
        {"Esc twice", "\x1b\x1b", {27, 27}},
        {"Esc then a letter (Alt)", "\x1bx", {27, 'x'}},
        {"Backspace as DEL", "\x7f", {8}},
        {"Backspace as BS", "\x08", {8}},
        {"Tab", "\t", {9}},
        {"Control-A", "\x01", {1}},
        {"Control-S", "\x13", {19}},
        {"Control-C", "\x03", {3}},
        {"Control-Z", "\x1a", {26}},
        {"Up", "\x1b[A", {0, 0x48}},
        {"Down", "\x1b[B", {0, 0x50}},
        {"Right", "\x1b[C", {0, 0x4D}},
        {"Left", "\x1b[D", {0, 0x4B}},
        {"Up, application mode", "\x1bOA", {0, 0x48}},
        {"Left, application mode", "\x1bOD", {0, 0x4B}},
        {"Control-Up (modifier ignored)", "\x1b[1;5A", {0, 0x48}},
        {"Home, xterm", "\x1b[H", {0, 0x47}},
        {"Home, SS3", "\x1bOH", {0, 0x47}},
        {"Home, vt220", "\x1b[1~", {0, 0x47}},
        {"Home, rxvt", "\x1b[7~", {0, 0x47}},
        {"End, xterm", "\x1b[F", {0, 0x4F}},
        {"End, vt220", "\x1b[4~", {0, 0x4F}},
        {"Insert", "\x1b[2~", {0, 0x52}},
        {"Delete", "\x1b[3~", {0, 0x53}},
        {"Page Up", "\x1b[5~", {0, 0x49}},
        {"Page Down", "\x1b[6~", {0, 0x51}},
        {"Shift-Page Down", "\x1b[6;2~", {0, 0x51}},
        {"F1 SS3", "\x1bOP", {0, 0x3B}},
        {"keypad, application mode: Enter, 7, minus", "\x1bOM\x1bOw\x1bOm", {13, '7', '-'}},
        {"F4 SS3", "\x1bOS", {0, 0x3E}},
        {"F1 vt220", "\x1b[11~", {0, 0x3B}},
        {"F1 Linux console", "\x1b[[A", {0, 0x3B}},
        {"F5 Linux console", "\x1b[[E", {0, 0x3F}},
        {"F5", "\x1b[15~", {0, 0x3F}},
        {"F6", "\x1b[17~", {0, 0x40}},
        {"F10", "\x1b[21~", {0, 0x44}},
        {"F11", "\x1b[23~", {0, 0x85}},
        {"F12", "\x1b[24~", {0, 0x86}},
        {"Shift-F1, xterm", "\x1b[1;2P", {0, 0x3B}},
        {"n tilde (UTF-8)", "\xc3\xb1", {0xA4}},
        {"capital N tilde", "\xc3\x91", {0xA5}},
        {"a acute", "\xc3\xa1", {0xA0}},
        {"u diaeresis", "\xc3\xbc", {0x81}},
        {"inverted question mark", "\xc2\xbf", {0xA8}},
        {"euro sign: not in code page 437", "\xe2\x82\xac", {}},
        {"emoji: dropped", "\xf0\x9f\x98\x80", {}},
        {"a broken UTF-8 character is dropped, the next byte kept", "\xc3z", {'z'}},
        {"a lone continuation byte is dropped", "\x80q", {'q'}},
        {"unknown CSI key dropped", "\x1b[99~", {}},
        {"mouse report dropped", "\x1b[<0;3;4M", {}},
        {"focus report dropped", "\x1b[I", {}},
        {"bracketed paste marks dropped, the text kept", "\x1b[200~hi\x1b[201~", {'h', 'i'}},
        {"keys one after another", "a\x1b[Ab\x1bOPc", {'a', 0, 0x48, 'b', 0, 0x3B, 'c'}},
    };
    // EXPECT, not ASSERT, so one wrong row does not hide those after it; the row's name tells
    // which one failed.
    for (const Row& row : rows) {
        EXPECT_EQ(decode(row.bytes), row.expected) << row.key;
    }
}

TEST(KeysTest, AnEscapeWaitsForTheNextByteUntilTheTimeOut) {
    pc::console::KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(decoder.escape_pending());
    EXPECT_TRUE(keys.empty());
    // Still ambiguous after two bytes: "[" may open a sequence or be a key typed after Esc, so no
    // key may come out yet.
    decoder.feed("[", keys);  // a sequence split between two reads
    EXPECT_TRUE(decoder.escape_pending());
    decoder.feed("B", keys);
    // The parentheses around Keys{...} are needed: the preprocessor does not group by braces and
    // would split the macro's arguments at the comma.
    EXPECT_EQ(keys, (Keys{0, 0x50}));
    EXPECT_FALSE(decoder.escape_pending());

    keys.clear();
    decoder.feed("\x1b", keys);
    decoder.escape_timeout(keys);  // nothing came: the user pressed Esc
    EXPECT_EQ(keys, (Keys{27}));
    EXPECT_FALSE(decoder.escape_pending());

    // The same two bytes that began Down above come out as two keys when the time-out finds them
    // unfinished: nothing typed is lost.
    keys.clear();
    decoder.feed("\x1b[", keys);
    decoder.escape_timeout(keys);  // Esc and [ typed as keys
    EXPECT_EQ(keys, (Keys{27, '['}));
}

TEST(KeysTest, UTF8SplitBetweenReadsIsOneCharacter) {
    pc::console::KeyDecoder decoder;
    Keys keys;
    decoder.feed("\xc3", keys);
    EXPECT_FALSE(decoder.escape_pending());  // no wait: the next byte finishes it
    decoder.feed("\xb1", keys);
    EXPECT_EQ(keys, (Keys{0xA4}));
}

// One decoder lives through all the rounds, so whatever state a round leaves behind meets the next
// round's bytes too. The seed is fixed, which makes a failing round number repeatable.
TEST(KeysTest, AfterAnyGarbageTheNextKeyIsItself) {
    pc::console::KeyDecoder decoder;
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string garbage;
        for (int i = 0; i < 12; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, as the generator needs. The top byte is taken
            // because the low bits of such a generator repeat after short periods. The first step
            // gives 3554416254, whose top byte is 0xD3.
            seed = seed * 1103515245u + 12345u;
            garbage += static_cast<char>(seed >> 24);
        }
        Keys keys;
        decoder.feed(garbage, keys);
        // Garbage may end in an open escape, which would take the "a" below as its continuation. A
        // cut UTF-8 character needs no such help: the next byte that cannot continue it drops it
        // and is kept.
        decoder.escape_timeout(keys);
        keys.clear();
        decoder.feed("a", keys);
        ASSERT_EQ(keys, (Keys{'a'})) << round;
    }
}

// The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would not end.
// For 0xA4 the table gives "\xc3\xb1", and the decoder must turn that back into 0xA4.
TEST(KeysTest, EveryHighGlyphTypedComesBackAsItsCode) {
    for (int code = 0x80; code <= 0xFF; ++code) {
        const std::string utf8(pc::video::cp437::utf8(static_cast<uint8_t>(code)));
        EXPECT_EQ(decode(utf8), (Keys{static_cast<uint8_t>(code)})) << code;
    }
}

}  // namespace
