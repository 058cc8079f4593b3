// TRANSMIT's inside: the receive ring and the time-out counter, shared by the receive
// handler, the tick handler and the receive of transmit.cpp. Nothing else of the
// program reads them (the rest of it asks transmit.h); the tests that look into the
// driver do.
#ifndef TRANSMIT_ANILLO_H
#define TRANSMIT_ANILLO_H

#include "libreria.h"
#include "transmit.h"

#define SER_RX_TAM 512  // the ring; indices advance AND 0x1FF

extern octeto ser_rx_buf[SER_RX_TAM];
extern volatile uint16_t ser_rinx;   // written by the receive handler only
extern volatile uint16_t ser_routx;  // advanced by recibe_rs232c only
extern volatile contador klick_cnt;  // receive time-out, in ticks; -1: run out

#endif
