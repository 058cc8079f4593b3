// The key decoder: terminal byte sequences to PC key codes.
#include "pc/console/key_decoder.h"

#include "pc/video/cp437.h"

namespace pc::console {
namespace {

// Turns the bytes a terminal sends into those a PC key read gives: one byte for an ordinary key, 0
// and a scan code for an extended one. byte() is a state machine that keeps its place between
// calls, so a sequence may arrive in pieces. An Esc alone looks like the start of a sequence, so
// it is held until another byte settles it or escape_timeout() releases it. UTF-8 characters
// become code page 437 bytes, and sequences that match no key give nothing.
constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongestSequence = 16;  // longer ones are nothing a key sends

void extended(uint8_t scan_code, std::vector<uint8_t>& out) {
    out.push_back(0);
    out.push_back(scan_code);
}

// The first number of a CSI's parameters ("5;3" gives 5); none gives 1.
int first_parameter(const std::string& parameters) {
    int n = 0;
    bool any = false;
    for (const char c : parameters) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        any = true;
        // Stops the number growing to an overflow on a long run of digits; it is by then past any
        // key number.
        if (n > 9999) break;
    }
    return any ? n : 1;
}

// CSI n ~ (vt220, xterm, tmux, rxvt).
int tilde_scan_code(int n) {
    switch (n) {
        case 1:
        case 7:
            return scan::kHome;
        case 2:
            return scan::kInsert;
        case 3:
            return scan::kDelete;
        case 4:
        case 8:
            return scan::kEnd;
        case 5:
            return scan::kPageUp;
        case 6:
            return scan::kPageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            // The numbering skips 16, so F1-F5 and F6-F10 need separate bases: 15 is kF1 + 4 and
            // 17 is kF1 + 5. F11 and F12 have their own constants because their PC scan codes do
            // not follow on from F10.
            return scan::kF1 + (n - 11);  // F1-F5
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return scan::kF1 + 5 + (n - 17);  // F6-F10
        case 23:
            return scan::kF11;
        case 24:
            return scan::kF12;
        default:
            return -1;
    }
}

// The final letter of CSI or SS3 keys that both forms share.
int letter_scan_code(uint8_t final) {
    switch (final) {
        case 'A':
            return scan::kUp;
        case 'B':
            return scan::kDown;
        case 'C':
            return scan::kRight;
        case 'D':
            return scan::kLeft;
        case 'H':
            return scan::kHome;
        case 'F':
            return scan::kEnd;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return scan::kF1 + (final - 'P');  // F1-F4
        default:
            return -1;
    }
}

// The keypad's symbols in application mode (SS3 j, k, l, m, n, o, X).
int keypad_symbol(uint8_t final) {
    switch (final) {
        case 'j':
            return '*';
        case 'k':
            return '+';
        case 'l':
            return ',';
        case 'm':
            return '-';
        case 'n':
            return '.';
        case 'o':
            return '/';
        case 'X':
            return '=';
        default:
            return -1;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<uint8_t>& out) {
    for (const char c : bytes) byte(static_cast<uint8_t>(c), out);
}

// What was held turns out to be typed keys and is given back in order: Esc, then the introducer,
// then the parameters. ESC [ 1 with nothing after it comes out as Esc, [ and 1. In the plain
// escape state only the Esc is owed.
void KeyDecoder::escape_timeout(std::vector<uint8_t>& out) {
    if (!escape_pending()) return;
    std::string rest;
    switch (state_) {
        case State::csi:
            rest = "[" + sequence_;
            break;
        case State::ss3:
            rest = "O" + sequence_;
            break;
        case State::linux_function:
            rest = "[[";
            break;
        default:
            break;
    }
    state_ = State::ground;
    sequence_.clear();
    out.push_back(kEsc);
    for (const char c : rest) plain(static_cast<uint8_t>(c), out);
}

void KeyDecoder::plain(uint8_t b, std::vector<uint8_t>& out) {
    if (b == 0x7F) {
        out.push_back(8);  // the terminal's Backspace
    } else if (b == 0) {
        extended(0x03, out);  // Control-@ (Control-Space): the PC gave 0, 3
    } else {
        out.push_back(b);
    }
}

void KeyDecoder::csi_final(uint8_t final, std::vector<uint8_t>& out) {
    // Digits, colon and semicolon may begin a key's parameters; the characters from < to ? mark
    // private forms.
    if (!sequence_.empty() && (sequence_[0] < '0' || sequence_[0] > ';')) {
        return;  // private forms (mouse, reports): no key
    }
    int code = -1;
    if (final == '~') {
        // Only the first number counts, so modifiers are lost: 5;3 is Page Up just as 5 is.
        code = tilde_scan_code(first_parameter(sequence_));
    } else if (final == 'Z') {
        code = 0x0F;  // Shift-Tab
    } else {
        code = letter_scan_code(final);
    }
    if (code >= 0) extended(static_cast<uint8_t>(code), out);
}

void KeyDecoder::byte(uint8_t b, std::vector<uint8_t>& out) {
    switch (state_) {
        case State::ground:
            if (b == kEsc) {
                state_ = State::escape;
                // Sequences that end normally leave their parameters behind, so the clearing is
                // done here, before the next one can add to them.
                sequence_.clear();
            } else if (b < 0x80) {
                plain(b, out);
            } else if (b >= 0xC2 && b <= 0xF4) {
                // C0h and C1h could begin only overlong forms, and bytes above F4h only code
                // points past U+10FFFF, so neither starts a character.
                state_ = State::utf8;
                continuation_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
                code_point_ = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
            }  // other bytes begin no character: dropped
            return;

        case State::utf8:
            if ((b & 0xC0) != 0x80) {  // broken character: dropped, b starts afresh
                // The state must be ground before the byte is handed back to byte(); ground never
                // calls itself, so the recursion is one level deep here and in the cases below.
                state_ = State::ground;
                byte(b, out);
                return;
            }
            // Each continuation byte adds six bits: C3h A9h starts with 3, and 3 << 6 | 29h gives
            // E9h, an e with an acute accent. A character with no code page 437 byte is dropped.
            code_point_ = (code_point_ << 6) | (b & 0x3F);
            if (--continuation_left_ == 0) {
                state_ = State::ground;
                if (const auto code = video::cp437::from_unicode(code_point_)) out.push_back(*code);
            }
            return;

        case State::escape:
            if (b == '[') {
                state_ = State::csi;
            } else if (b == 'O') {
                state_ = State::ss3;
            } else if (b == kEsc) {
                // The state stays escape, as the second Esc may itself begin a sequence: ESC ESC [
                // A gives Esc, then Up.
                out.push_back(kEsc);  // Esc typed twice: the first stood alone
            } else {
                out.push_back(kEsc);  // Esc then a key (Alt-key): both as typed
                state_ = State::ground;
                byte(b, out);
            }
            return;

        case State::csi:
            // A second [ counts only directly after the first; once parameters have begun it is an
            // ordinary final byte.
            if (sequence_.empty() && b == '[') {
                state_ = State::linux_function;
            } else if (b >= 0x20 && b <= 0x3F) {
                sequence_.push_back(static_cast<char>(b));
                // The 17th parameter byte abandons the sequence without a key, which bounds the
                // buffer.
                if (sequence_.size() > kLongestSequence) state_ = State::ground;
            } else if (b >= 0x40 && b <= 0x7E) {
                state_ = State::ground;
                csi_final(b, out);
            } else {  // a control inside a sequence: the sequence is dropped
                state_ = State::ground;
                byte(b, out);
            }
            return;

        case State::ss3:
            if (b >= 0x30 && b <= 0x3F && sequence_.size() < kLongestSequence) {
                // Kept only so that a timeout can give them back; the key is chosen by the final
                // byte alone, so ESC O 5 A is a plain Up.
                sequence_.push_back(static_cast<char>(b));  // modifiers (ESC O 5 A)
                return;
            }
            state_ = State::ground;
            if (b == 'M') {
                out.push_back(13);  // keypad Enter
            } else if (b >= 'p' && b <= 'y') {
                out.push_back(static_cast<uint8_t>('0' + (b - 'p')));  // keypad digits
            } else if (const int c = keypad_symbol(b); c >= 0) {
                out.push_back(static_cast<uint8_t>(c));
            } else if (const int code = letter_scan_code(b); code >= 0) {
                extended(static_cast<uint8_t>(code), out);
            }
            return;

        case State::linux_function:
            state_ = State::ground;
            // One letter completes the form, with C giving kF1 + 2, which is F3; other bytes end
            // it without a key.
            if (b >= 'A' && b <= 'E') extended(static_cast<uint8_t>(scan::kF1 + (b - 'A')), out);
            return;
    }
}

}  // namespace pc::console
