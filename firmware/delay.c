/* Waiting by timer 0, which counts the machine cycles (11.0592 MHz / 12: 921,600 a
 * second, 921.6 a millisecond). It runs free in its 16-bit mode and is only read, so
 * the board's interrupts do not lengthen a wait and nothing is lost between two; the
 * monitor keeps timer 1 for the line. */
#include <8051.h>

#include "delay.h"

/* Three milliseconds of 922 cycles in five and two of 921: 4608 cycles, 5 ms. The
 * cycles passed are the sum of the timer's steps between two reads, TH0 read on both
 * sides of TL0 so that a carry between the two is seen. r6:r7 the milliseconds left,
 * r4:r5 the cycles passed, r2:r3 the last read, dptr this millisecond's cycles, b the
 * millisecond of five. */
void delay_ms(unsigned int n) __naked {
    (void)n;
    /* clang-format off */
    __asm
        mov     r6,dpl
        mov     r7,dph
        anl     tmod,#0xF0
        orl     tmod,#0x01      ; timer 0: 16 bits, counting cycles, not gated
        setb    tr0
    09101$:
        mov     a,th0
        mov     r2,tl0
        cjne    a,th0,09101$
        mov     r3,a
        clr     a
        mov     r4,a
        mov     r5,a
        mov     b,a
    09102$:
        mov     a,r6
        orl     a,r7
        jz      09107$
        mov     a,r6
        jnz     09103$
        dec     r7
    09103$:
        dec     r6
        mov     dph,#0x03
        mov     dpl,#0x9A       ; 922
        mov     a,b
        add     a,#0xFD         ; carry from the fourth millisecond of five on
        jnc     09104$
        mov     dpl,#0x99       ; 921
    09104$:
        inc     b
        mov     a,b
        cjne    a,#5,09105$
        mov     b,#0
    09105$:
        mov     a,th0
        mov     r0,tl0
        cjne    a,th0,09105$
        mov     r1,a
        clr     c
        mov     a,r0
        subb    a,r2
        mov     r2,a
        mov     a,r1
        subb    a,r3
        mov     r3,a
        mov     a,r4
        add     a,r2
        mov     r4,a
        mov     a,r5
        addc    a,r3
        mov     r5,a
        mov     a,r0
        mov     r2,a
        mov     a,r1
        mov     r3,a
        clr     c
        mov     a,r4
        subb    a,dpl
        mov     r0,a
        mov     a,r5
        subb    a,dph
        jc      09105$
        mov     r5,a
        mov     a,r0
        mov     r4,a
        sjmp    09102$
    09107$:
        ret
    __endasm;
    /* clang-format on */
}
