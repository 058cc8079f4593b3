/* The programming tools (the ROM's Forth's; firmware/lib/tools.fth for the RAM's):
 * the control stack's words (each entry two cells, the value under its tag:
 * forth_compile.c), N>R NR>, SYNONYM, SEE, [COMPILE], SAVE-INPUT RESTORE-INPUT; the
 * structures (a structure and its fields are DOES> words whose does-part is a thread
 * of the code); AT-XY and PAGE as ANSI sequences. */
#include "forth.h"

#define ESC 0x1B

static const cell __code fetch_thread[] = {P_FETCH, P_EXIT};
static const cell __code field_thread[] = {P_FETCH, P_PLUS, P_EXIT};

static void compiling_only(void) {
    if (!state) fail(ERROR_COMPILE_ONLY);
}

static void decimal(cell n) {
    __xdata byte digits[5], i = 0;
    do digits[i++] = '0' + n % 10;
    while (n /= 10);
    while (i) emit(digits[--i]);
}

static void csi(void) {
    emit(ESC);
    emit('[');
}

/* A DOES> word of the code's thread, its first cell v: the cell's address back. */
static cell does_word(cell thread, __xdata cell v) {
    latest = header(KIND_DOES);
    comma(thread);
    comma(v);
    return here - 2;
}

/* SAVE-INPUT's first cell: the string's address, or which line from the PC. */
static cell input_place(void) {
    return source_id ? source_address : lines_read;
}

/* ---- SEE ---- */

static void see_number(cell v) {
    print_double((dcell)(sdcell)(scell)v, 1, 0);
    emit(' ');
}

/* The word's name, or its token as a number (:NONAME). */
static void see_name(cell xt) {
    __xdata cell h;
    if (xt >= PRIMITIVE_COUNT) {
        for (h = latest; h && code_field(h) != xt; h = RAM_CELL(h + HEADER_LINK))
            ;
        if (!h) {
            see_number(xt);
            return;
        }
    }
    type_word_name(xt);
    emit(' ');
}

/* A thread from p to the EXIT past every branch's target. */
static void see_thread(cell p) {
    __xdata cell t, v, last = p;
    __xdata byte length;
    for (;;) {
        t = READ_CELL(p);
        p += 2;
        if (t == P_EXIT && p > last) break;
        if (t == P_LIT) {
            see_number(READ_CELL(p));
            p += 2;
            continue;
        }
        see_name(t);
        switch (t) {
            case P_BRANCH:
            case P_ZBRANCH:
            case P_DO_RT:
            case P_QDO_RT:
            case P_LOOP_RT:
            case P_PLOOP_RT:
                v = READ_CELL(p);
                if (v > last) last = v;
                print_double(v, 0, 0);
                emit(' ');
                p += 2;
                break;
            case P_DOTQ_RT:
            case P_SQ_RT:
            case P_CQ_RT:
            case P_ABORTQ_RT:
            case P_INCLUDE_RT:
            case P_REQUIRE_RT:
                length = READ_BYTE(p);
                type(p + 1, length);
                text("\" ");
                p += 1 + length;
                break;
        }
    }
    emit(';');
}

static void see(void) __reentrant {
    cell xt = find_required();
    byte immediate = found_immediate, kind;
    crlf();
    if (xt < PRIMITIVE_COUNT) {
        see_name(xt);
        text("is a primitive");
    } else {
        kind = RAM_BYTE(xt + CODE_KIND);
        if (kind == KIND_CONSTANT || kind == KIND_VALUE) see_number(RAM_CELL(xt + CODE_PARAMETER));
        text(kind == KIND_COLON      ? ": "
             : kind == KIND_CONSTANT ? "CONSTANT "
             : kind == KIND_VALUE    ? "VALUE "
             : kind == KIND_DEFER    ? "DEFER "
                                     : "CREATE ");
        see_name(xt);
        if (kind == KIND_COLON) see_thread(xt + CODE_PARAMETER);
        if (kind == KIND_DEFER) {
            text("IS ");
            see_name(RAM_CELL(xt + CODE_PARAMETER));
        }
        if (kind == KIND_DOES) {
            text("DOES> ");
            see_thread(RAM_CELL(xt + CODE_PARAMETER));
        }
    }
    if (immediate) text(" IMMEDIATE");
}

void tools_word(void) __reentrant {
    cell a, b, c;
    byte immediate;
    switch (w) {
        case P_AHEAD:
            compiling_only();
            comma(P_BRANCH);
            push(here);
            push(TAG_ORIG);
            comma(0);
            break;
        case P_CSPICK:
        case P_CSROLL:
            a = 2 * pop() + 1; /* the entry's value; its tag above it */
            if (a >= DEPTH()) fail(ERROR_UNDERFLOW);
            if (w == P_CSPICK) {
                push(sp[a]);
                push(sp[a]);
            } else {
                for (b = 2; b--;) {
                    cell v = sp[a];
                    cell i;
                    for (i = a; i; i--) sp[i] = sp[i - 1];
                    T = v;
                }
            }
            break;
        case P_NTOR:
            a = pop();
            if (a > DEPTH()) fail(ERROR_UNDERFLOW);
            for (b = a; b--;) rpush(sp[b]);
            sp += a;
            rpush(a);
            break;
        case P_NRFROM:
            a = rpop();
            if ((cell)(RETURN_EMPTY - rp) < a) fail(ERROR_RETURN_UNDERFLOW);
            for (b = a; b--;) push(rp[b]);
            rp += a;
            push(a);
            break;
        case P_SYNONYM:
            /* The old word is found before the new header is made. */
            a = to_in; /* before the new name */
            parse_required();
            b = find_required();
            immediate = found_immediate;
            c = to_in; /* past the old name */
            to_in = a;
            latest = header(KIND_DEFER);
            comma(b);
            if (immediate) RAM_BYTE(latest + HEADER_LENGTH) |= FLAG_IMMEDIATE;
            to_in = c;
            break;
        case P_SEE:
            see();
            break;
        case P_BRACKETCOMPILE:
            compiling_only();
            a = find_required();
            if (!found_immediate) {
                comma(P_LIT);
                comma(a);
                a = P_COMPILECOMMA;
            }
            comma(a);
            break;
        case P_SAVEINPUT:
            push(input_place());
            push(source_length);
            push(source_id);
            push(to_in);
            push(4);
            break;
        case P_RESTOREINPUT:
            /* Only into the source it was saved from: a line read since is another. */
            a = pop();
            if (a > DEPTH()) fail(ERROR_UNDERFLOW);
            b = a == 4 && sp[1] == source_id && sp[2] == source_length && sp[3] == input_place();
            if (b) to_in = T;
            sp += a;
            push(b ? 0 : TRUE_FLAG);
            break;
        case P_BEGINSTRUCTURE:
            push(does_word((cell)fetch_thread, 0));
            push(0);
            break;
        case P_ENDSTRUCTURE:
            a = pop();
            RAM_CELL(pop()) = a;
            break;
        case P_PLUSFIELD:
        case P_FIELD:
        case P_CFIELD:
            a = w == P_PLUSFIELD ? pop() : w == P_FIELD ? 2 : 1;
            b = T;
            does_word((cell)field_thread, b);
            T = b + a;
            break;
        case P_ATXY:
            a = pop();
            csi();
            decimal(a + 1);
            emit(';');
            decimal(pop() + 1);
            emit('H');
            break;
        case P_PAGE:
            csi();
            text("2J");
            csi();
            emit('H');
            break;
    }
}
