/* The data stack and memory: the stacks' own pushes and pops, and the words that
 * move cells on the stack or between it and memory. A double cell is two cells, its
 * high cell on top. Memory is read through the code space (C@ and @ below 0x8000
 * read the ROM) and written in the RAM. */
#include "forth.h"

/* What a word takes from the data stack is checked before it runs (its entry in the
 * table); what it puts there, as it pushes. */
void push(cell v) {
    if (sp == DATA_FULL) fail(ERROR_OVERFLOW);
    *--sp = v;
}

cell pop(void) {
    return *sp++;
}

void push_double(dcell d) {
    push((cell)d);
    push((cell)(d >> 16));
}

dcell pop_double(void) {
    dcell d = (dcell)pop() << 16;
    return d | pop();
}

void rpush(cell v) {
    if (rp == RETURN_FULL) fail(ERROR_RETURN_OVERFLOW);
    *--rp = v;
}

cell rpop(void) {
    if (rp == RETURN_EMPTY) fail(ERROR_RETURN_UNDERFLOW);
    return *rp++;
}

/* As MOVE: the bytes land as they were, whichever way the two overlap. */
void move(cell from, cell to, cell length) {
    if (to > from && to - from < length) {
        from += length;
        to += length;
        while (length--) RAM_BYTE(--to) = READ_BYTE(--from);
    } else {
        while (length--) RAM_BYTE(to++) = READ_BYTE(from++);
    }
}

/* PICK and ROLL: u must leave an xu on the stack. */
static cell below_top(void) {
    cell u = T;
    if (u >= DEPTH() - 1) fail(ERROR_UNDERFLOW);
    return u;
}

void data_word(void) {
    cell a, b, c;
    switch (w) {
        case P_DUP:
            push(T);
            break;
        case P_DROP:
            sp++;
            break;
        case P_SWAP:
            a = T;
            T = N;
            N = a;
            break;
        case P_OVER:
            push(N);
            break;
        case P_ROT:
            a = sp[2];
            sp[2] = N;
            N = T;
            T = a;
            break;
        case P_MROT:
            a = T;
            T = N;
            N = sp[2];
            sp[2] = a;
            break;
        case P_NIP:
            a = pop();
            T = a;
            break;
        case P_TUCK:
            a = T;
            T = N;
            N = a;
            push(a);
            break;
        case P_QDUP:
            if (T) push(T);
            break;
        case P_TWODUP:
            push(N);
            push(N);
            break;
        case P_TWODROP:
            sp += 2;
            break;
        case P_TWOSWAP:
            a = T;
            T = sp[2];
            sp[2] = a;
            a = N;
            N = sp[3];
            sp[3] = a;
            break;
        case P_TWOOVER:
            push(sp[3]);
            push(sp[3]);
            break;
        case P_PICK:
            a = below_top();
            T = sp[a + 1];
            break;
        case P_ROLL:
            a = below_top();
            sp++;
            b = sp[a];
            for (; a; a--) sp[a] = sp[a - 1];
            T = b;
            break;
        case P_DEPTH:
            push(DEPTH());
            break;

        case P_FETCH:
            T = READ_CELL(T);
            break;
        case P_STORE:
            a = pop();
            RAM_CELL(a) = pop();
            break;
        case P_CFETCH:
            T = READ_BYTE(T);
            break;
        case P_CSTORE:
            a = pop();
            RAM_BYTE(a) = (byte)pop();
            break;
        case P_PLUSSTORE:
            a = pop();
            RAM_CELL(a) = READ_CELL(a) + pop();
            break;
        case P_TWOFETCH:
            a = T;
            T = READ_CELL(a + 2);
            push(READ_CELL(a));
            break;
        case P_TWOSTORE:
            a = pop();
            RAM_CELL(a) = pop();
            RAM_CELL(a + 2) = pop();
            break;
        case P_CELLS:
            T <<= 1;
            break;
        case P_CELLPLUS:
            T += 2;
            break;
        case P_CHARPLUS:
            T++;
            break;
        case P_CHARS:
        case P_ALIGNED:
            break;
        case P_COUNT:
            a = T;
            T = a + 1;
            push(READ_BYTE(a));
            break;
        case P_FILL:
        case P_ERASE:
            a = w == P_FILL ? pop() : 0; /* the byte */
            b = pop();                   /* the count */
            for (c = pop(); b--; c++) RAM_BYTE(c) = (byte)a;
            break;
        case P_MOVE:
            a = pop();
            b = pop();
            move(pop(), b, a);
            break;
    }
}
