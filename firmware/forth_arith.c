/* Arithmetic, logic and comparisons. Division is floored (the quotient rounded down,
 * the remainder with the divisor's sign): / MOD /MOD and the two scaling words divide
 * as FM/MOD does a double (the scaling words a product of two cells); SM/REM rounds
 * toward zero. A quotient that does not fit its cell is cut to
 * it; a zero divisor is an error. Flags are 0 and -1. */
#include "forth.h"

/* Runs the arithmetic or logic word whose token is in w on the data stack, where T is the top cell
   and N the one below. The floored divisions share divide, which leaves the quotient in the global
   number and returns the remainder, so number has to be read before anything else sets it. C's
   division rounds toward zero; when a nonzero remainder and the divisor differ in sign, the
   quotient goes down by one and the divisor is added to the remainder: -7 by 2 gives -3 and -1,
   then -4 and 1. */
scell divide(sdcell a, scell b) {
    sdcell q, r;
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

/* The remainder under the quotient, as /MOD and the double divisions leave them. */
static void remainder_quotient(scell r) {
    /* The caller must leave one spare cell on top: the remainder overwrites it and the quotient
       goes above. */
    T = (cell)r;
    push(number);
}

void arithmetic_word(void) {
    cell a, b;
    dcell d;
    switch (w) {
        case P_PLUS:
            /* Popped in a step of its own because T follows sp: after the pop, T is the first
               operand. */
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
            /* The dividend is widened to a double, so -32768 by -1 gives 32768, which the cell
               then holds as -32768. */
            a = divide((scell)T, a);
            if (w == P_SLASH)
                T = number;
            else if (w == P_MOD)
                T = a;
            else
                remainder_quotient(a);
            break;
        case P_STARSLASH:
        case P_STARSLASHMOD:
            a = pop();
            b = pop();
            a = divide((sdcell)(scell)T * (scell)b, a);
            if (w == P_STARSLASH)
                T = number;
            else
                remainder_quotient(a);
            break;
        case P_UMSTAR:
            d = (dcell)T * N;
            sp += 2;
            push_double(d);
            break;
        case P_MSTAR:
            d = (sdcell)(scell)T * (scell)N;
            sp += 2;
            push_double(d);
            break;
        case P_UMSLASHMOD:
            a = pop();
            if (!a) fail(ERROR_ZERO);
            d = pop_double();
            push((cell)(d % a));
            push((cell)(d / a));
            break;
        case P_FMSLASHMOD:
            a = pop();
            d = pop_double();
            /* Both operands are off the stack by now, so this makes the cell that the remainder
               overwrites. */
            push(0);
            remainder_quotient(divide((sdcell)d, a));
            break;
        case P_SMSLASHREM:
            a = pop();
            if (!a) fail(ERROR_ZERO);
            d = pop_double();
            /* The remainder keeps the dividend's sign here: -7 by 2 leaves -1 and the quotient -3. */
            push((cell)((sdcell)d % (scell)a));
            push((cell)((sdcell)d / (scell)a));
            break;
        case P_STOD:
            push((T & 0x8000) ? 0xFFFF : 0);
            break;
        case P_NEGATE:
            T = -T;
            break;
        case P_ABS:
            /* -32768 has no positive counterpart in a cell and stays as it is. */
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
            /* C does not define a shift by the full width or more, so counts from 16 up give 0
               here. */
            T = a < 16 ? T << a : 0;
            break;
        case P_RSHIFT:
            a = pop();
            T = a < 16 ? T >> a : 0;
            break;

        case P_EQUAL:
            a = pop();
            T = FLAG(T == a);
            break;
        case P_NOTEQUAL:
            a = pop();
            T = FLAG(T != a);
            break;
        case P_LESS:
            a = pop();
            T = FLAG((scell)T < (scell)a);
            break;
        case P_GREATER:
            a = pop();
            T = FLAG((scell)T > (scell)a);
            break;
        case P_ULESS:
            a = pop();
            T = FLAG(T < a);
            break;
        case P_UGREATER:
            a = pop();
            T = FLAG(T > a);
            break;
        case P_ZEQUAL:
            T = FLAG(!T);
            break;
        case P_ZLESS:
            T = FLAG(T & 0x8000);
            break;
        case P_ZGREATER:
            T = FLAG((scell)T > 0);
            break;
        case P_ZNOTEQUAL:
            T = FLAG(T);
            break;
        case P_WITHIN:
            a = pop(); /* the end */
            b = pop(); /* the start */
            /* Both differences wrap as unsigned cells, so one comparison also serves a range that
               crosses zero: from -2 to 2, 0 gives 2 < 4, true. The end is outside, and equal
               bounds hold nothing. */
            T = FLAG(T - b < a - b);
            break;
        case P_TRUE:
            push(TRUE_FLAG);
            break;
        case P_FALSE:
            push(0);
            break;
    }
}
