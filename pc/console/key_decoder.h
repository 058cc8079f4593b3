// The key decoder: the bytes a modern terminal sends for the user's typing, turned
// into the bytes the PC's keyboard gave to getch. An ordinary key is its code
// (Enter 13, Esc 27, Backspace 8 also for DEL 127, Tab 9, Control-letters 1-26); an
// extended key is 0 followed by its scan code (arrows, paging, Home/End,
// Insert/Delete, F1-F12) from the usual xterm, tmux, vt220 and Linux console
// sequences (CSI and SS3 forms, CSI n ~, modifiers ignored); a character typed as
// UTF-8 is its code page 437 code when the PC has it, else dropped, as are
// sequences that name no PC key.
//
// An Esc alone and the start of a sequence look alike: while escape_pending(), the
// reader waits a short time (about 30 ms) for more bytes and calls
// escape_timeout() if none came, which gives the lone Esc. One owner at a time (the
// keyboard serialises the program's thread and a test's script).
#ifndef PC_CONSOLE_KEY_DECODER_H
#define PC_CONSOLE_KEY_DECODER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::console {

// PC scan codes of the extended keys.
namespace scan {
constexpr uint8_t kF1 = 0x3B;  // F1-F10: 0x3B-0x44
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPageUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPageDown = 0x51;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
constexpr uint8_t kF11 = 0x85;
constexpr uint8_t kF12 = 0x86;
}  // namespace scan

class KeyDecoder {
  public:
    // Appends the PC key bytes of the terminal bytes to out.
    void feed(std::string_view bytes, std::vector<uint8_t>& out);
    // An Esc (or the start of a sequence) waits for its next byte.
    bool escape_pending() const { return state_ != State::ground && state_ != State::utf8; }
    // No byte came in time: what waits was typed as it stands (Esc, then the rest).
    void escape_timeout(std::vector<uint8_t>& out);

  private:
    enum class State { ground, escape, csi, ss3, linux_function, utf8 };

    void byte(uint8_t b, std::vector<uint8_t>& out);
    void plain(uint8_t b, std::vector<uint8_t>& out);
    void csi_final(uint8_t final, std::vector<uint8_t>& out);

    State state_ = State::ground;
    std::string sequence_;  // the bytes after Esc while a sequence is read
    char32_t code_point_ = 0;
    int continuation_left_ = 0;
};

}  // namespace pc::console

#endif
