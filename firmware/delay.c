/* Waiting by timer 0, which counts the machine cycles (11.0592 MHz / 12: 921,600 a
 * second, 921.6 a millisecond). It runs free in its 16-bit mode and is only read, so
 * the board's interrupts do not lengthen a wait and nothing is lost between two; the
 * monitor keeps timer 1 for the line. */
#include <8051.h>

#include "delay.h"

/* TH0 read on both sides of TL0: a carry between the two reads is seen. */
static unsigned int timer0(void) {
    unsigned char high, low;
    do {
        high = TH0;
        low = TL0;
    } while (high != TH0);
    return (unsigned int)high << 8 | low;
}

/* Three milliseconds of 922 cycles in five and two of 921: 4608 cycles, 5 ms. */
static __xdata unsigned int last, passed, due;
static __xdata unsigned char fifth;

void delay_ms(unsigned int n) {
    unsigned int now;
    passed = 0;
    fifth = 0;
    TMOD = (TMOD & 0xF0) | 0x01; /* timer 0: 16 bits, counting cycles, not gated */
    TR0 = 1;
    last = timer0();
    while (n--) {
        due = fifth < 3 ? 922 : 921;
        if (++fifth == 5) fifth = 0;
        while (passed < due) {
            now = timer0();
            passed += now - last;
            last = now;
        }
        passed -= due;
    }
}
