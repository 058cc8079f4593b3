/* The inner interpreter: runs a word to its end, the words that move through threads
 * (the branches, the loops, the texts laid in them, EXECUTE), the return stack's words,
 * and the interpreter of the input source. The line loop takes the line's names one by
 * one (interpret_next) and runs each from an empty thread; EVALUATE is a thread of its
 * own, (INTERPRET) (EVALUATED) EXIT, the source it replaced kept on the return stack,
 * so that nothing calls execute() again while a word runs.
 *
 * A DO loop keeps three cells on the return stack: where LEAVE goes, the limit, and
 * the index on top. */
#include "forth.h"

/* The source of an EVALUATE interpreted, then the one before it again. */
static const cell __code evaluate_string[] = {P_INTERPRET, P_EVALUATED, P_EXIT};

/* The three cells of a DO loop dropped. */
static void drop_loop(void) {
    if ((cell)RETURN_EMPTY - (cell)rp < 3 * sizeof(cell)) fail(ERROR_RETURN_UNDERFLOW);
    rp += 3;
}

static void need_return(byte cells) {
    if ((cell)RETURN_EMPTY - (cell)rp < 2 * cells) fail(ERROR_RETURN_UNDERFLOW);
}

/* The counted text at ip: its length back, ip past it. */
static byte skip_text(void) {
    byte length = READ_BYTE(ip);
    ip += 1 + length;
    return length;
}

/* The names of the source, each compiled, or a number pushed or compiled, up to one
 * to run: its token back, or NOT_FOUND at the source's end. */
cell interpret_next(void) {
    cell xt;
    for (;;) {
        parse_name();
        if (!token_length) return NOT_FOUND;
        xt = find_word(token, token_length);
        if (xt != NOT_FOUND) {
            if (!state || found_immediate) return xt;
            comma(xt);
        } else if (to_number()) {
            /* A double number: its low cell first. */
            if (number_cells == 2) {
                if (state) {
                    comma(P_LIT);
                    comma(number);
                } else {
                    push(number);
                }
                number = number_high;
            }
            if (state) {
                comma(P_LIT);
                comma(number);
            } else {
                push(number);
            }
        } else {
            fail_with(ERROR_UNKNOWN, 1);
        }
    }
}

static void evaluate(void) {
    cell length = pop();
    cell address = pop();
    rpush(ip);
    rpush(source_id);
    rpush(source_address);
    rpush(source_length);
    rpush(to_in);
    source_id = 0xFFFF;
    source_address = address;
    source_length = length;
    to_in = 0;
    ip = (cell)evaluate_string;
}

static void evaluated(void) {
    to_in = rpop();
    source_length = rpop();
    source_address = rpop();
    source_id = rpop();
}

void execute(cell xt) {
    cell a, b;
    w = xt;
    ip = 0;
    for (;;) {
    execute:
        if (w >= RAM_START) {
            switch (RAM_BYTE(w + CODE_KIND)) {
                case KIND_COLON:
                    rpush(ip);
                    ip = w + CODE_PARAMETER;
                    break;
                case KIND_CREATE:
                    push(w + BODY_OFFSET);
                    break;
                case KIND_CONSTANT:
                case KIND_VALUE:
                    push(RAM_CELL(w + CODE_PARAMETER));
                    break;
                case KIND_DOES:
                    push(w + BODY_OFFSET);
                    rpush(ip);
                    ip = RAM_CELL(w + CODE_PARAMETER);
                    break;
                case KIND_DEFER:
                    w = RAM_CELL(w + CODE_PARAMETER);
                    goto execute;
                default:
                    fail(ERROR_UNKNOWN);
            }
        } else if (w >= PRIMITIVE_COUNT) {
            fail(ERROR_UNKNOWN);
        } else if (DEPTH_BYTES() < (takes[w] & TAKES_MASK)) {
            fail(ERROR_UNDERFLOW);
        } else if (w < FIRST_DATA) {
            switch (w) {
                case P_EXIT:
                    ip = rpop();
                    break;
                case P_LIT:
                    push(READ_CELL(ip));
                    ip += 2;
                    break;
                case P_BRANCH:
                    ip = READ_CELL(ip);
                    break;
                case P_ZBRANCH:
                    ip = pop() ? ip + 2 : READ_CELL(ip);
                    break;
                case P_DO_RT:
                case P_QDO_RT:
                    a = pop(); /* the first index */
                    b = pop(); /* the limit */
                    if (w == P_QDO_RT && a == b) {
                        ip = READ_CELL(ip);
                        break;
                    }
                    rpush(READ_CELL(ip)); /* where LEAVE goes */
                    rpush(b);
                    rpush(a);
                    ip += 2;
                    break;
                case P_LOOP_RT:
                case P_PLOOP_RT:
                    /* Ends when the index crosses the line between limit - 1 and limit.
                     * (DO) laid its three cells, which the compiler pairs with it. */
                    b = w == P_LOOP_RT ? 1 : pop();
                    a = rp[0] - rp[1] + 0x8000;
                    if ((a ^ (a + b)) & (b ^ (a + b)) & 0x8000) {
                        drop_loop();
                        ip += 2;
                    } else {
                        rp[0] += b;
                        ip = READ_CELL(ip);
                    }
                    break;
                case P_DOTQ_RT:
                    a = ip + 1;
                    type(a, skip_text());
                    break;
                case P_SQ_RT:
                    push(ip + 1);
                    push(skip_text());
                    break;
                case P_CQ_RT:
                    push(ip);
                    skip_text();
                    break;
                case P_ABORTQ_RT:
                    a = ip + 1;
                    b = skip_text();
                    if (pop()) abort_with(a, b);
                    break;
                case P_INCLUDE_RT:
                case P_REQUIRE_RT:
                    a = ip + 1;
                    request_file(a, skip_text(), w == P_REQUIRE_RT);
                    break;
                case P_DOES_RT:
                    /* The newest word runs what follows; the defining word ends here. */
                    if (!latest) fail(ERROR_UNKNOWN);
                    a = code_field(latest);
                    RAM_BYTE(a + CODE_KIND) = KIND_DOES;
                    RAM_CELL(a + CODE_PARAMETER) = ip;
                    ip = rpop();
                    break;
                case P_INTERPRET:
                    /* The word found runs with ip back on this cell, to come back. */
                    a = interpret_next();
                    if (a == NOT_FOUND) break;
                    ip -= 2;
                    w = a;
                    goto execute;
                case P_EVALUATED:
                    evaluated();
                    break;
                case P_EXECUTE:
                    w = pop();
                    goto execute;
                case P_EVALUATE:
                    evaluate();
                    break;
                case P_TOR:
                    rpush(pop());
                    break;
                case P_RFROM:
                    push(rpop());
                    break;
                case P_RFETCH:
                    need_return(1);
                    push(rp[0]);
                    break;
                case P_TWOTOR:
                    a = pop();
                    rpush(pop());
                    rpush(a);
                    break;
                case P_TWORFROM:
                    need_return(2);
                    push(rp[1]);
                    push(rp[0]);
                    rp += 2;
                    break;
                case P_TWORFETCH:
                    need_return(2);
                    push(rp[1]);
                    push(rp[0]);
                    break;
                case P_I:
                    need_return(1);
                    push(rp[0]);
                    break;
                case P_J:
                    need_return(4);
                    push(rp[3]);
                    break;
                case P_LEAVE:
                    need_return(3);
                    ip = rp[2];
                    drop_loop();
                    break;
                case P_UNLOOP:
                    drop_loop();
                    break;
            }
        } else if (w < FIRST_ARITHMETIC) {
            data_word();
        } else if (w < FIRST_IO) {
            arithmetic_word();
        } else if (w < FIRST_SOURCE) {
            io_word();
        } else if (w < FIRST_COMPILER) {
            source_word();
        } else if (w < FIRST_PORTS) {
            compiler_word();
        } else if (w < FIRST_EXCEPT) {
            ports_word();
        } else if (w < FIRST_COND) {
            except_word();
#ifdef IN_RAM
        } else {
            cond_word();
        }
#else
        } else if (w < FIRST_DOUBLE) {
            cond_word();
        } else if (w < FIRST_STRING) {
            double_word();
        } else if (w < FIRST_TOOLS) {
            string_word();
        } else if (w < FIRST_LOCALS) {
            tools_word();
        } else {
            locals_word();
        }
#endif
        if (!ip) return;
        w = READ_CELL(ip);
        ip += 2;
    }
}
