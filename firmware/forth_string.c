/* The string words. The texts REPLACES gives are kept in the heap (forth_locals.c),
 * out of the dictionary's way, each a record: the record before (0 ends), the name
 * counted, the text's length in a cell and the text; a name is matched whatever its
 * case, as the dictionary's are. */
#include "forth.h"

__xdata cell substitutions; /* the newest record */

static byte equal_bytes(cell a, __xdata cell b, __xdata cell length) {
    while (length--)
        if (READ_BYTE(a++) != READ_BYTE(b++)) return 0;
    return 1;
}

#define UPPER(c) ((c) >= 'a' && (c) <= 'z' ? (c) - ('a' - 'A') : (c))

/* A substitution's name, whatever its case, as the dictionary's names. */
static byte same_name(cell a, __xdata cell b, __xdata byte length) {
    __xdata byte x, y;
    while (length--) {
        x = RAM_BYTE(a++);
        y = READ_BYTE(b++);
        if (UPPER(x) != UPPER(y)) return 0;
    }
    return 1;
}

static scell compare(cell a, __xdata cell la, __xdata cell b, __xdata cell lb) {
    __xdata cell n = la < lb ? la : lb;
    __xdata byte x, y;
    for (; n; n--) {
        x = READ_BYTE(a++);
        y = READ_BYTE(b++);
        if (x != y) return x < y ? -1 : 1;
    }
    return la == lb ? 0 : la < lb ? -1 : 1;
}

/* SEARCH: the offset of the first match, or u1 + 1 for none. */
static cell search(cell a, cell la, cell b, cell lb) __reentrant {
    cell i;
    if (lb > la) return la + 1;
    for (i = 0; i <= la - lb; i++)
        if (equal_bytes(a + i, b, lb)) return i;
    return la + 1;
}

/* The record of that name, and in before the cell that links to it. */
static __xdata cell before;

static cell record_of(cell name, __xdata cell length) {
    __xdata cell r;
    for (before = (cell)&substitutions; (r = RAM_CELL(before)); before = r)
        if (RAM_BYTE(r + 2) == length && same_name(r + 3, name, length)) return r;
    return 0;
}

/* A name given again has its old record freed. */
static void replaces(cell text, __xdata cell text_length, __xdata cell name,
                     __xdata cell name_length) {
    __xdata cell r;
    if (name_length > 255) fail(ERROR_OVERFLOW);
    if ((r = record_of(name, name_length))) {
        RAM_CELL(before) = RAM_CELL(r);
        heap_free(r);
    }
    r = heap_allocate(5 + name_length + text_length);
    if (!r) fail(ERROR_FULL);
    RAM_CELL(r) = substitutions;
    RAM_BYTE(r + 2) = (byte)name_length;
    move(name, r + 3, name_length);
    RAM_CELL(r + 3 + name_length) = text_length;
    move(text, r + 5 + name_length, text_length);
    substitutions = r;
}

/* The text given for that name: its length's cell, or 0. */
static cell substitution(cell name, __xdata cell length) {
    __xdata cell r = record_of(name, length);
    return r ? r + 3 + length : 0;
}

static __xdata cell out, out_end;
static __xdata byte out_full;

static void out_byte(byte c) {
    if (out == out_end)
        out_full = 1;
    else
        RAM_BYTE(out++) = c;
}

static void out_bytes(cell from, __xdata cell length) {
    while (length--) out_byte(READ_BYTE(from++));
}

/* SUBSTITUTE: %name% is the text given for name, %% is %; any other % is kept. */
static void substitute(void) __reentrant {
    cell size = pop(), buffer = pop(), length = pop(), p = pop();
    cell end = p + length, name, found;
    scell count = 0;
    byte c;
    out = buffer;
    out_end = buffer + size;
    out_full = 0;
    while (p < end) {
        c = READ_BYTE(p++);
        if (c != '%') {
            out_byte(c);
            continue;
        }
        for (name = p; p < end && READ_BYTE(p) != '%'; p++)
            ;
        if (p == end) { /* no closing %: kept */
            out_byte('%');
            out_bytes(name, p - name);
        } else if (p == name) {
            out_byte('%');
            p++;
        } else if ((found = substitution(name, p - name))) {
            out_bytes(found + 2, RAM_CELL(found));
            count++;
            p++;
        } else {
            out_byte('%');
            out_bytes(name, p - name);
            out_byte('%');
            p++;
        }
    }
    push(buffer);
    push(out - buffer);
    push(out_full ? (cell)-1 : (cell)count);
}

void string_word(void) __reentrant {
    cell a, b, c;
    switch (w) {
        case P_SLASHSTRING:
            a = pop();
            T -= a;
            N += a;
            break;
        case P_DTRAILING:
            while (T && READ_BYTE(N + T - 1) == ' ') T--;
            break;
        case P_BLANK:
            a = pop();
            for (b = pop(); a--; b++) RAM_BYTE(b) = ' ';
            break;
        case P_CMOVE:
            a = pop();
            b = pop();
            for (c = pop(); a--;) RAM_BYTE(b++) = READ_BYTE(c++);
            break;
        case P_CMOVEUP:
            a = pop();
            b = pop() + a;
            for (c = pop() + a; a--;) RAM_BYTE(--b) = READ_BYTE(--c);
            break;
        case P_COMPARE:
            a = pop();
            b = pop();
            c = pop();
            T = compare(T, c, b, a);
            break;
        case P_SEARCH:
            a = pop();
            b = pop();
            c = search(N, T, b, a);
            if (c > T) {
                push(0);
            } else {
                N += c;
                T -= c;
                push(TRUE_FLAG);
            }
            break;
        case P_SLITERAL:
            if (!state) fail(ERROR_COMPILE_ONLY);
            if (T > 255) fail(ERROR_OVERFLOW);
            a = pop();
            compile_string(P_SQ_RT, pop(), (byte)a);
            break;
        case P_REPLACES:
            a = pop();
            b = pop();
            c = pop();
            replaces(pop(), c, b, a);
            break;
        case P_SUBSTITUTE:
            substitute();
            break;
        case P_UNESCAPE:
            b = pop(); /* the buffer */
            a = pop();
            out = b;
            out_end = 0xFFFF;
            for (c = pop(); a--; c++) {
                if (READ_BYTE(c) == '%') out_byte('%');
                out_byte(READ_BYTE(c));
            }
            push(b);
            push(out - b);
            break;
    }
}
