/* Output, pictured numbers, and the board's requests to the PC (see forth.c). A
 * number is built, as the pictured words build it, down from HOLD_END; . shows a
 * signed number in any base (-8000 in HEX is the most negative cell). */
#include <8051.h>

#include "forth.h"
#include "delay.h"
#include "serial.h"

#ifdef IN_RAM
/* COLD calls this address, so it has to match where the start code lies in each build. */
#define START_ADDRESS 0x8100
#else
#define START_ADDRESS 0x0100
#endif

#define ESC 0x1B
#define REQUEST_UPLOAD 1
#define REQUEST_FILE 2
#define REQUEST_ONCE 5 /* REQUIRE: the PC sends the file unless it sent it before */
#define REQUEST_BYE 3

void emit(byte c) {
    serial_write(c);
}

void text(const char __code *s) {
    while (*s) emit(*s++);
}

void crlf(void) {
    emit('\r');
    emit('\n');
}

void type(cell address, cell length) {
    while (length--) emit(READ_BYTE(address++));
}

/* The count is signed, so zero or less prints nothing; print_double relies on this when a number
   is wider than its field. */
static void spaces(scell n) {
    while (n-- > 0) emit(' ');
}

/* ---- Pictured numbers ---- */

static __xdata cell hold_next; /* the last character held */

/* A BASE outside 2 to 36 counts as 10, though the variable keeps its value: 0 would divide by zero
   in hold_digit, and above 36 digit_char would run past Z. */
byte number_base(void) {
    return base >= 2 && base <= 36 ? (byte)base : 10;
}

/* Characters go in back to front, each one below the last, so digits held lowest first read
   forward from hold_next. A full buffer fails before anything is written below HOLD_START. */
static void hold(byte c) {
    if (hold_next == HOLD_START) fail(ERROR_OVERFLOW);
    RAM_BYTE(--hold_next) = c;
}

static byte digit_char(byte d) {
    return d < 10 ? '0' + d : 'A' - 10 + d;
}

/* #: the double's last digit held, the rest back. */
static dcell hold_digit(dcell d) {
    byte b = number_base();
    hold(digit_char((byte)(d % b)));
    return d / b;
}

static cell held_length(void) {
    return HOLD_END - hold_next;
}

/* Right-aligned in width, with no padding if the text is as wide or wider: -42 in decimal with
   width 5 holds 2, 4 and the minus, then prints two spaces before them. Negating 0x80000000 gives
   the same bits, which are right as an unsigned magnitude. */
void print_double(dcell d, __xdata byte is_signed, __xdata scell width) {
    byte negative = is_signed && (d & 0x80000000UL);
    if (negative) d = -d;
    hold_next = HOLD_END;
    /* The digit is taken before the test, so zero still prints one 0. */
    do d = hold_digit(d);
    while (d);
    if (negative) hold('-');
    spaces(width - (scell)held_length());
    type(hold_next, held_length());
}

/* A signed cell is widened through its sign: 0xFFFF becomes 0xFFFFFFFF and prints as -1, while
   unsigned it stays 65535. */
static void print_number(cell v, byte is_signed, scell width) {
    print_double(is_signed ? (dcell)(sdcell)(scell)v : v, is_signed, width);
}

/* Highest digit first, whatever BASE is: with count 4, the shifts are 12, 8, 4 and 0. */
static void hex_digits(cell v, byte count) {
    while (count--) emit(digit_char((v >> (count * 4)) & 0xF));
}

static void dump(cell address, cell length) {
    byte i;
    while (length) {
        crlf();
        hex_digits(address, 4);
        emit(':');
        /* Both loops share length, so the last row stops short when fewer than 16 bytes remain. */
        for (i = 0; i < 16 && length; i++, length--) {
            emit(' ');
            hex_digits(READ_BYTE(address++), 2);
        }
    }
    crlf();
}

/* ---- ENVIRONMENT? ---- */

/* Counted names, then their values in the same order. */
static const char __code environment_names[] =
    "\017/COUNTED-STRING"
    "\005/HOLD"
    "\004/PAD"
    "\021ADDRESS-UNIT-BITS"
    "\007FLOORED"
    "\010MAX-CHAR"
    "\005MAX-N"
    "\005MAX-U"
    "\022RETURN-STACK-CELLS"
    "\013STACK-CELLS";
/* The search takes its number of entries from this table, so a name and its value must be added
   together and at the same position. */
static const cell __code environment_values[] = {
    255, HOLD_END - HOLD_START, 128, 8, TRUE_FLAG, 255, 0x7FFF, 0xFFFF, RETURN_CELLS, DATA_CELLS};

static void environment(cell name, cell length) {
    const char __code *e = environment_names;
    byte i, j;
    /* Each step passes the count byte and the name's characters, also after a continue. */
    for (i = 0; i < sizeof environment_values / sizeof(cell); i++, e += 1 + *e) {
        if (*e != length) continue;
        for (j = 0; j < length && e[1 + j] == READ_BYTE(name + j); j++)
            ;
        if (j == length) {
            push(environment_values[i]);
            push(TRUE_FLAG);
            return;
        }
    }
    /* An unknown name leaves only the false flag, with no value under it. */
    push(0);
}

/* ---- The board's requests ---- */

/* INCLUDE asks for the file; REQUIRE (once) asks the PC to send it unless it sent that
 * file before, which the PC tells by the file itself, not by its name. */
void request_file(cell name, byte length, byte once) {
    emit(ESC);
    emit(once ? REQUEST_ONCE : REQUEST_FILE);
    emit(length);
    type(name, length);
}

/* The frame is ESC, the request, the length with its high byte first, the bytes, then their sum
   modulo 256. The sum covers the data only, not the length. */
static void upload(cell address, cell length) {
    byte sum = 0, b;
    emit(ESC);
    emit(REQUEST_UPLOAD);
    emit(length >> 8);
    emit(length & 0xFF);
    while (length--) {
        b = READ_BYTE(address++);
        emit(b);
        sum += b;
    }
    emit(sum);
}

/* INCLUDE and REQUIRE: the name now, or when the definition runs. */
static void include_name(byte once) {
    /* The name must be parsed first in both cases, as token and token_length are what gets
       compiled or sent. */
    parse_required();
    if (state)
        compile_string(once ? P_REQUIRE_RT : P_INCLUDE_RT, token, token_length);
    else
        request_file(token, token_length, once);
}

void io_word(void) {
    cell a;
    dcell d;
    switch (w) {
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
            /* The stack grows down, so this walks from its oldest cell to the top one, two bytes a
               cell; with an empty stack the loop does not run. */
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
        case P_LESSNUM:
            /* Forgets what was held before; the words that hold characters continue from here. */
            hold_next = HOLD_END;
            break;
        case P_NUM:
            push_double(hold_digit(pop_double()));
            break;
        case P_NUMS:
            d = pop_double();
            /* Runs at least once, so a zero double gives one digit, and leaves a zero double for
               #>. */
            do d = hold_digit(d);
            while (d);
            push_double(d);
            break;
        case P_NUMGREATER:
            /* The address and length overwrite the double's two cells, so the depth stays the
               same. */
            N = hold_next;
            T = held_length();
            break;
        case P_HOLD:
            hold((byte)pop());
            break;
        case P_HOLDS:
            /* Taken from the last character to the first because hold fills downward; the string's
               address stays in T until the loop is done. */
            a = pop();
            while (a--) hold(READ_BYTE(T + a));
            sp++;
            break;
        case P_SIGN:
            if (pop() & 0x8000) hold('-');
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
        case P_PAD:
            push(PAD_START);
            break;
        case P_KEY:
            push(serial_read());
            break;
        case P_KEYQ:
            push(FLAG(serial_ready()));
            break;
        case P_MS:
            delay_ms(pop());
            break;
        case P_ENVIRONMENTQ:
            a = pop();
            environment(pop(), a);
            break;
        case P_WORDS:
            words();
            break;
        case P_INCLUDED:
        case P_REQUIRED:
            a = pop();
            request_file(pop(), (byte)a, w == P_REQUIRED);
            break;
        case P_INCLUDE:
        case P_REQUIRE:
            include_name(w == P_REQUIRE);
            break;
        case P_UPLOAD:
            a = pop();
            upload(pop(), a);
            break;
        case P_BYE:
            emit(ESC);
            emit(REQUEST_BYE);
            break;
        case P_COLD:
            /* No interrupt while the start clears the vector's internal RAM. */
            EA = 0;
            ((void (*)(void))START_ADDRESS)();
            break;
    }
}
