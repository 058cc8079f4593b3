// TRANSMIT: the interrupt-driven RS-232 driver for COM1/COM2 (a 512-byte receive
// ring filled by the receive handler, a receive time-out counted in clock ticks,
// polled transmission) and, on top of it, the framed block exchange and the board
// RAM test. The ring itself is the driver's own (transmit_anillo.h).
#ifndef TRANSMIT_H
#define TRANSMIT_H

#include "libreria.h"

extern contador com;  // 0x3F8 COM1, 0x2F8 COM2

#define CLICKS_ESPERA 10  // the receive time-out: 10 ticks, the wait ends after 0.55 to 0.60 s

void InitCom(contador com_nr, entero baudrate);
void configura_rs232c(void);
void termina_rs232c(void);
void envia_rs232c(uint16_t obyte);
// The same for the bytes of a monitor command or an image: a 13h among them is never
// taken for Control-S on its way (envia_rs232c gives that one up at once to a line
// that takes nothing).
void envia_dato_rs232c(uint16_t obyte);
contador recibe_rs232c(void);
// The same wait with something looked at before it and at every wake of it (a key
// wakes the processor as a byte or a tick does): mira gives 0 to go on, or a value
// below -1 that the receive gives back at once. recibe_rs232c is it with NULL.
contador recibe_mirando_rs232c(contador (*mira)(void));
contador seriell_rx_status(void);
void vacia_rs232c(void);
// The ring emptied without reading it (with interrupts disabled, so that the receive
// handler stores nothing between the two indices), then the UART's receive buffer
// read four times and dropped.
void descarta_rs232c(void);

// Framed blocks: type byte, data bytes, sum byte (8-bit sum of the data bytes). Both
// go through the monitor's protocol (monitor.cpp): Control-S typed meanwhile ends the
// program.
void senden(contador typ, const octeto* source, uint16_t len);
contador lesen(contador typ, octeto* dest, uint16_t len);
// The board's warm start with both answers tested, and the test of its RAM from
// 0x8000 to 0xFFFF in 16 banks of 2048 bytes, a line on standard output a bank: 0 on
// success, -1 at the first failure (said with a bell).
contador reset(void);
contador hw_test(void);

#endif
