/* ORBITA 535 eFORTH: the board's Forth, built twice from this source: for the ROM
 * (code at 0x0100) and as eforth.bin (loaded at 0x8000, started at 0x8100, -DIN_RAM).
 *
 * The outer interpreter reads a line, echoing every byte but the CR that ends it
 * (Backspace takes back the last character), interprets it and answers " ok" CR LF,
 * or "NAME ?" CR LF and the like on an error, which empties the stack and drops a
 * definition being compiled. Cells are 16 bits; numbers are read in BASE (a leading
 * $ reads hex, # decimal, % binary, - negates); names are case-insensitive.
 *
 * Words: the primitives live in the code with their names in one table; the words
 * the user defines live in the RAM, each a header (link, length, name) followed by
 * its code field: one byte of kind and then its parameters. An execution token
 * below 0x8000 is a primitive's number, from 0x8000 on the address of a code field.
 * A colon definition is a list of execution tokens; (LIT) and the branches take the
 * cell after them.
 *
 * The board's requests to the PC:
 *   INCLUDE name       ESC 2, name length, name: the PC sends the file, a CR first,
 *                      each line end as CR, each byte after the echo of the one
 *                      before; its lines are interpreted as they come, so a file may
 *                      include another
 *   UPLOAD ( a n -- )  ESC 1, n high, n low, the n bytes from a on, their 8-bit sum
 *   BYE                ESC 3: the PC's terminal ends
 */
#include <8051.h>
#include <setjmp.h>

#include "orbita535.h"
#include "delay.h"
#include "serial.h"

typedef unsigned int cell;
typedef signed int scell;
typedef unsigned char byte;

#define RAM_CELL(a) (*(__xdata cell *)(a))
#define RAM_BYTE(a) (*(__xdata byte *)(a))
/* Reads go through the code space: below 0x8000 the ROM, from 0x8000 on the RAM. */
#define READ_CELL(a) (*(__code cell *)(a))
#define READ_BYTE(a) (*(__code byte *)(a))

#ifdef IN_RAM
#define START_ADDRESS 0x8100
#define WHERE "RAM"
#else
#define START_ADDRESS 0x0100
#define WHERE "ROM"
#endif

/* ---- The primitives: their numbers, their names, and which are immediate ---- */

#define PRIMITIVES                                                        \
    P(EXIT, "EXIT", 0)                                                    \
    P(LIT, "(LIT)", 0)                                                    \
    P(BRANCH, "(BRANCH)", 0)                                              \
    P(ZBRANCH, "(0BRANCH)", 1)                                            \
    P(DO_RT, "(DO)", 2)                                                   \
    P(QDO_RT, "(?DO)", 2)                                                 \
    P(LOOP_RT, "(LOOP)", 0)                                               \
    P(PLOOP_RT, "(+LOOP)", 1)                                             \
    P(DOTQ_RT, "(.\")", 0)                                                \
    P(SQ_RT, "(S\")", 0)                                                  \
    P(INCLUDE_RT, "(INCLUDE)", 0)                                         \
    P(DOES_RT, "(DOES>)", 0)                                              \
    P(DUP, "DUP", 1)                                                      \
    P(DROP, "DROP", 1)                                                    \
    P(SWAP, "SWAP", 2)                                                    \
    P(OVER, "OVER", 2)                                                    \
    P(ROT, "ROT", 3)                                                      \
    P(MROT, "-ROT", 3)                                                    \
    P(NIP, "NIP", 2)                                                      \
    P(TUCK, "TUCK", 2)                                                    \
    P(QDUP, "?DUP", 1)                                                    \
    P(TWODUP, "2DUP", 2)                                                  \
    P(TWODROP, "2DROP", 2)                                                \
    P(TWOSWAP, "2SWAP", 4)                                                \
    P(TWOOVER, "2OVER", 4)                                                \
    P(PICK, "PICK", 1)                                                    \
    P(DEPTH, "DEPTH", 0)                                                  \
    P(TOR, ">R", 1)                                                       \
    P(RFROM, "R>", 0)                                                     \
    P(RFETCH, "R@", 0)                                                    \
    P(PLUS, "+", 2)                                                       \
    P(MINUS, "-", 2)                                                      \
    P(STAR, "*", 2)                                                       \
    P(SLASH, "/", 2)                                                      \
    P(MOD, "MOD", 2)                                                      \
    P(SLASHMOD, "/MOD", 2)                                                \
    P(STARSLASH, "*/", 3)                                                 \
    P(STARSLASHMOD, "*/MOD", 3)                                           \
    P(UMSTAR, "UM*", 2)                                                   \
    P(UMSLASHMOD, "UM/MOD", 3)                                            \
    P(MSTAR, "M*", 2)                                                     \
    P(NEGATE, "NEGATE", 1)                                                \
    P(ABS, "ABS", 1)                                                      \
    P(MIN, "MIN", 2)                                                      \
    P(MAX, "MAX", 2)                                                      \
    P(ONEPLUS, "1+", 1)                                                   \
    P(ONEMINUS, "1-", 1)                                                  \
    P(TWOSTAR, "2*", 1)                                                   \
    P(TWOSLASH, "2/", 1)                                                  \
    P(AND, "AND", 2)                                                      \
    P(OR, "OR", 2)                                                        \
    P(XOR, "XOR", 2)                                                      \
    P(INVERT, "INVERT", 1)                                                \
    P(LSHIFT, "LSHIFT", 2)                                                \
    P(RSHIFT, "RSHIFT", 2)                                                \
    P(EQUAL, "=", 2)                                                      \
    P(NOTEQUAL, "<>", 2)                                                  \
    P(LESS, "<", 2)                                                       \
    P(GREATER, ">", 2)                                                    \
    P(ULESS, "U<", 2)                                                     \
    P(UGREATER, "U>", 2)                                                  \
    P(ZEQUAL, "0=", 1)                                                    \
    P(ZLESS, "0<", 1)                                                     \
    P(ZGREATER, "0>", 1)                                                  \
    P(ZNOTEQUAL, "0<>", 1)                                                \
    P(TRUE, "TRUE", 0)                                                    \
    P(FALSE, "FALSE", 0)                                                  \
    P(FETCH, "@", 1)                                                      \
    P(STORE, "!", 2)                                                      \
    P(CFETCH, "C@", 1)                                                    \
    P(CSTORE, "C!", 2)                                                    \
    P(PLUSSTORE, "+!", 2)                                                 \
    P(CELLS, "CELLS", 1)                                                  \
    P(CELLPLUS, "CELL+", 1)                                               \
    P(CHARS, "CHARS", 1)                                                  \
    P(CHARPLUS, "CHAR+", 1)                                               \
    P(COUNT, "COUNT", 1)                                                  \
    P(FILL, "FILL", 3)                                                    \
    P(MOVE, "MOVE", 3)                                                    \
    P(HERE, "HERE", 0)                                                    \
    P(ALLOT, "ALLOT", 1)                                                  \
    P(COMMA, ",", 1)                                                      \
    P(CCOMMA, "C,", 1)                                                    \
    P(COMPILECOMMA, "COMPILE,", 1)                                        \
    P(EXECUTE, "EXECUTE", 1)                                              \
    P(TICK, "'", 0)                                                       \
    P(TOBODY, ">BODY", 1)                                                 \
    P(EMIT, "EMIT", 1)                                                    \
    P(CR, "CR", 0)                                                        \
    P(SPACE, "SPACE", 0)                                                  \
    P(SPACES, "SPACES", 1)                                                \
    P(BL, "BL", 0)                                                        \
    P(TYPE, "TYPE", 2)                                                    \
    P(DOT, ".", 1)                                                        \
    P(UDOT, "U.", 1)                                                      \
    P(DOTR, ".R", 2)                                                      \
    P(UDOTR, "U.R", 2)                                                    \
    P(DOTS, ".S", 0)                                                      \
    P(QUESTION, "?", 1)                                                   \
    P(DUMP, "DUMP", 2)                                                    \
    P(KEY, "KEY", 0)                                                      \
    P(KEYQ, "KEY?", 0)                                                    \
    P(BASE, "BASE", 0)                                                    \
    P(HEX, "HEX", 0)                                                      \
    P(DECIMAL, "DECIMAL", 0)                                              \
    P(STATE, "STATE", 0)                                                  \
    P(RBRACKET, "]", 0)                                                   \
    P(CHAR, "CHAR", 0)                                                    \
    P(COLON, ":", 0)                                                      \
    P(CREATE, "CREATE", 0)                                                \
    P(VARIABLE, "VARIABLE", 0)                                            \
    P(CONSTANT, "CONSTANT", 1)                                            \
    P(IMMEDIATE, "IMMEDIATE", 0)                                          \
    P(FORGET, "FORGET", 0)                                                \
    P(WORDS, "WORDS", 0)                                                  \
    P(UPLOAD, "UPLOAD", 2)                                                \
    P(BYE, "BYE", 0)                                                      \
    P(MS, "MS", 1)                                                        \
    P(COLD, "COLD", 0)                                                    \
    P(I, "I", 0)                                                          \
    P(J, "J", 0)                                                          \
    P(LEAVE, "LEAVE", 0)                                                  \
    P(UNLOOP, "UNLOOP", 0)                                                \
    /* from here on immediate: they act while a definition is compiled */ \
    P(SEMICOLON, ";", 0)                                                  \
    P(IF, "IF", 0)                                                        \
    P(ELSE, "ELSE", 0)                                                    \
    P(THEN, "THEN", 0)                                                    \
    P(BEGIN, "BEGIN", 0)                                                  \
    P(UNTIL, "UNTIL", 0)                                                  \
    P(AGAIN, "AGAIN", 0)                                                  \
    P(WHILE, "WHILE", 0)                                                  \
    P(REPEAT, "REPEAT", 0)                                                \
    P(DO, "DO", 0)                                                        \
    P(QDO, "?DO", 0)                                                      \
    P(LOOP, "LOOP", 0)                                                    \
    P(PLUSLOOP, "+LOOP", 0)                                               \
    P(RECURSE, "RECURSE", 0)                                              \
    P(DOES, "DOES>", 0)                                                   \
    P(LITERAL, "LITERAL", 1)                                              \
    P(LBRACKET, "[", 0)                                                   \
    P(BRACKETTICK, "[']", 0)                                              \
    P(BRACKETCHAR, "[CHAR]", 0)                                           \
    P(POSTPONE, "POSTPONE", 0)                                            \
    P(INCLUDE, "INCLUDE", 0)                                              \
    P(DOTQUOTE, ".\"", 0)                                                 \
    P(SQUOTE, "S\"", 0)                                                   \
    P(DOTPAREN, ".(", 0)                                                  \
    P(PAREN, "(", 0)                                                      \
    P(BACKSLASH, "\\", 0)

#define P(id, name, needs) P_##id,
enum { PRIMITIVES PRIMITIVE_COUNT };
#undef P

#define IMMEDIATE(p) ((p) >= P_SEMICOLON)

#define P(id, name, needs) sizeof(name) - 1,
static const byte __code name_length[] = {PRIMITIVES};
#undef P
#define P(id, name, needs) name
static const char __code names[] = PRIMITIVES;
#undef P
/* The bytes of stack each takes: checked before it runs. */
#define P(id, name, needs) 2 * needs,
static const byte __code needs[] = {PRIMITIVES};
#undef P

/* ---- Memory ---- */

/* A user word's header: link (2 bytes), flags and length (1), the name in upper case,
 * then its code field: the kind (1), then the parameters. */
#define KIND_COLON 0    /* a list of execution tokens */
#define KIND_CREATE 1   /* does-part (2), then the data: pushes the data's address */
#define KIND_CONSTANT 2 /* the value (2) */
#define KIND_DOES 3     /* as CREATE, then runs the does-part */
#define FLAG_IMMEDIATE 0x80
#define LENGTH_MASK 0x1F
#define NAME_MAX 31

#define DATA_CELLS 64
#define RETURN_CELLS 64
#define MARGIN 4 /* cells beyond each end, for a word that reads past one (PICK) */
#define LINE_MAX 255

static __xdata byte line[LINE_MAX];
static __xdata cell data_stack[MARGIN + DATA_CELLS + MARGIN];
static __xdata cell return_stack[MARGIN + RETURN_CELLS + MARGIN];
static __xdata byte pad[80];
static __xdata cell base;  /* BASE */
static __xdata cell state; /* STATE: nonzero while compiling */

#define DATA_EMPTY (&data_stack[MARGIN + DATA_CELLS])
#define DATA_FULL (&data_stack[MARGIN])
#define RETURN_EMPTY (&return_stack[MARGIN + RETURN_CELLS])
#define RETURN_FULL (&return_stack[MARGIN])
#define DICTIONARY_END BUFFERS_START

static __xdata cell *__data sp; /* the top of the data stack; DATA_EMPTY when empty */
static __xdata cell *__data rp; /* the top of the return stack */
static cell ip;                 /* the next cell of the running definition; 0: none */
static cell w;                  /* the word running */
static cell here;
static cell latest;  /* the newest word that can be found */
static cell pending; /* the header of the definition being compiled, not yet found */
static __xdata cell *__data control; /* the stack at its start */
static cell dictionary_start;

static byte line_length;
static byte in;    /* where the parser is in the line */
static byte token; /* the last name parsed: its start in the line ... */
static byte token_length;
static __idata byte upper_name[NAME_MAX]; /* ... and in upper case */
static cell number;
static jmp_buf quit;

#define T (sp[0])
#define N (sp[1])

/* ---- Output ---- */

static void emit(byte c) {
    serial_write(c);
}

static void text(const char __code *s) {
    while (*s) emit(*s++);
}

static void crlf(void) {
    emit('\r');
    emit('\n');
}

static void type(cell address, cell length) {
    while (length--) emit(READ_BYTE(address++));
}

static void spaces(scell n) {
    while (n-- > 0) emit(' ');
}

static byte number_base(void) {
    return base >= 2 && base <= 36 ? (byte)base : 10;
}

/* The number's digits, backwards from the end of pad; the count comes back. In
 * DECIMAL a signed number shows its sign; other bases show the cell unsigned. */
static byte format(cell v, byte is_signed) {
    byte b = number_base(), count = 0, negative = 0;
    if (is_signed && b == 10 && (v & 0x8000)) {
        negative = 1;
        v = -v;
    }
    do {
        byte d = v % b;
        pad[sizeof pad - 1 - count++] = d < 10 ? '0' + d : 'A' - 10 + d;
        v /= b;
    } while (v);
    if (negative) pad[sizeof pad - 1 - count++] = '-';
    return count;
}

static void print_number(cell v, byte is_signed, scell width) {
    byte count = format(v, is_signed);
    spaces(width - count);
    type((cell)&pad[sizeof pad - count], count);
}

/* ---- Errors: a message, then back to the outer interpreter ---- */

#define ERROR_UNKNOWN 0
#define ERROR_UNDERFLOW 1
#define ERROR_OVERFLOW 2
#define ERROR_ZERO 3
#define ERROR_FULL 4

static const char __code *const __code messages[] = {" ?", " underflow", " overflow",
                                                     " division by zero", " dictionary full"};

static void type_word_name(cell xt) {
    if (xt < PRIMITIVE_COUNT) {
        cell offset = 0;
        byte i;
        for (i = 0; i < xt; i++) offset += name_length[i];
        type((cell)&names[offset], name_length[xt]);
    } else {
        cell h;
        for (h = pending ? pending : latest; h; h = RAM_CELL(h)) {
            byte length = RAM_BYTE(h + 2) & LENGTH_MASK;
            if (h + 3 + length == xt) {
                type(h + 3, length);
                return;
            }
        }
    }
}

/* The word that failed is the last name parsed when the interpreter met it (an
 * unknown word), else the word running. */
static void fail_with(byte why, byte by_token) {
    if (by_token && token_length)
        type((cell)&line[token], token_length);
    else
        type_word_name(w);
    text(messages[why]);
    crlf();
    sp = DATA_EMPTY;
    if (pending) {
        here = pending;
        pending = 0;
    }
    state = 0;
    longjmp(quit, 1);
}

static void fail(byte why) {
    fail_with(why, 0);
}

/* ---- Stacks ---- */

/* What a word takes from the data stack is checked before it runs (needs); what it
 * puts there, as it pushes. */
static void push(cell v) {
    if (sp == DATA_FULL) fail(ERROR_OVERFLOW);
    *--sp = v;
}

static cell pop(void) {
    return *sp++;
}

static void rpush(cell v) {
    if (rp == RETURN_FULL) fail(ERROR_OVERFLOW);
    *--rp = v;
}

static cell rpop(void) {
    if (rp == RETURN_EMPTY) fail(ERROR_UNDERFLOW);
    return *rp++;
}

/* The three cells of a DO loop (index, limit, where LEAVE goes) dropped. */
static void drop_loop(void) {
    if ((cell)RETURN_EMPTY - (cell)rp < 3 * sizeof(cell)) fail(ERROR_UNDERFLOW);
    rp += 3;
}

/* ---- The dictionary ---- */

static void room(cell n) {
    if (n > DICTIONARY_END - here) fail(ERROR_FULL);
}

static void comma(cell v) {
    room(2);
    RAM_CELL(here) = v;
    here += 2;
}

static void comma_byte(byte b) {
    room(1);
    RAM_BYTE(here++) = b;
}

static cell code_field(cell header) {
    return header + 3 + (RAM_BYTE(header + 2) & LENGTH_MASK);
}

/* ---- The parser ---- */

static byte blank(byte c) {
    return c <= ' ';
}

/* The next name of the line, blank-delimited; token_length 0 at the line's end. */
static void parse_name(void) {
    byte i;
    while (in < line_length && blank(line[in])) in++;
    token = in;
    while (in < line_length && !blank(line[in])) in++;
    token_length = in - token;
    for (i = 0; i < token_length && i < NAME_MAX; i++) {
        byte c = line[token + i];
        upper_name[i] = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    }
}

/* The text up to the delimiter (which is taken too) or the line's end, after the
 * blank that ends the parsing word; its start in token, its length in token_length. */
static void parse(byte delimiter) {
    if (in < line_length) in++;
    token = in;
    while (in < line_length && line[in] != delimiter) in++;
    token_length = in - token;
    if (in < line_length) in++;
}

static void parse_required(void) {
    parse_name();
    if (!token_length) fail(ERROR_UNKNOWN);
}

#define NOT_FOUND 0xFFFF
static byte found_immediate;

/* The name parsed last: the newest user word of that name, else the primitive. */
static cell find(void) {
    cell h, offset;
    byte i, j, length;
    if (token_length > NAME_MAX) return NOT_FOUND;
    for (h = latest; h; h = RAM_CELL(h)) {
        length = RAM_BYTE(h + 2);
        if ((length & LENGTH_MASK) != token_length) continue;
        for (j = 0; j < token_length && RAM_BYTE(h + 3 + j) == upper_name[j]; j++)
            ;
        if (j == token_length) {
            found_immediate = length & FLAG_IMMEDIATE;
            return h + 3 + token_length;
        }
    }
    offset = 0;
    for (i = 0; i < PRIMITIVE_COUNT; i++) {
        length = name_length[i];
        if (length == token_length) {
            for (j = 0; j < length && names[offset + j] == upper_name[j]; j++)
                ;
            if (j == length) {
                found_immediate = IMMEDIATE(i);
                return i;
            }
        }
        offset += length;
    }
    return NOT_FOUND;
}

static cell find_required(void) {
    cell xt;
    parse_required();
    xt = find();
    if (xt == NOT_FOUND) fail_with(ERROR_UNKNOWN, 1);
    return xt;
}

static byte digit(byte c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 0xFF;
}

/* The name parsed last as a number in BASE (or the base its prefix names). */
static byte to_number(void) {
    byte i = 0, b = number_base(), negative = 0, d;
    cell v = 0;
    if (token_length > NAME_MAX) return 0;
    switch (upper_name[0]) {
        case '$':
            b = 16;
            i++;
            break;
        case '#':
            b = 10;
            i++;
            break;
        case '%':
            b = 2;
            i++;
            break;
    }
    if (i < token_length && upper_name[i] == '-') {
        negative = 1;
        i++;
    }
    if (i == token_length) return 0;
    for (; i < token_length; i++) {
        d = digit(upper_name[i]);
        if (d >= b) return 0;
        v = v * b + d;
    }
    number = negative ? -v : v;
    return 1;
}

/* A new header from the next name of the line; its code field gets the kind. */
static cell header(byte kind) {
    cell h = here;
    byte i, length;
    parse_required();
    length = token_length > NAME_MAX ? NAME_MAX : token_length;
    room(4 + length);
    RAM_CELL(h) = latest;
    RAM_BYTE(h + 2) = length;
    for (i = 0; i < length; i++) RAM_BYTE(h + 3 + i) = upper_name[i];
    here = h + 3 + length;
    RAM_BYTE(here++) = kind;
    return h;
}

/* ---- The board's requests to the PC ---- */

#define ESC 0x1B

static void request_file(cell name, byte length) {
    emit(ESC);
    emit(2);
    emit(length);
    type(name, length);
}

static void upload(cell address, cell length) {
    byte sum = 0, b;
    emit(ESC);
    emit(1);
    emit(length >> 8);
    emit(length & 0xFF);
    while (length--) {
        b = READ_BYTE(address++);
        emit(b);
        sum += b;
    }
    emit(sum);
}

/* ---- Compiling ---- */

#define TAG_IF 1
#define TAG_BEGIN 2
#define TAG_DO 3

static void compiling_only(void) {
    if (!state) fail(ERROR_UNKNOWN);
}

static void expect(byte tag) {
    if ((cell)DATA_EMPTY - (cell)sp < 2 * sizeof(cell) || pop() != tag) fail(ERROR_UNKNOWN);
}

static void forward(cell branch) {
    comma(branch);
    push(here);
    comma(0);
    push(TAG_IF);
}

static void compile_string(cell runtime) {
    byte i;
    comma(runtime);
    comma_byte(token_length);
    for (i = 0; i < token_length; i++) comma_byte(line[token + i]);
}

/* ---- Small helpers of the words ---- */

static void words(void) {
    cell h, offset;
    byte column = 0, length, i;
    for (h = latest; h; h = RAM_CELL(h)) {
        length = RAM_BYTE(h + 2) & LENGTH_MASK;
        if (column + length > 72) {
            crlf();
            column = 0;
        }
        type(h + 3, length);
        emit(' ');
        column += length + 1;
    }
    offset = sizeof names - 1;
    for (i = PRIMITIVE_COUNT; i--;) {
        length = name_length[i];
        offset -= length;
        if (column + length > 72) {
            crlf();
            column = 0;
        }
        type((cell)&names[offset], length);
        emit(' ');
        column += length + 1;
    }
}

static void hex_digits(cell v, byte count) {
    while (count--) {
        byte d = (v >> (count * 4)) & 0xF;
        emit(d < 10 ? '0' + d : 'A' - 10 + d);
    }
}

static void dump(cell address, cell length) {
    byte i;
    while (length) {
        crlf();
        hex_digits(address, 4);
        emit(':');
        for (i = 0; i < 16 && length; i++, length--) {
            emit(' ');
            hex_digits(READ_BYTE(address++), 2);
        }
    }
    crlf();
}

static void move(cell from, cell to, cell length) {
    if (to > from && to - from < length) {
        from += length;
        to += length;
        while (length--) RAM_BYTE(--to) = READ_BYTE(--from);
    } else {
        while (length--) RAM_BYTE(to++) = READ_BYTE(from++);
    }
}

/* Floored division, as M/MOD: the quotient in number, the remainder comes back. */
static scell divide(long a, scell b) {
    long q, r;
    if (!b) fail(ERROR_ZERO);
    q = a / b;
    r = a % b;
    if (r && ((r < 0) != (b < 0))) {
        q--;
        r += b;
    }
    number = (cell)q;
    return (scell)r;
}

/* ---- The inner interpreter: runs one word to its end ---- */

static void run(cell xt) {
    cell a, b;
    unsigned long d;
    w = xt;
    ip = 0;
    for (;;) {
    dispatch:
        if (w >= 0x8000) {
            switch (RAM_BYTE(w)) {
                case KIND_COLON:
                    rpush(ip);
                    ip = w + 1;
                    break;
                case KIND_CREATE:
                    push(w + 3);
                    break;
                case KIND_CONSTANT:
                    push(RAM_CELL(w + 1));
                    break;
                case KIND_DOES:
                    push(w + 3);
                    rpush(ip);
                    ip = RAM_CELL(w + 1);
                    break;
                default:
                    fail(ERROR_UNKNOWN);
            }
        } else {
            if (w >= PRIMITIVE_COUNT) fail(ERROR_UNKNOWN);
            if ((cell)DATA_EMPTY - (cell)sp < needs[w]) fail(ERROR_UNDERFLOW);
            switch (w) {
                case P_EXIT:
                    ip = rpop();
                    break;
                case P_LIT:
                    push(RAM_CELL(ip));
                    ip += 2;
                    break;
                case P_BRANCH:
                    ip = RAM_CELL(ip);
                    break;
                case P_ZBRANCH:
                    ip = pop() ? ip + 2 : RAM_CELL(ip);
                    break;
                case P_DO_RT:
                case P_QDO_RT:
                    a = pop(); /* the first index */
                    b = pop(); /* the limit */
                    if (w == P_QDO_RT && a == b) {
                        ip = RAM_CELL(ip);
                        break;
                    }
                    rpush(RAM_CELL(ip)); /* where LEAVE goes */
                    rpush(b);
                    rpush(a);
                    ip += 2;
                    break;
                case P_LOOP_RT:
                case P_PLOOP_RT:
                    /* Ends when the index crosses the line between limit - 1 and limit. */
                    b = w == P_LOOP_RT ? 1 : pop();
                    a = rp[0] - rp[1] + 0x8000;
                    if ((a ^ (a + b)) & (b ^ (a + b)) & 0x8000) {
                        drop_loop();
                        ip += 2;
                    } else {
                        rp[0] += b;
                        ip = RAM_CELL(ip);
                    }
                    break;
                case P_DOTQ_RT:
                    a = RAM_BYTE(ip);
                    type(ip + 1, a);
                    ip += a + 1;
                    break;
                case P_SQ_RT:
                    a = RAM_BYTE(ip);
                    push(ip + 1);
                    push(a);
                    ip += a + 1;
                    break;
                case P_INCLUDE_RT:
                    a = RAM_BYTE(ip);
                    request_file(ip + 1, a);
                    ip += a + 1;
                    break;
                case P_DOES_RT:
                    if (!latest) fail(ERROR_UNKNOWN);
                    a = code_field(latest);
                    RAM_BYTE(a) = KIND_DOES;
                    RAM_CELL(a + 1) = ip;
                    ip = rpop();
                    break;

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
                    a = T;
                    if (a >= DATA_CELLS) fail(ERROR_UNDERFLOW);
                    T = sp[a + 1];
                    break;
                case P_DEPTH:
                    push(DATA_EMPTY - sp);
                    break;
                case P_TOR:
                    rpush(pop());
                    break;
                case P_RFROM:
                    push(rpop());
                    break;
                case P_RFETCH:
                    push(rp[0]);
                    break;

                case P_PLUS:
                    a = pop();
                    T += a;
                    break;
                case P_MINUS:
                    a = pop();
                    T -= a;
                    break;
                case P_STAR:
                    a = pop();
                    T *= a;
                    break;
                case P_SLASH:
                case P_MOD:
                case P_SLASHMOD:
                    a = pop();
                    a = divide((scell)T, a);
                    if (w == P_SLASH)
                        T = number;
                    else
                        T = a;
                    if (w == P_SLASHMOD) push(number);
                    break;
                case P_STARSLASH:
                case P_STARSLASHMOD:
                    a = pop();
                    b = pop();
                    b = divide((long)(scell)T * (scell)b, a);
                    if (w == P_STARSLASH) {
                        T = number;
                    } else {
                        T = b;
                        push(number);
                    }
                    break;
                case P_UMSTAR:
                    d = (unsigned long)T * N;
                    N = (cell)d;
                    T = (cell)(d >> 16);
                    break;
                case P_MSTAR:
                    d = (long)(scell)T * (scell)N;
                    N = (cell)d;
                    T = (cell)(d >> 16);
                    break;
                case P_UMSLASHMOD:
                    a = pop();
                    if (!a) fail(ERROR_ZERO);
                    d = ((unsigned long)T << 16) | N;
                    N = (cell)(d % a);
                    T = (cell)(d / a);
                    break;
                case P_NEGATE:
                    T = -T;
                    break;
                case P_ABS:
                    if ((scell)T < 0) T = -T;
                    break;
                case P_MIN:
                    a = pop();
                    if ((scell)a < (scell)T) T = a;
                    break;
                case P_MAX:
                    a = pop();
                    if ((scell)a > (scell)T) T = a;
                    break;
                case P_ONEPLUS:
                    T++;
                    break;
                case P_ONEMINUS:
                    T--;
                    break;
                case P_TWOSTAR:
                    T <<= 1;
                    break;
                case P_TWOSLASH:
                    T = (scell)T >> 1;
                    break;
                case P_AND:
                    a = pop();
                    T &= a;
                    break;
                case P_OR:
                    a = pop();
                    T |= a;
                    break;
                case P_XOR:
                    a = pop();
                    T ^= a;
                    break;
                case P_INVERT:
                    T = ~T;
                    break;
                case P_LSHIFT:
                    a = pop();
                    T = a < 16 ? T << a : 0;
                    break;
                case P_RSHIFT:
                    a = pop();
                    T = a < 16 ? T >> a : 0;
                    break;

                case P_EQUAL:
                    a = pop();
                    T = T == a ? 0xFFFF : 0;
                    break;
                case P_NOTEQUAL:
                    a = pop();
                    T = T != a ? 0xFFFF : 0;
                    break;
                case P_LESS:
                    a = pop();
                    T = (scell)T < (scell)a ? 0xFFFF : 0;
                    break;
                case P_GREATER:
                    a = pop();
                    T = (scell)T > (scell)a ? 0xFFFF : 0;
                    break;
                case P_ULESS:
                    a = pop();
                    T = T < a ? 0xFFFF : 0;
                    break;
                case P_UGREATER:
                    a = pop();
                    T = T > a ? 0xFFFF : 0;
                    break;
                case P_ZEQUAL:
                    T = T ? 0 : 0xFFFF;
                    break;
                case P_ZLESS:
                    T = (T & 0x8000) ? 0xFFFF : 0;
                    break;
                case P_ZGREATER:
                    T = (scell)T > 0 ? 0xFFFF : 0;
                    break;
                case P_ZNOTEQUAL:
                    T = T ? 0xFFFF : 0;
                    break;
                case P_TRUE:
                    push(0xFFFF);
                    break;
                case P_FALSE:
                    push(0);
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
                case P_CELLS:
                    T <<= 1;
                    break;
                case P_CELLPLUS:
                    T += 2;
                    break;
                case P_CHARS:
                    break;
                case P_CHARPLUS:
                    T++;
                    break;
                case P_COUNT:
                    a = T;
                    T = a + 1;
                    push(READ_BYTE(a));
                    break;
                case P_FILL:
                    a = pop(); /* the byte */
                    b = pop(); /* the count */
                    for (xt = pop(); b--; xt++) RAM_BYTE(xt) = (byte)a;
                    break;
                case P_MOVE:
                    a = pop();
                    b = pop();
                    move(pop(), b, a);
                    break;
                case P_HERE:
                    push(here);
                    break;
                case P_ALLOT:
                    a = pop();
                    room(a);
                    here += a;
                    break;
                case P_COMMA:
                case P_COMPILECOMMA:
                    comma(pop());
                    break;
                case P_CCOMMA:
                    comma_byte((byte)pop());
                    break;
                case P_EXECUTE:
                    w = pop();
                    goto dispatch;
                case P_TICK:
                    push(find_required());
                    break;
                case P_TOBODY:
                    T += 3;
                    break;

                case P_EMIT:
                    emit((byte)pop());
                    break;
                case P_CR:
                    crlf();
                    break;
                case P_SPACE:
                    emit(' ');
                    break;
                case P_SPACES:
                    spaces((scell)pop());
                    break;
                case P_BL:
                    push(' ');
                    break;
                case P_TYPE:
                    a = pop();
                    type(pop(), a);
                    break;
                case P_DOT:
                case P_UDOT:
                    print_number(pop(), w == P_DOT, 0);
                    emit(' ');
                    break;
                case P_DOTR:
                case P_UDOTR:
                    a = pop();
                    print_number(pop(), w == P_DOTR, (scell)a);
                    break;
                case P_DOTS:
                    for (a = (cell)(DATA_EMPTY - 1); a >= (cell)sp; a -= 2) {
                        print_number(RAM_CELL(a), 1, 0);
                        emit(' ');
                    }
                    break;
                case P_QUESTION:
                    print_number(READ_CELL(pop()), 1, 0);
                    emit(' ');
                    break;
                case P_DUMP:
                    a = pop();
                    dump(pop(), a);
                    break;
                case P_KEY:
                    push(serial_read());
                    break;
                case P_KEYQ:
                    push(serial_ready() ? 0xFFFF : 0);
                    break;
                case P_BASE:
                    push((cell)&base);
                    break;
                case P_HEX:
                    base = 16;
                    break;
                case P_DECIMAL:
                    base = 10;
                    break;
                case P_STATE:
                    push((cell)&state);
                    break;
                case P_RBRACKET:
                    state = 1;
                    break;
                case P_CHAR:
                    parse_required();
                    push(line[token]);
                    break;

                case P_COLON:
                    if (state) fail(ERROR_UNKNOWN);
                    pending = header(KIND_COLON);
                    control = sp;
                    state = 1;
                    break;
                case P_CREATE:
                case P_VARIABLE:
                    latest = header(KIND_CREATE);
                    comma(0);
                    if (w == P_VARIABLE) comma(0);
                    break;
                case P_CONSTANT:
                    a = pop();
                    latest = header(KIND_CONSTANT);
                    comma(a);
                    break;
                case P_IMMEDIATE:
                    if (latest) RAM_BYTE(latest + 2) |= FLAG_IMMEDIATE;
                    break;
                case P_FORGET:
                    a = find_required();
                    if (a < dictionary_start) fail_with(ERROR_UNKNOWN, 1);
                    /* Back to before that word: its header is the last one below it. */
                    for (b = latest; b && code_field(b) != a; b = RAM_CELL(b))
                        ;
                    if (!b) fail_with(ERROR_UNKNOWN, 1);
                    latest = RAM_CELL(b);
                    here = b;
                    break;
                case P_WORDS:
                    words();
                    break;
                case P_INCLUDE:
                    parse_required();
                    if (state)
                        compile_string(P_INCLUDE_RT);
                    else
                        request_file((cell)&line[token], token_length);
                    break;
                case P_UPLOAD:
                    a = pop();
                    upload(pop(), a);
                    break;
                case P_BYE:
                    emit(ESC);
                    emit(3);
                    break;
                case P_MS:
                    delay_ms(pop());
                    break;
                case P_COLD:
                    /* No interrupt while the start clears the vector's internal RAM. */
                    EA = 0;
                    ((void (*)(void))START_ADDRESS)();
                    break;

                case P_SEMICOLON:
                    compiling_only();
                    if (!pending || sp != control) fail(ERROR_UNKNOWN);
                    comma(P_EXIT);
                    latest = pending;
                    pending = 0;
                    state = 0;
                    break;
                case P_IF:
                    compiling_only();
                    forward(P_ZBRANCH);
                    break;
                case P_ELSE:
                    expect(TAG_IF);
                    a = pop();
                    forward(P_BRANCH);
                    RAM_CELL(a) = here;
                    break;
                case P_THEN:
                    expect(TAG_IF);
                    RAM_CELL(pop()) = here;
                    break;
                case P_BEGIN:
                    compiling_only();
                    push(here);
                    push(TAG_BEGIN);
                    break;
                case P_UNTIL:
                case P_AGAIN:
                    expect(TAG_BEGIN);
                    comma(w == P_UNTIL ? P_ZBRANCH : P_BRANCH);
                    comma(pop());
                    break;
                case P_WHILE:
                    expect(TAG_BEGIN);
                    a = pop();
                    forward(P_ZBRANCH);
                    push(a);
                    push(TAG_BEGIN);
                    break;
                case P_REPEAT:
                    expect(TAG_BEGIN);
                    comma(P_BRANCH);
                    comma(pop());
                    expect(TAG_IF);
                    RAM_CELL(pop()) = here;
                    break;
                case P_DO:
                case P_QDO:
                    compiling_only();
                    comma(w == P_DO ? P_DO_RT : P_QDO_RT);
                    push(here);
                    comma(0);
                    push(TAG_DO);
                    break;
                case P_LOOP:
                case P_PLUSLOOP:
                    expect(TAG_DO);
                    a = pop();
                    comma(w == P_LOOP ? P_LOOP_RT : P_PLOOP_RT);
                    comma(a + 2);
                    RAM_CELL(a) = here;
                    break;
                case P_I:
                    push(rp[0]);
                    break;
                case P_J:
                    push(rp[3]);
                    break;
                case P_LEAVE:
                    ip = rp[2];
                    drop_loop();
                    break;
                case P_UNLOOP:
                    drop_loop();
                    break;
                case P_RECURSE:
                    compiling_only();
                    if (!pending) fail(ERROR_UNKNOWN);
                    comma(code_field(pending));
                    break;
                case P_DOES:
                    compiling_only();
                    comma(P_DOES_RT);
                    break;
                case P_LITERAL:
                    compiling_only();
                    a = pop();
                    comma(P_LIT);
                    comma(a);
                    break;
                case P_LBRACKET:
                    state = 0;
                    break;
                case P_BRACKETTICK:
                    compiling_only();
                    a = find_required();
                    comma(P_LIT);
                    comma(a);
                    break;
                case P_BRACKETCHAR:
                    compiling_only();
                    parse_required();
                    comma(P_LIT);
                    comma(line[token]);
                    break;
                case P_POSTPONE:
                    compiling_only();
                    a = find_required();
                    if (found_immediate) {
                        comma(a);
                    } else {
                        comma(P_LIT);
                        comma(a);
                        comma(P_COMPILECOMMA);
                    }
                    break;
                case P_DOTQUOTE:
                case P_SQUOTE:
                    parse('"');
                    if (state) {
                        compile_string(w == P_DOTQUOTE ? P_DOTQ_RT : P_SQ_RT);
                    } else if (w == P_DOTQUOTE) {
                        type((cell)&line[token], token_length);
                    } else {
                        /* Outside a definition the text (60 bytes at most) is kept at
                         * the start of pad, until the next S"; numbers are formatted at
                         * its end. */
                        a = token_length > sizeof pad - 20 ? sizeof pad - 20 : token_length;
                        move((cell)&line[token], (cell)pad, a);
                        push((cell)pad);
                        push(a);
                    }
                    break;
                case P_DOTPAREN:
                    parse(')');
                    type((cell)&line[token], token_length);
                    break;
                case P_PAREN:
                    parse(')');
                    break;
                case P_BACKSLASH:
                    in = line_length;
                    break;
                default:
                    fail(ERROR_UNKNOWN);
            }
        }
        if (!ip) return;
        w = RAM_CELL(ip);
        ip += 2;
    }
}

/* ---- The outer interpreter ---- */

static void interpret(void) {
    cell xt;
    for (;;) {
        parse_name();
        if (!token_length) return;
        xt = find();
        if (xt != NOT_FOUND) {
            if (state && !found_immediate)
                comma(xt);
            else
                run(xt);
        } else if (to_number()) {
            if (state) {
                comma(P_LIT);
                comma(number);
            } else {
                if (sp == DATA_FULL) fail_with(ERROR_OVERFLOW, 1);
                push(number);
            }
        } else {
            fail_with(ERROR_UNKNOWN, 1);
        }
    }
}

/* A line from the PC: every byte is echoed but the CR that ends it. */
static void accept(void) {
    byte c;
    line_length = 0;
    for (;;) {
        c = serial_read();
        if (c == '\r') break;
        emit(c);
        if (c == 8 || c == 127) {
            if (line_length) line_length--;
        } else if (line_length < LINE_MAX) {
            line[line_length++] = c;
        }
    }
    in = 0;
}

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
#ifdef IN_RAM
    dictionary_start = image_end();
#else
    dictionary_start = RAM_START + 0x100;
#endif
    here = dictionary_start;
    latest = 0;
    pending = 0;
    base = 10;
    state = 0;
    sp = DATA_EMPTY;
    serial_start();
    text("ORBITA 535 eFORTH 1.0 en " WHERE "\r\n ok\r\n");
    setjmp(quit); /* an error comes back here, its message printed */
    for (;;) {
        rp = RETURN_EMPTY;
        accept();
        interpret();
        text(" ok\r\n");
    }
}
