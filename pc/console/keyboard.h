// The keyboard and the BIOS's key buffer.
//
// Principles of operation: what the user types reaches here as terminal bytes,
// from the user's terminal (read in the program's wait) or from a test's script
// (type_keys); the key decoder turns them into PC key bytes (an extended key is
// two: 0 and its scan code), which wait in a generous buffer, so no key is lost
// while the program is busy. An arrival from a test's thread asks for the
// processor's attention; one from the wait needs not (the polls look after every
// sleep). At the next PC operation a poll raises the keyboard's interrupt line (1),
// the keys already in the buffer that kbhit and getch read. The line stays high
// until the controller's data port (60h) is read: the BIOS's handler on vector 9
// reads it and ends the interrupt, so a key ends a halt as on the PC.
//
//   type_keys(bytes)        any thread, once the machine is on (power-on empties the
//                           buffer): the bytes as a terminal would send them; a
//                           trailing Esc is a lone Esc (the script is all there is)
//   from_terminal(bytes)    program thread, from the wait: the same, a trailing Esc
//                           may still begin a sequence: true while one waits for
//                           the rest (escape_timeout() ends it). No attention is
//                           asked: the polls look when the wait returns
//   key_waiting(), read_key()  program thread: the buffer, as getch sees it; the
//                           look takes no lock
//   take_key(key)           program thread: the first waiting ordinary key of that code
//                           taken out of the buffer, the keys around it left in order;
//                           the scan code of an extended key is not a key and is never
//                           taken (this is the look a BIOS keyboard hook would have had)
//   find_key(key)           program thread: whether such a key waits; nothing taken
#ifndef PC_KEYBOARD_H
#define PC_KEYBOARD_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc::keyboard {

constexpr size_t kBufferBytes = 64 * 1024;  // beyond this, keys are dropped

void type_keys(std::string_view terminal_bytes);
bool from_terminal(std::string_view terminal_bytes);
void escape_timeout();

bool key_waiting();
uint8_t read_key();  // the next key byte; 0 when none waits (callers wait first)
bool take_key(uint8_t key);
bool find_key(uint8_t key);

// The machine's side: empty buffer and decoder; the poll that raises line 1, the
// data port and vector 9.
void install();
void remove();

}  // namespace pc::keyboard

#endif
