/* Waiting by the clock (delay.c): timer 0 is the board's millisecond. */
#ifndef DELAY_H
#define DELAY_H

void delay_ms(unsigned int n);

#endif
