/* Waiting by the clock of the instructions, 11.0592 MHz: 12 periods a cycle. */
#include "delay.h"

/* 230 turns of 4 cycles and the count: 931 cycles, 1.01 ms, each. */
void delay_ms(unsigned int n) __naked {
    (void)n;
    /* clang-format off */
    __asm
        mov     r6,dpl
        mov     r7,dph
    09101$:
        mov     a,r6
        orl     a,r7
        jz      09104$
        mov     a,r6
        jnz     09102$
        dec     r7
    09102$:
        dec     r6
        mov     r5,#230
    09103$:
        nop
        nop
        djnz    r5,09103$
        sjmp    09101$
    09104$:
        ret
    __endasm;
    /* clang-format on */
}
