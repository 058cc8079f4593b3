/* The double-cell words: a double is two cells, its high cell on top, read and
 * written here as sdcc's longs. 2CONSTANT and 2VALUE are DOES> words whose does-part
 * is a thread of the code, 2@: their two cells are their body, as 2VARIABLE's. */
#include "forth.h"

/* The does-part of 2CONSTANT and 2VALUE, by which TO knows a 2VALUE (and takes a
 * 2CONSTANT as one). */
static const cell __code two_fetch_thread[] = {P_TWOFETCH, P_EXIT};

/* d1 * n1 / +n2 through a product of 48 bits, floored: the product's high 32 bits
 * divided first, their remainder then taken into the low 16. */
static sdcell star_slash(sdcell d, scell n, cell divisor) __reentrant {
    byte negative = (d < 0) != (n < 0);
    dcell ud = d < 0 ? -d : d;
    cell un = n < 0 ? -n : n;
    dcell low, high, rest, q;
    if (!divisor) fail(ERROR_ZERO);
    low = (ud & 0xFFFF) * un;
    high = (ud >> 16) * un + (low >> 16);
    rest = ((high % divisor) << 16) | (low & 0xFFFF);
    q = ((high / divisor) << 16) | (rest / divisor);
    if (negative) return rest % divisor ? -(sdcell)q - 1 : -(sdcell)q;
    return q;
}

/* A word of two cells of the code (the thread) and a body of two. */
static void two_cell_word(cell thread) {
    latest = header(KIND_DOES);
    comma(thread);
    comma(T);
    comma(N);
    sp += 2;
}

void double_word(void) __reentrant {
    sdcell a, b;
    dcell c;
    cell n;
    if (w <= P_DMIN) {
        b = (sdcell)pop_double();
        a = (sdcell)pop_double();
        switch (w) {
            case P_DPLUS:
                push_double(a + b);
                break;
            case P_DMINUS:
                push_double(a - b);
                break;
            case P_DEQUAL:
                push(FLAG(a == b));
                break;
            case P_DLESS:
                push(FLAG(a < b));
                break;
            case P_DULESS:
                push(FLAG((dcell)a < (dcell)b));
                break;
            case P_DMAX:
                push_double(a > b ? a : b);
                break;
            case P_DMIN:
                push_double(a < b ? a : b);
                break;
        }
        return;
    }
    switch (w) {
        case P_DZEQUAL:
            push(FLAG(!pop_double()));
            break;
        case P_DZLESS:
            push(FLAG((sdcell)pop_double() < 0));
            break;
        case P_DNEGATE:
            push_double(-(sdcell)pop_double());
            break;
        case P_DABS:
            a = (sdcell)pop_double();
            push_double(a < 0 ? -a : a);
            break;
        case P_DTWOSTAR:
            push_double(pop_double() << 1);
            break;
        case P_DTWOSLASH:
            push_double((sdcell)pop_double() >> 1);
            break;
        case P_DTOS:
            sp++;
            break;
        case P_MPLUS:
            n = pop();
            push_double((sdcell)pop_double() + (scell)n);
            break;
        case P_MSTARSLASH:
            n = pop();
            b = (scell)pop();
            push_double(star_slash((sdcell)pop_double(), (scell)b, n));
            break;
        case P_DDOT:
            print_double(pop_double(), 1, 0);
            emit(' ');
            break;
        case P_DDOTR:
            n = pop();
            print_double(pop_double(), 1, (scell)n);
            break;
        case P_TWOROT:
            b = (sdcell)pop_double(); /* x5 x6 */
            a = (sdcell)pop_double(); /* x3 x4 */
            c = pop_double();         /* x1 x2 */
            push_double(a);
            push_double(b);
            push_double(c);
            break;
        case P_TWOCONSTANT:
        case P_TWOVALUE:
            two_cell_word((cell)two_fetch_thread);
            break;
        case P_TWOVARIABLE:
            latest = header(KIND_CREATE);
            comma(0);
            comma(0);
            comma(0);
            break;
        case P_TWOLITERAL:
            if (!state) fail(ERROR_COMPILE_ONLY);
            n = pop();
            comma(P_LIT);
            comma(pop());
            comma(P_LIT);
            comma(n);
            break;
    }
}
