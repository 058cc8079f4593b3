// TRANSMIT: the interrupt-driven RS-232 driver for COM1/COM2 (a 512-byte receive
// ring filled by the receive handler, a receive time-out counted in clock ticks,
// polled transmission) and, on top of it, the framed block exchange.
#ifndef TRANSMIT_H
#define TRANSMIT_H

#include "libreria.h"

#define SER_RX_TAM 512    // the ring; indices advance AND 0x1FF
#define CLICKS_ESPERA 10  // the receive time-out: 10 ticks, the wait ends after 0.55 to 0.60 s

// Shared with the framed block exchange.
extern octeto ser_rx_buf[SER_RX_TAM];
extern volatile uint16_t ser_rinx;   // written by the receive handler only
extern volatile uint16_t ser_routx;  // advanced by recibe_rs232c only
extern contador com;                 // 0x3F8 COM1, 0x2F8 COM2
extern volatile contador klick_cnt;  // receive time-out, in ticks; -1: run out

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

// Framed blocks: type byte, data bytes, sum byte (8-bit sum of the data bytes).
void senden(contador typ, const octeto* source, uint16_t len);
contador lesen(contador typ, octeto* dest, uint16_t len);
// The same with a look, as recibe_mirando_rs232c's, at every byte: a stop reads as
// the byte missing.
contador lesen_mirando(contador typ, octeto* dest, uint16_t len, contador (*mira)(void));

#endif
