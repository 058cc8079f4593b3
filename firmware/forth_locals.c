/* Locals and the heap (the ROM's Forth's alone).
 *
 * {: a b | c -- d :} (or LOCALS| d c |, or a run of (LOCAL), each name one from the
 * stack, ended by a name of length 0) lays (LOCALS) down with a cell (the locals, those taken from
 * the stack, the bytes of their names: total | args << 4 | bytes << 8) and the names,
 * counted, which the search finds while that definition is compiled: each compiles
 * (LOCAL@) or, after TO, (LOCAL!) with its number. At run time (LOCALS) lays a frame
 * on the return stack under the word's return: the locals before, the locals, their
 * count, the return, and then a thread of (UNLOCALS), which the word's EXIT goes to
 * and which takes the frame off again. The running word's locals are `locals`.
 *
 * The heap is HEAP_SIZE bytes at HEAP_START, before the dictionary: blocks one after
 * another, each a cell (its size in bytes, even; bit 0 set while it is taken) and
 * its space. ALLOCATE takes the first block that fits, free blocks that follow each
 * other joined as it looks, and splits it; FREE and RESIZE take only a block's
 * address. The iors are the standard's THROW codes. */
#include "forth.h"

#define LOCALS_MAX 15
#define HEAP_END (HEAP_START + HEAP_SIZE)
#define TAKEN 1
#define IOR_ALLOCATE (cell) - 59
#define IOR_FREE (cell) - 60
#define IOR_RESIZE (cell) - 61

__xdata byte locals_count;
__xdata byte local_found;
static __xdata cell local_names; /* the counted names, in the definition */

static const cell __code unlocals_thread[] = {P_UNLOCALS};

cell find_local(byte length) {
    __xdata cell p = local_names;
    __xdata byte k, j;
    for (k = 0; k < locals_count; k++, p += 1 + RAM_BYTE(p)) {
        if (RAM_BYTE(p) != length) continue;
        for (j = 0; j < length && RAM_BYTE(p + 1 + j) == upper_name[j]; j++)
            ;
        if (j == length) {
            local_found = k;
            found_immediate = 1;
            return P_LOCALNAME;
        }
    }
    return NOT_FOUND;
}

/* A declaration being made: where its cell is, its names begin, and how many. */
static __xdata cell packed_at, names_at;
static __xdata byte declared, declared_args, declaring;

void locals_forget(void) {
    locals_count = declaring = 0;
}

static void begin_locals(void) {
    if (!state) fail(ERROR_COMPILE_ONLY);
    if (locals_count || declaring) fail(ERROR_UNKNOWN);
    comma(P_LOCALS_RT);
    packed_at = here;
    comma(0);
    names_at = here;
    declared = declared_args = 0;
    declaring = 1;
}

static void add_local(cell name, __xdata byte length, __xdata byte from_stack) {
    __xdata byte i, c;
    if (declared == LOCALS_MAX || here - names_at + length >= 255) fail_with(ERROR_OVERFLOW, 1);
    if (length > NAME_MAX) fail_with(ERROR_NAME_LONG, 1);
    comma_byte(length);
    for (i = 0; i < length; i++) {
        c = READ_BYTE(name + i);
        comma_byte(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    declared++;
    declared_args += from_stack;
}

static void end_locals(void) {
    RAM_CELL(packed_at) = declared | declared_args << 4 | (here - names_at) << 8;
    local_names = names_at;
    locals_count = declared;
    declaring = 0;
}

/* LOCALS| a b c |: the first name is the top of the stack, so the names are laid
 * last first (through WORD's buffer). */
static void declare_reversed(void) {
    __xdata cell from, to, length;
    begin_locals();
    for (;;) {
        parse_required();
        if (token_is("|")) break;
        add_local(token, token_length, 1);
    }
    length = here - names_at;
    to = WORD_BUFFER + length;
    for (from = names_at; from < here; from += 1 + RAM_BYTE(from)) {
        to -= 1 + RAM_BYTE(from);
        move(from, to, 1 + RAM_BYTE(from));
    }
    move(WORD_BUFFER, names_at, length);
    end_locals();
}

/* {: ... :}, to the end of the line at most: the names before | or -- are taken from
 * the stack, those after | are 0, those after -- are a comment. */
static void declare(void) {
    __xdata byte mode = 0; /* 0 from the stack, 1 zero, 2 comment */
    begin_locals();
    for (;;) {
        parse_required();
        if (token_is(":}")) break;
        if (token_is("|"))
            mode = 1;
        else if (token_is("--"))
            mode = 2;
        else if (mode < 2)
            add_local(token, token_length, !mode);
    }
    end_locals();
}

static void frame(void) __reentrant {
    cell packed = READ_CELL(ip), back;
    byte total = packed & 0x0F, args = (packed >> 4) & 0x0F, i;
    ip += 2 + (packed >> 8);
    need(args);
    if ((cell)rp - (cell)RETURN_FULL < 2 * (total + 4)) fail(ERROR_RETURN_OVERFLOW);
    back = rpop();
    rpush((cell)locals);
    rp -= total;
    locals = rp;
    for (i = 0; i < total; i++) locals[i] = i < args ? sp[args - 1 - i] : 0;
    sp += args;
    rpush(total);
    rpush(back);
    rpush((cell)unlocals_thread);
}

static void unframe(void) {
    __xdata cell back = rpop();
    rp += rpop();
    locals = (__xdata cell *)rpop();
    ip = back;
}

/* ---- The heap ---- */

void heap_start(void) {
    RAM_CELL(HEAP_START) = HEAP_SIZE - 2;
    substitutions = 0;
}

/* The block whose space is at a, taken, or 0. */
static cell taken_block(cell a) {
    __xdata cell p;
    for (p = HEAP_START; p < HEAP_END; p += 2 + (RAM_CELL(p) & ~TAKEN))
        if (p + 2 == a) return RAM_CELL(p) & TAKEN ? p : 0;
    return 0;
}

cell heap_allocate(cell u) {
    __xdata cell p, size, next, n = (u + 1) & ~TAKEN;
    if (!n) n = 2;
    if (u > HEAP_SIZE) return 0;
    for (p = HEAP_START; p < HEAP_END; p += 2 + size) {
        size = RAM_CELL(p) & ~TAKEN;
        if (RAM_CELL(p) & TAKEN) continue;
        while ((next = p + 2 + size) < HEAP_END && !(RAM_CELL(next) & TAKEN))
            size += 2 + RAM_CELL(next);
        RAM_CELL(p) = size;
        if (size < n) continue;
        if (size >= n + 4) {
            RAM_CELL(p + 2 + n) = size - n - 2;
            size = n;
        }
        RAM_CELL(p) = size | TAKEN;
        return p + 2;
    }
    return 0;
}

void heap_free(cell a) {
    RAM_CELL(a - 2) &= ~TAKEN;
}

static void resize(void) {
    __xdata cell u = pop(), a = T, p = taken_block(a), b;
    if (!p) {
        push(IOR_RESIZE);
        return;
    }
    if ((RAM_CELL(p) & ~TAKEN) >= u) {
        push(0);
        return;
    }
    b = heap_allocate(u);
    if (!b) {
        push(IOR_RESIZE);
        return;
    }
    move(a, b, RAM_CELL(p) & ~TAKEN);
    RAM_CELL(p) &= ~TAKEN;
    T = b;
    push(0);
}

void locals_word(void) {
    __xdata cell a;
    switch (w) {
        case P_BRACECOLON:
            declare();
            break;
        case P_LOCALSBAR:
            declare_reversed();
            break;
        case P_PARENLOCAL:
            /* Each name a local from the stack; a length of 0 ends them. */
            a = pop();
            if (a) {
                if (!declaring) begin_locals();
                add_local(pop(), a, 1);
            } else {
                sp++;
                if (!declaring) fail(ERROR_UNKNOWN);
                end_locals();
            }
            break;
        case P_LOCALS_RT:
            frame();
            break;
        case P_UNLOCALS:
            unframe();
            break;
        case P_LOCALFETCH:
            push(locals[READ_CELL(ip)]);
            ip += 2;
            break;
        case P_LOCALSTORE:
            locals[READ_CELL(ip)] = pop();
            ip += 2;
            break;
        case P_LOCALNAME:
            if (!state) fail(ERROR_COMPILE_ONLY);
            comma(P_LOCALFETCH);
            comma(local_found);
            break;
        case P_ALLOCATE:
            a = heap_allocate(T);
            T = a;
            push(a ? 0 : IOR_ALLOCATE);
            break;
        case P_FREE:
            a = taken_block(T);
            if (a) RAM_CELL(a) &= ~TAKEN;
            T = a ? 0 : IOR_FREE;
            break;
        case P_RESIZE:
            resize();
            break;
    }
}
