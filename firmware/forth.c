/* ORBITA 535 eFORTH: the board's Forth, built twice from these sources: for the ROM
 * (code at 0x0100) and as eforth.bin (loaded at 0x8000, started at 0x8100, -DIN_RAM).
 *
 * The outer interpreter reads a line, echoing every byte but the CR that ends it
 * (Backspace takes back the last character), interprets it and answers " ok" CR LF,
 * a line inside a definition too; on an error it answers " NAME ?" CR LF and the like
 * (a space first, as " ok" has, to set it apart from the echo), which empties the
 * stack and drops a definition being compiled. Cells are 16 bits; numbers are read in
 * BASE (a leading $ reads hex, # decimal, % binary, - negates; 'c' is the character);
 * names are case-insensitive. Division is floored.
 *
 * The board's requests to the PC:
 *   INCLUDE name       ESC 2, name length, name: the PC sends the file, a CR first,
 *                      each line end as CR, each byte after the echo of the one
 *                      before; its lines are interpreted as they come, so a file may
 *                      include another. REQUIRE name: ESC 5, name length, name: the
 *                      same unless the PC sent that file before (it compares files,
 *                      not names); INCLUDED and REQUIRED take the name from the stack
 *   UPLOAD ( a n -- )  ESC 1, n high, n low, the n bytes from a on, their 8-bit sum
 *   BYE                ESC 3: the PC's terminal ends
 *
 * This file: the start, the line loop, errors, and the search of the dictionary. */
#include <8051.h>
#include <setjmp.h>

#include "forth.h"
#include "serial.h"

#ifdef IN_RAM
#define WHERE "RAM"
#else
#define WHERE "ROM"
#endif

/* ---- The names of the primitives ---- */

#define P(id, name, cells) sizeof(name) - 1,
#define I(id, name, cells) sizeof(name) - 1,
static const byte __code name_length[] = {PRIMITIVES};
#undef P
#undef I
#define P(id, name, cells) name
#define I(id, name, cells) name
static const char __code names[] = PRIMITIVES;
#undef P
#undef I
#define P(id, name, cells) 2 * cells,
#define I(id, name, cells) 2 * cells | TAKES_IMMEDIATE,
const byte __code takes[] = {PRIMITIVES};
#undef P
#undef I

/* ---- The machine's state ---- */

__xdata byte line[LINE_MAX];
__xdata cell data_stack[MARGIN + DATA_CELLS + MARGIN];
__xdata cell return_stack[MARGIN + RETURN_CELLS + MARGIN];

__xdata cell *__data sp;
__xdata cell *__data rp;
__data cell ip;
__data cell w;

__xdata cell here;
__xdata cell latest;
__xdata cell pending;
__xdata cell defining;
__xdata cell compiling;
__xdata cell *__xdata control;
__xdata cell dictionary_start;
__xdata cell base;
__xdata cell state;

__xdata cell source_address;
__xdata cell source_length;
__xdata cell to_in;
__xdata cell source_id;
__xdata cell token;
__xdata byte token_length;
__idata byte upper_name[NAME_MAX];
__xdata cell number;
__xdata byte found_immediate;

static jmp_buf restart;
#define RESTART_ERROR 1        /* the answer has been given */
#define RESTART_QUIT 2         /* QUIT: the line ends as a good one */
#define RESTART_THROW 3        /* a CATCH took a code: its thread goes on */
static __xdata byte restarted; /* why, as setjmp's answer may not survive sdcc's longjmp */

/* ---- Errors ---- */

/* Each error's text after the name (the line's has no name) and its code for THROW,
 * in the order of forth.h. */
struct error {
    const char __code *text;
    signed char code;
};
static const struct error __code errors[] = {
    {" ?", -13},
    {" underflow", -4},
    {" overflow", -3},
    {" division by zero", -10},
    {" dictionary full", -8},
    {"", -1},
    {" compile only", -14},
    {" name too long", -19},
    {"line too long", -18},
    {" return stack overflow", -5},
    {" return stack underflow", -6},
    {"", -2},
    {"", -22},
    {"", -22},
    {"", 0},
    {" not an SFR", -24},
};

__xdata byte error_tag;
static __xdata cell thrown_text; /* ABORT"'s text, counted */
static __xdata byte thrown_length;

/* The answer to an error that no CATCH took, then the next line. */
static void answer(byte why, __xdata byte by_token) {
    emit(' ');
    if (why == ERROR_ABORT_TEXT) {
        type(thrown_text, thrown_length);
    } else if (why == ERROR_UNCLOSED) {
        say_structure(1);
    } else if (by_token != 2) {
        if (by_token && token_length)
            type(token, token_length);
        else
            type_word_name(w);
        if (why == ERROR_STRUCTURE) say_structure(0);
    }
    text(errors[why].text);
    crlf();
    sp = DATA_EMPTY;
    restarted = RESTART_ERROR;
    longjmp(restart, RESTART_ERROR);
}

/* The word that failed is the last name parsed when the interpreter met it (an
 * unknown word; by_token 1), else the word running (0), or none (2). Inside a CATCH
 * the error is its code thrown. */
void fail_with(byte why, __xdata byte by_token) {
    if (handler) throw_code((cell)(scell)errors[why].code);
    answer(why, by_token);
}

void fail(byte why) {
    fail_with(why, 0);
}

void abort_with(cell message, __xdata byte length) {
    thrown_text = message;
    thrown_length = length;
    fail(ERROR_ABORT_TEXT);
}

/* A code thrown goes to the innermost CATCH, whose thread goes on from the main
 * loop; with none, its answer: a code of the table's is its error, ABORT" its text,
 * -1 nothing, any other "THROW n". */
void throw_code(cell code) {
    __xdata byte why;
    if (handler) {
        caught(code);
        restarted = RESTART_THROW;
        longjmp(restart, RESTART_THROW);
    }
    for (why = 0; why < ERRORS - 1 && (scell)errors[why].code != (scell)code; why++)
        ;
    if (why == ERRORS - 1) {
        emit(' ');
        type_word_name(w);
        emit(' ');
        print_double((dcell)(sdcell)(scell)code, 1, 0);
        crlf();
        sp = DATA_EMPTY;
        restarted = RESTART_ERROR;
        longjmp(restart, RESTART_ERROR);
    }
    answer(why, 0);
}

void quit(void) {
    restarted = RESTART_QUIT;
    longjmp(restart, RESTART_QUIT);
}

void need(byte cells) {
    if (DEPTH() < cells) fail(ERROR_UNDERFLOW);
}

/* ---- The search ---- */

cell code_field(cell header) {
    return header + HEADER_NAME + (RAM_BYTE(header + HEADER_LENGTH) & LENGTH_MASK);
}

/* The newest user word of that name, else the primitive; found_immediate says
 * whether it is immediate. */
cell find_name(cell address, byte length) {
    cell h, offset, i; /* more than 255 primitives */
    byte j, flags;
    if (length > NAME_MAX || !length) return NOT_FOUND;
    for (i = 0; i < length; i++) {
        byte c = READ_BYTE(address + i);
        upper_name[i] = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    }
    for (h = latest; h; h = RAM_CELL(h + HEADER_LINK)) {
        flags = RAM_BYTE(h + HEADER_LENGTH);
        if ((flags & LENGTH_MASK) != length) continue;
        for (j = 0; j < length && RAM_BYTE(h + HEADER_NAME + j) == upper_name[j]; j++)
            ;
        if (j == length) {
            found_immediate = flags & FLAG_IMMEDIATE;
            return h + HEADER_NAME + length;
        }
    }
    offset = 0;
    for (i = 0; i < PRIMITIVE_COUNT; i++) {
        if (name_length[i] == length) {
            for (j = 0; j < length && names[offset + j] == upper_name[j]; j++)
                ;
            if (j == length) {
                found_immediate = takes[i] & TAKES_IMMEDIATE;
                return i;
            }
        }
        offset += name_length[i];
    }
    return NOT_FOUND;
}

/* As find_name, the locals of a definition being compiled first. */
cell find_word(cell address, __xdata byte length) {
    cell xt = find_name(address, length);
#ifndef IN_RAM
    cell local;
    if (state && locals_count && (local = find_local(length)) != NOT_FOUND) return local;
#endif
    return xt;
}

cell find_required(void) {
    cell xt;
    parse_required();
    xt = find_word(token, token_length);
    if (xt == NOT_FOUND) fail_with(ERROR_UNKNOWN, 1);
    return xt;
}

void type_word_name(cell xt) {
    cell h;
    if (xt < PRIMITIVE_COUNT) {
        cell offset = 0, i;
        for (i = 0; i < xt; i++) offset += name_length[i];
        type((cell)&names[offset], name_length[xt]);
        return;
    }
    for (h = pending ? pending : latest; h; h = RAM_CELL(h + HEADER_LINK)) {
        if (code_field(h) == xt) {
            type(h + HEADER_NAME, RAM_BYTE(h + HEADER_LENGTH) & LENGTH_MASK);
            return;
        }
    }
}

static byte column;

static void list_name(cell address, byte length) {
    if (column + length > 72) {
        crlf();
        column = 0;
    }
    type(address, length);
    emit(' ');
    column += length + 1;
}

/* The user's words, newest first, then the primitives, last first. */
void words(void) {
    cell h, offset, i;
    column = 0;
    for (h = latest; h; h = RAM_CELL(h + HEADER_LINK))
        list_name(h + HEADER_NAME, RAM_BYTE(h + HEADER_LENGTH) & LENGTH_MASK);
    offset = sizeof names - 1;
    for (i = PRIMITIVE_COUNT; i--;) {
        offset -= name_length[i];
        list_name((cell)&names[offset], name_length[i]);
    }
}

/* ---- The start and the line loop ---- */

#ifdef IN_RAM
/* The end of this program's image: the dictionary begins there. */
static cell image_end(void) __naked {
    /* clang-format off */
    __asm
        mov     a,#s_XINIT
        add     a,#l_XINIT
        mov     dpl,a
        mov     a,#(s_XINIT >> 8)
        addc    a,#(l_XINIT >> 8)
        mov     dph,a
        ret
    __endasm;
    /* clang-format on */
}
#endif

void main(void) {
    cell xt;
#ifdef IN_RAM
    dictionary_start = image_end();
#else
    dictionary_start = HEAP_START + HEAP_SIZE;
    heap_start();
#endif
    here = dictionary_start;
    latest = 0;
    base = 10;
    sp = DATA_EMPTY;
    serial_start();
    text("ORBITA 535 eFORTH 1.0 en " WHERE "\r\n ok\r\n");
    if (setjmp(restart)) {
        /* caught() left the CATCH's thread on the return stack: EXIT takes it up. */
        if (restarted == RESTART_THROW) goto caught;
        /* After an error or QUIT: interpreting, and no definition half made. */
        if (defining) here = defining;
        defining = pending = compiling = 0;
        state = 0;
        if (restarted == RESTART_QUIT) text(" ok\r\n");
    }
    for (;;) {
        rp = RETURN_EMPTY;
        handler = 0;
        source_id = 0;
        source_address = (cell)line;
        source_length = accept((cell)line, LINE_MAX);
        to_in = 0;
        if (accept_lost) fail_with(ERROR_LINE_LONG, 2);
        while ((xt = interpret_next()) != NOT_FOUND) {
            execute(xt);
            continue;
        caught:
            execute(P_EXIT);
        }
        text(" ok\r\n");
    }
}
