/* The dictionary and the compiler: headers, the defining words, and the immediate
 * words that lay down a definition's control flow and texts.
 *
 * While a definition is compiled, the data stack holds what its open structures
 * need, each under a tag that says what it is: IF leaves the cell its branch will
 * jump from (an orig), BEGIN the address to jump back to (a dest), DO the cell of its
 * leave address, CASE the chain of its ENDOF branches (each branch's cell holds the
 * one before, 0 ends), OF its branch (the tags are forth.h's). ; wants the stack as
 * : left it. A word that finds another tag on top than the one it pairs with names
 * what it wanted (" THEN without IF"); ; names what is left open (" IF without
 * THEN"). */
#include "forth.h"

/* ---- Space ---- */

void room(cell n) {
    /* Compared with the space left rather than by adding n to here, since that sum could wrap past
       the top of a cell. */
    if (n > DICTIONARY_END - here) fail(ERROR_FULL);
}

/* Cells go wherever here stands, odd addresses included, because names, texts and C, move it by
   single bytes. */
void comma(cell v) {
    room(2);
    RAM_CELL(here) = v;
    here += 2;
}

void comma_byte(byte b) {
    room(1);
    RAM_BYTE(here++) = b;
}

/* A count of 0x8000 or more is read as negative and gives space back, though not below
   dictionary_start: -5 is 0xFFFB, and adding it wraps here down by 5. */
static void allot(cell n) {
    if ((scell)n >= 0)
        room(n);
    else if (here - dictionary_start < -n)
        fail(ERROR_UNDERFLOW);
    here += n;
}

/* The layout is the run-time word's cell, a length byte, then the text; skip_text() relies on it
   to step ip past the text. */
void compile_string(cell runtime, cell address, byte length) {
    comma(runtime);
    comma_byte(length);
    room(length);
    move(address, here, length);
    here += length;
}

static void compile_literal(cell v) {
    comma(P_LIT);
    comma(v);
}

/* ---- Headers ---- */

/* A new header from the next name; its code field gets the kind. A name already
 * known is said to be defined again. */
cell header(__xdata byte kind) {
    __xdata cell h = here;
    byte i, length, c;
    parse_required();
    if (token_length > NAME_MAX) fail_with(ERROR_NAME_LONG, 1);
    length = token_length;
    room(HEADER_NAME + length + 1);
    if (find_name(token, length) != NOT_FOUND) {
        emit(' ');
        type(token, length);
        text(" redefinido");
    }
    RAM_CELL(h + HEADER_LINK) = latest;
    RAM_BYTE(h + HEADER_LENGTH) = length;
    for (i = 0; i < length; i++) {
        c = READ_BYTE(token + i);
        RAM_BYTE(h + HEADER_NAME + i) = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    }
    here = h + HEADER_NAME + length;
    RAM_BYTE(here++) = kind;
    return h;
}

/* A word found at once, its cell laid down. */
static void define(byte kind, cell parameter) {
    latest = header(kind);
    comma(parameter);
}

static __xdata byte two_cells; /* named_cell found a 2VALUE */

/* TO, IS, ACTION-OF: the cell of the word named, which must be of that kind; TO
 * takes a 2VALUE too: a DOES> word whose does-part is 2@, its two cells its body. */
static cell named_cell(byte kind) {
    cell xt = find_required(), does;
    two_cells = 0;
#ifndef IN_RAM
    if (xt == P_LOCALNAME && kind == KIND_VALUE) return xt;
#endif
    if (kind == KIND_VALUE && xt >= RAM_START && RAM_BYTE(xt + CODE_KIND) == KIND_DOES) {
        does = RAM_CELL(xt + CODE_PARAMETER);
        two_cells = READ_CELL(does) == P_TWOFETCH && READ_CELL(does + 2) == P_EXIT;
        if (two_cells) return xt + BODY_OFFSET;
    }
    if (xt < RAM_START || RAM_BYTE(xt + CODE_KIND) != kind) fail_with(ERROR_UNKNOWN, 1);
    return xt + CODE_PARAMETER;
}

static void begin_colon(void) {
    if (state) fail(ERROR_UNKNOWN);
    /* Taken before a header or kind byte is laid, so it marks the definition's very first byte. */
    defining = here;
}

static void start_compiling(void) {
#ifndef IN_RAM
    locals_forget();
#endif
    control = sp;
    state = TRUE_FLAG;
}

/* ---- Control flow ---- */

static void compiling_only(void) {
    if (!state) fail(ERROR_COMPILE_ONLY);
}

/* The structure each tag stands for: the word that opens it, and one that ends it. */
static const char __code *const __code openers[] = {"", "IF", "BEGIN", "DO", "CASE", "OF"};
static const char __code *const __code closers[] = {"",     "THEN",    "UNTIL",
                                                    "LOOP", "ENDCASE", "ENDOF"};

void say_structure(byte unclosed) {
    if (unclosed) {
        text(openers[error_tag]);
        text(" without ");
        text(closers[error_tag]);
    } else {
        text(" without ");
        text(openers[error_tag]);
    }
}

/* The open structure on top, whose tag sits above the definition's start. */
static byte open_tag(void) {
    return sp < control && T >= TAG_ORIG && T <= TAG_OF ? (byte)T : 0;
}

static cell expect(byte tag) {
    compiling_only();
    if (open_tag() != tag || sp + 1 >= control) {
        error_tag = tag;
        fail(ERROR_STRUCTURE);
    }
    sp++;
    return pop();
}

static void tagged(cell v, byte tag) {
    push(v);
    push(tag);
}

/* A branch whose address comes later: its cell left as an orig. */
static void forward(cell branch) {
    comma(branch);
    /* here is noted before the 0 is laid, so the orig is the address of the empty cell itself. */
    tagged(here, TAG_ORIG);
    comma(0);
}

static void resolve(cell orig) {
    RAM_CELL(orig) = here;
}

/* ---- Texts ---- */

static __xdata byte string_buffer; /* which of the two S" takes next */

static cell next_string_buffer(void) {
    /* Taking turns keeps the text of one S" intact through the next; the third overwrites the
       first. */
    string_buffer ^= 1;
    return STRING_BUFFERS + string_buffer * STRING_BUFFER_SIZE;
}

static byte next_char(void) {
    /* Does not test for the end, so callers compare to_in with source_length first. */
    return READ_BYTE(source_address + to_in++);
}

static byte hex_digit(void) {
    /* A digit missing at the source's end counts as 0, so a final \x4 gives 0x40. */
    return to_in < source_length ? digit_value(next_char()) & 0x0F : 0;
}

/* S\": the text up to a quote that no backslash escapes, into the buffer. */
static byte escaped(cell buffer) {
    byte length = 0, c;
    while (to_in < source_length) {
        c = next_char();
        if (c == '"') break;
        /* A backslash that is the source's last character stands for itself, as does an escaped
           character with no case below, such as a quote or a second backslash. */
        if (c == '\\' && to_in < source_length) {
            switch (c = next_char()) {
                case 'a':
                    c = 7;
                    break;
                case 'b':
                    c = 8;
                    break;
                case 'e':
                    c = 27;
                    break;
                case 'f':
                    c = 12;
                    break;
                case 'l':
                case 'n':
                    c = 10;
                    break;
                case 'q':
                    c = '"';
                    break;
                case 'r':
                    c = 13;
                    break;
                case 't':
                    c = 9;
                    break;
                case 'v':
                    c = 11;
                    break;
                case 'z':
                    c = 0;
                    break;
                case 'm':
                    /* \m is two bytes: the 13 goes in here and the 10 by the common store below. */
                    if (length < STRING_BUFFER_SIZE) RAM_BYTE(buffer + length++) = 13;
                    c = 10;
                    break;
                case 'x':
                    c = hex_digit() << 4;
                    c |= hex_digit();
                    break;
            }
        }
        /* Text past the buffer's size is dropped but still read, so the source continues after the
           closing quote. */
        if (length < STRING_BUFFER_SIZE) RAM_BYTE(buffer + length++) = c;
    }
    return length;
}

/* S" and S\" outside a definition: the text in one of two buffers, in turn. */
static void string(byte with_escapes) {
    cell buffer = next_string_buffer();
    byte length;
    if (with_escapes) {
        length = escaped(buffer);
    } else {
        parse('"');
        length = token_length > STRING_BUFFER_SIZE ? STRING_BUFFER_SIZE : token_length;
        move(token, buffer, length);
    }
    if (state) {
        compile_string(P_SQ_RT, buffer, length);
    } else {
        push(buffer);
        push(length);
    }
}

/* ." C" ABORT": the text to a quote, laid down after its run-time word. */
static void compile_quoted(cell runtime) {
    parse('"');
    compile_string(runtime, token, token_length);
}

void compiler_word(void) {
    cell a, b;
    switch (w) {
        case P_HERE:
            push(here);
            break;
        case P_ALLOT:
            allot(pop());
            break;
        case P_COMMA:
        case P_COMPILECOMMA:
            comma(pop());
            break;
        case P_CCOMMA:
            comma_byte((byte)pop());
            break;
        case P_ALIGN:
            break;
        case P_UNUSED:
            push(DICTIONARY_END - here);
            break;
        case P_STATE:
            push((cell)&state);
            break;
        case P_RBRACKET:
            state = TRUE_FLAG;
            break;

        case P_COLON:
            begin_colon();
            pending = header(KIND_COLON);
            compiling = code_field(pending);
            start_compiling();
            break;
        case P_NONAME:
            begin_colon();
            compiling = here;
            comma_byte(KIND_COLON);
            push(compiling);
            start_compiling();
            break;
        case P_CREATE:
        case P_VARIABLE:
            define(KIND_CREATE, 0); /* the does-part's cell */
            if (w == P_VARIABLE) comma(0);
            break;
        case P_CONSTANT:
        case P_VALUE:
            define(w == P_CONSTANT ? KIND_CONSTANT : KIND_VALUE, pop());
            break;
        case P_DEFER:
            define(KIND_DEFER, P_ABORT);
            break;
        case P_BUFFER:
            a = pop();
            define(KIND_CREATE, 0);
            allot(a);
            break;
        case P_DEFERFETCH:
            T = READ_CELL(T + CODE_PARAMETER);
            break;
        case P_DEFERSTORE:
            a = pop();
            RAM_CELL(a + CODE_PARAMETER) = pop();
            break;
        case P_TOBODY:
            T += BODY_OFFSET;
            break;
        case P_IMMEDIATE:
            if (latest) RAM_BYTE(latest + HEADER_LENGTH) |= FLAG_IMMEDIATE;
            break;
        case P_FORGET:
            a = find_required();
            if (a < dictionary_start) fail_with(ERROR_UNKNOWN, 1);
            /* Back to before that word: its header is the last one below it. */
            for (b = latest; b && code_field(b) != a; b = RAM_CELL(b + HEADER_LINK))
                ;
            if (!b) fail_with(ERROR_UNKNOWN, 1);
            latest = RAM_CELL(b + HEADER_LINK);
            here = b;
            break;

        case P_SEMICOLON:
            compiling_only();
            if (sp < control && (error_tag = open_tag())) fail(ERROR_UNCLOSED);
            if (!compiling || sp != control) fail(ERROR_UNKNOWN);
            comma(P_EXIT);
            if (pending) latest = pending;
            defining = pending = compiling = 0;
            state = 0;
            break;
        case P_IF:
            compiling_only();
            forward(P_ZBRANCH);
            break;
        case P_ELSE:
            a = expect(TAG_ORIG);
            forward(P_BRANCH);
            resolve(a);
            break;
        case P_THEN:
            resolve(expect(TAG_ORIG));
            break;
        case P_BEGIN:
            compiling_only();
            tagged(here, TAG_DEST);
            break;
        case P_UNTIL:
        case P_AGAIN:
            a = expect(TAG_DEST);
            comma(w == P_UNTIL ? P_ZBRANCH : P_BRANCH);
            comma(a);
            break;
        case P_WHILE:
            a = expect(TAG_DEST);
            forward(P_ZBRANCH);
            tagged(a, TAG_DEST);
            break;
        case P_REPEAT:
            a = expect(TAG_DEST);
            comma(P_BRANCH);
            comma(a);
            resolve(expect(TAG_ORIG));
            break;
        case P_DO:
        case P_QDO:
            compiling_only();
            comma(w == P_DO ? P_DO_RT : P_QDO_RT);
            tagged(here, TAG_DO);
            comma(0);
            break;
        case P_LOOP:
        case P_PLUSLOOP:
            a = expect(TAG_DO);
            comma(w == P_LOOP ? P_LOOP_RT : P_PLOOP_RT);
            comma(a + 2);
            resolve(a);
            break;
        case P_CASE:
            compiling_only();
            tagged(0, TAG_CASE);
            break;
        case P_OF:
            a = expect(TAG_CASE);
            tagged(a, TAG_CASE);
            comma(P_OVER);
            comma(P_EQUAL);
            forward(P_ZBRANCH);
            T = TAG_OF;
            comma(P_DROP);
            break;
        case P_ENDOF:
            a = expect(TAG_OF);
            b = expect(TAG_CASE);
            comma(P_BRANCH);
            tagged(here, TAG_CASE);
            comma(b);
            resolve(a);
            break;
        case P_ENDCASE:
            a = expect(TAG_CASE);
            comma(P_DROP);
            for (; a; a = b) {
                b = RAM_CELL(a);
                resolve(a);
            }
            break;
        case P_RECURSE:
            compiling_only();
            if (!compiling) fail(ERROR_UNKNOWN);
            comma(compiling);
            break;
        case P_DOES:
            compiling_only();
            comma(P_DOES_RT);
            break;
        case P_LITERAL:
            compiling_only();
            compile_literal(pop());
            break;
        case P_LBRACKET:
            state = 0;
            break;
        case P_BRACKETTICK:
            compiling_only();
            compile_literal(find_required());
            break;
        case P_BRACKETCHAR:
            compiling_only();
            parse_required();
            compile_literal(READ_BYTE(token));
            break;
        case P_POSTPONE:
            compiling_only();
            a = find_required();
            if (found_immediate) {
                comma(a);
            } else {
                compile_literal(a);
                comma(P_COMPILECOMMA);
            }
            break;
        case P_TO:
        case P_IS:
            a = named_cell(w == P_TO ? KIND_VALUE : KIND_DEFER);
#ifndef IN_RAM
            if (a == P_LOCALNAME) {
                compiling_only();
                comma(P_LOCALSTORE);
                comma(local_found);
                break;
            }
#endif
            if (state) {
                compile_literal(a);
                comma(two_cells ? P_TWOSTORE : P_STORE);
            } else {
                need(1 + two_cells);
                RAM_CELL(a) = pop();
                if (two_cells) RAM_CELL(a + 2) = pop();
            }
            break;
        case P_ACTIONOF:
            a = named_cell(KIND_DEFER);
            if (state) {
                compile_literal(a);
                comma(P_FETCH);
            } else {
                push(RAM_CELL(a));
            }
            break;
        case P_DOTQUOTE:
            if (state) {
                compile_quoted(P_DOTQ_RT);
            } else {
                parse('"');
                type(token, token_length);
            }
            break;
        case P_SQUOTE:
        case P_SBACKQUOTE:
            string(w == P_SBACKQUOTE);
            break;
        case P_CQUOTE:
        case P_ABORTQUOTE:
            compiling_only();
            compile_quoted(w == P_CQUOTE ? P_CQ_RT : P_ABORTQ_RT);
            break;
    }
}
