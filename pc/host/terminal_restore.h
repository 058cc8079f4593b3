// What puts the user's terminal back at the end, from a few facts of what it was
// sent. Pure; restore_bytes is async-signal-safe (a signal handler writes its bytes).
#ifndef PC_HOST_TERMINAL_RESTORE_H
#define PC_HOST_TERMINAL_RESTORE_H

#include <cstddef>
#include <cstdint>

namespace pc::host {

// What puts the user's terminal back at the end, as the few facts it depends on:
// what the terminal was sent that must be undone (a title pushed is popped, a scroll
// region set is reset, a status row drawn is cleared) and the row the cursor goes
// below. Renderer::finish writes these bytes, and a signal handler writes the same
// ones from a copy of the facts (restore_bytes makes no allocation and no library
// call: async-signal-safe).
// Four bytes, aligned as one word: a signal handler reads it from a lock-free atomic
// (clang calls the library for an atomic of a struct aligned less than its size).
struct alignas(uint32_t) Restore {
    bool title_pushed = false;
    bool region_set = false;
    bool status_drawn = false;
    uint8_t row = 25;  // from 1: the cursor goes to the line below it (the PC's last)
};
constexpr size_t kRestoreBytes = 40;  // the longest restore_bytes writes
// The bytes into out; their count.
size_t restore_bytes(const Restore& restore, char (&out)[kRestoreBytes]);

}  // namespace pc::host

#endif
