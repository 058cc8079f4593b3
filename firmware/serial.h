/* The Forth's serial line (serial.c). serial_start enables the receive interrupt;
 * from then on byte 0x87 sends the board back to the monitor. */
#ifndef SERIAL_H
#define SERIAL_H

void serial_start(void);
unsigned char serial_ready(void); /* a received byte is waiting */
unsigned char serial_read(void);  /* waits for one */
void serial_write(unsigned char c);

#endif
