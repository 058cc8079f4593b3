// The bytes that put the user's terminal back.
#include "pc/host/terminal_restore.h"

namespace pc::host {

// At most 33 bytes, with every flag set and a three-digit row, so they fit in out; no NUL is
// added.
size_t restore_bytes(const Restore& restore, char (&out)[kRestoreBytes]) {
    size_t n = 0;
    const auto add = [&](const char* text) {
        while (*text) out[n++] = *text++;
    };
    add("\x1b[0m");
    if (restore.title_pushed) add("\x1b[23;0t");
    if (restore.region_set) add("\x1b[r");
    add("\x1b[");
    char digits[3];
    int count = 0;
    // Digits come lowest first: 25 is stored as '5', '2', then copied backwards. Row 0 still gives
    // one digit.
    for (int row = restore.row; count == 0 || row > 0; row /= 10)
        digits[count++] = static_cast<char>('0' + row % 10);
    while (count > 0) out[n++] = digits[--count];
    add(";1H\r\n");
    if (restore.status_drawn) add("\x1b[K");
    add("\x1b[?25h");
    return n;
}

}  // namespace pc::host
