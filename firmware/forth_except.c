/* CATCH and THROW. CATCH keeps a frame on the return stack, what THROW restores: the
 * thread to go on with, the frame before, the data stack's depth, the compiler's
 * state (a definition begun since is dropped), the input source and the locals.
 * Every error of the Forth is a THROW of its code (forth.c), so a CATCH takes an
 * unknown word or an underflow as it takes THROW; with no CATCH the error is answered
 * as ever.
 *
 * The word CATCH runs is EXECUTEd from a thread of two cells, (CATCHED) after it,
 * which drops the frame and pushes 0. */
#include "forth.h"

/* The frame's cells above the data stack's depth. */
#define FRAME_ABOVE_DEPTH 7

__xdata cell handler;
__xdata cell *__xdata locals;

static const cell __code catch_thread[] = {P_EXECUTE, P_CATCHED};

static void catch_frame(void) {
    __xdata cell xt = pop();
    rpush(ip);
    rpush(handler);
    rpush((cell)sp);
    rpush(state);
    rpush(defining);
    rpush(source_id);
    rpush(source_address);
    rpush(source_length);
    rpush(to_in);
    rpush((cell)locals);
    handler = (cell)rp;
    push(xt);
    ip = (cell)catch_thread;
}

/* The frame taken off, in the order CATCH laid it, up to the data stack's depth; ip
 * is left under it. */
static cell unframe(void) {
    __xdata cell was_defining;
    locals = (__xdata cell *)rpop();
    to_in = rpop();
    source_length = rpop();
    source_address = rpop();
    source_id = rpop();
    was_defining = rpop();
    state = rpop();
    return was_defining;
}

void caught(cell code) {
    rp = (__xdata cell *)handler;
    /* A definition begun inside the CATCH is dropped, as the line loop drops one. */
    if (unframe() != defining) {
        here = defining;
        defining = pending = compiling = 0;
    }
    sp = (__xdata cell *)rpop();
    handler = rpop();
    /* The thread's ip stays on the return stack for the main loop's EXIT. */
    push(code);
}

void except_word(void) {
    __xdata cell a;
    switch (w) {
        case P_CATCH:
            catch_frame();
            break;
        case P_CATCHED:
            /* The word ran to its end: what it did to the machine stays. */
            if ((cell)rp != handler) fail(ERROR_RETURN_UNDERFLOW);
            rp += FRAME_ABOVE_DEPTH + 1; /* and the depth */
            handler = rpop();
            ip = rpop();
            push(0);
            break;
        case P_THROW:
            a = pop();
            if (a) throw_code(a);
            break;
    }
}
