/* The input source: the line from the PC in the terminal input buffer (SOURCE-ID 0)
 * or the string EVALUATE interprets (-1), read from >IN on. A parsed text is left in
 * token and token_length, where it lies in the source; the delimiter after it is
 * taken too. A blank delimiter is any character up to the space (a tab, a CR). */
#include "forth.h"
#include "serial.h"

static byte char_at(cell i) {
    return READ_BYTE(source_address + i);
}

static byte blank(byte c) {
    return c <= ' ';
}

static byte delimits(byte c, byte delimiter) {
    return delimiter == ' ' ? blank(c) : c == delimiter;
}

static void parsed_from(cell start) {
    cell length = to_in - start;
    token = source_address + start;
    token_length = length > 255 ? 255 : (byte)length;
    if (to_in < source_length) to_in++;
}

/* The next name, blank-delimited. */
void parse_name(void) {
    while (to_in < source_length && blank(char_at(to_in))) to_in++;
    parse(' ');
}

void parse_required(void) {
    parse_name();
    if (!token_length) fail(ERROR_UNKNOWN);
}

/* The text up to the delimiter or the source's end, from where >IN is. */
void parse(byte delimiter) {
    cell start = to_in;
    while (to_in < source_length && !delimits(char_at(to_in), delimiter)) to_in++;
    parsed_from(start);
}

/* WORD: the leading delimiters skipped, the text as a counted string (a space after
 * it) in WORD_BUFFER. */
static cell word(byte delimiter) {
    while (to_in < source_length && delimits(char_at(to_in), delimiter)) to_in++;
    parse(delimiter);
    RAM_BYTE(WORD_BUFFER) = token_length;
    move(token, WORD_BUFFER + 1, token_length);
    if (token_length < 255) RAM_BYTE(WORD_BUFFER + 1 + token_length) = ' ';
    return WORD_BUFFER;
}

byte digit_value(byte c) {
    if (c >= '0' && c <= '9') return c - '0';
    c &= ~0x20; /* a letter in upper case */
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 0xFF;
}

__xdata cell number_high;
__xdata byte number_cells;

/* The name parsed last as a number: in BASE or the base its prefix names, a minus
 * after the prefix, a point at its end for a double number (its low cell in number,
 * its high in number_high); or a character between quotes, 'c'. */
byte to_number(void) {
    cell p = token;
    __xdata cell end = token + token_length;
    __xdata byte b = number_base(), negative = 0, d;
    __xdata dcell v = 0;
    number_cells = 1;
    if (token_length == 3 && READ_BYTE(p) == '\'' && READ_BYTE(p + 2) == '\'') {
        number = READ_BYTE(p + 1);
        return 1;
    }
    switch (READ_BYTE(p)) {
        case '$':
            b = 16;
            p++;
            break;
        case '#':
            b = 10;
            p++;
            break;
        case '%':
            b = 2;
            p++;
            break;
    }
    if (p < end && READ_BYTE(p) == '-') {
        negative = 1;
        p++;
    }
    if (p < end && READ_BYTE(end - 1) == '.') {
        number_cells = 2;
        end--;
    }
    if (p == end) return 0;
    for (; p < end; p++) {
        d = digit_value(READ_BYTE(p));
        if (d >= b) return 0;
        v = v * b + d;
    }
    if (negative) v = -v;
    number = (cell)v;
    number_high = (cell)(v >> 16);
    return 1;
}

/* >NUMBER: the digits in BASE from the start of the text, up to the first that is
 * not one. */
static void convert(void) {
    cell length = pop();
    cell address = pop();
    dcell d = pop_double();
    byte b = number_base(), digit;
    for (; length; length--, address++) {
        digit = digit_value(READ_BYTE(address));
        if (digit >= b) break;
        d = d * b + digit;
    }
    push_double(d);
    push(address);
    push(length);
}

/* A line from the PC, at most max bytes kept: every byte is echoed but the CR that
 * ends it; Backspace or DEL takes back the last. The lines into the terminal input
 * buffer are counted. */
__xdata byte accept_lost;
__xdata cell lines_read;

cell accept(cell buffer, cell max) {
    cell length = 0;
    byte c;
    accept_lost = 0;
    if (buffer == (cell)line) lines_read++;
    for (;;) {
        c = serial_read();
        if (c == '\r') return length;
        emit(c);
        if (c == 8 || c == 127) {
            if (length) length--;
        } else if (length < max) {
            RAM_BYTE(buffer + length++) = c;
        } else {
            accept_lost = 1;
        }
    }
}

void source_word(void) {
    cell a;
    switch (w) {
        case P_SOURCE:
            push(source_address);
            push(source_length);
            break;
        case P_TOIN:
            push((cell)&to_in);
            break;
        case P_SOURCEID:
            push(source_id);
            break;
        case P_REFILL:
            if (source_id) {
                push(0);
                break;
            }
            source_address = (cell)line;
            source_length = accept((cell)line, LINE_MAX);
            to_in = 0;
            push(TRUE_FLAG);
            break;
        case P_ACCEPT:
            a = pop();
            T = accept(T, (scell)a < 0 ? 0 : a);
            break;
        case P_WORD:
            T = word((byte)T);
            break;
        case P_PARSE:
            parse((byte)pop());
            push(token);
            push(token_length);
            break;
        case P_PARSENAME:
            parse_name();
            push(token);
            push(token_length);
            break;
        case P_FIND:
            a = find_name(T + 1, READ_BYTE(T));
            if (a != NOT_FOUND) {
                T = a;
                push(found_immediate ? 1 : TRUE_FLAG);
            } else {
                push(0);
            }
            break;
        case P_TONUMBER:
            convert();
            break;
        case P_TICK:
            push(find_required());
            break;
        case P_CHAR:
            parse_required();
            push(READ_BYTE(token));
            break;
        case P_QUIT:
            quit();
            break;
        case P_ABORT:
            fail(ERROR_ABORT);
            break;
        case P_PAREN:
            parse(')');
            break;
        case P_BACKSLASH:
            to_in = source_length;
            break;
        case P_DOTPAREN:
            parse(')');
            type(token, token_length);
            break;
    }
}
