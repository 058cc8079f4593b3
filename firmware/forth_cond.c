/* Conditional compilation: [IF] and [ELSE] skip names, line after line from the PC,
 * answering each line as the line loop does, up to the [ELSE] or [THEN] of their
 * level; [DEFINED] and [UNDEFINED]. */
#include "forth.h"

/* The name parsed last is s (in upper case), whatever its case. */
byte token_is(const char __code *s) {
    __xdata byte i, c;
    for (i = 0; i < token_length; i++, s++) {
        c = READ_BYTE(token + i);
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c != *s) return 0;
    }
    return !*s;
}

/* Past the [THEN] that closes this level, or the [ELSE] if else_too, nested
 * [IF]s skipped whole. A line from the PC that ends first is answered and the next
 * one read; a string's end (EVALUATE) ends the skip. */
static void skip(byte else_too) {
    __xdata byte depth = 0;
    for (;;) {
        parse_name();
        if (!token_length) {
            if (source_id) return;
            text(" ok\r\n");
            source_address = (cell)line;
            source_length = accept((cell)line, LINE_MAX);
            to_in = 0;
            continue;
        }
        if (token_is("[IF]")) {
            depth++;
        } else if (token_is("[ELSE]")) {
            if (!depth && else_too) return;
        } else if (token_is("[THEN]")) {
            if (!depth) return;
            depth--;
        }
    }
}

void cond_word(void) {
    __xdata cell a;
    switch (w) {
        case P_BRACKETIF:
            if (!pop()) skip(1);
            break;
        case P_BRACKETELSE:
            skip(0);
            break;
        case P_BRACKETTHEN:
            break;
        case P_DEFINED:
        case P_UNDEFINED:
            parse_required();
            a = find_name(token, token_length) != NOT_FOUND;
            push(FLAG(a == (w == P_DEFINED)));
            break;
    }
}
