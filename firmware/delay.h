/* Waiting without a timer (delay.c): the board's interrupts only lengthen it. */
#ifndef DELAY_H
#define DELAY_H

void delay_ms(unsigned int n);

#endif
