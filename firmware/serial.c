/* The Forth's serial line: what comes in is taken by the interrupt into a ring, so
 * nothing is lost while the Forth works on a line; what goes out is written when the
 * UART has sent the byte before. The line itself (9600 8N1, timer 1) is the monitor's
 * and is left as the monitor set it up.
 *
 * Byte 0x87 is the monitor's warm start wherever it comes: the interrupt hands the
 * board back to the monitor, which answers it. */
#include <8051.h>

#include "orbita535.h"
#include "serial.h"

#define RING_SIZE 64 /* a power of two; a full ring drops what comes */

static __xdata unsigned char ring[RING_SIZE];
static volatile unsigned char ring_in;  /* written by the interrupt only */
static volatile unsigned char ring_out; /* written by the reader only */
static volatile __bit sent;             /* the UART can take the next byte */

static __data __at(SERIAL_VECTOR)
unsigned int vector;

/* From the interrupt: the stack is dropped and RETI "returns" into the monitor, so
 * that the serial interrupt is over when the monitor runs. */
static void to_monitor(void) __naked {
    /* clang-format off */
    __asm
        mov     ie,#0
        mov     a,#(MONITOR_WARM_START & 0xFF)
        push    acc
        mov     a,#(MONITOR_WARM_START >> 8)
        push    acc
        reti
    __endasm;
    /* clang-format on */
}

void serial_interrupt(void) __interrupt {
    if (RI) {
        unsigned char c = SBUF;
        RI = 0;
        if (c == WARM_START_BYTE) {
            while (!sent && !TI)
                ; /* the byte on its way goes out first */
            TI = 0;
            to_monitor();
        }
        if (((ring_in + 1) & (RING_SIZE - 1)) != ring_out) {
            ring[ring_in] = c;
            ring_in = (ring_in + 1) & (RING_SIZE - 1);
        }
    }
    if (TI) {
        TI = 0;
        sent = 1;
    }
}

void serial_start(void) {
    ring_in = ring_out = 0;
    sent = 1;
    vector = (unsigned int)serial_interrupt;
    ES = 1;
    EA = 1;
}

unsigned char serial_ready(void) {
    return ring_in != ring_out;
}

unsigned char serial_read(void) {
    unsigned char c;
    while (ring_in == ring_out)
        ;
    c = ring[ring_out];
    ring_out = (ring_out + 1) & (RING_SIZE - 1);
    return c;
}

void serial_write(unsigned char c) {
    while (!sent)
        ;
    sent = 0;
    SBUF = c;
}
