// TRANSMIT: the RS-232 driver for COM1/COM2. The receive handler `transfer` puts
// every byte the UART receives into a 512-byte ring; the main flow takes them out,
// waiting at most 10 to 11 clock ticks (0.55 to 0.60 s) for one, counted down by
// the tick handler `timer`. Bytes are sent by polling the line status.
//
// A full ring does not lose what it holds: when 511 bytes are unread, `transfer`
// leaves the byte in the UART and notes that it kept one (`ser_retenido`);
// `recibe_rs232c`, once it has made room, takes that byte into the ring with
// interrupts disabled, by the same steps as `transfer`. That is the one change to
// the receive path; nothing else in the driver changes with it.
#include <stdio.h>
#include <stdlib.h>

#include <pc/conio.h>
#include <pc/dos.h>

#include "termina.h"
#include "transmit.h"
#include "transmit_anillo.h"

#define PIC_ORDEN 0x20    // interrupt controller: command port
#define PIC_MASCARA 0x21  // interrupt controller: mask register (bit n: line n masked)
#define PIC_EOI 0x20      // non-specific end of interrupt
#define SIO_LINEAS 0x18   // lines 3 (COM2) and 4 (COM1)
#define VEC_TICK 0x1C     // the BIOS calls it at every clock tick

// UART registers, offsets from com
#define UART_DATOS 0    // RBR / THR; divisor latch low while LCR bit 7 is set
#define UART_IER 1      // interrupt enable; divisor latch high while LCR bit 7 is set
#define UART_LCR 3      // line control
#define UART_MCR 4      // modem control
#define UART_LSR 5      // line status
#define UART_MSR 6      // modem status
#define LSR_THRE 0x20   // transmit holding register empty
#define LSR_ERROR 0x1E  // overrun, parity, framing, break

octeto ser_rx_buf[SER_RX_TAM];
volatile uint16_t ser_rinx = 0;
volatile uint16_t ser_routx = 0;
contador com = 0x3F8;
volatile contador klick_cnt = -1;

static contador com_vec = 0x0C;
static vector_t o_com_vec = NULL;    // the serial vector before the first open
static vector_t o_timer_vec = NULL;  // vector 0x1C before the first open
static uint16_t no_sio_mask = 0;     // the mask read at the last open, lines 3 and 4 set
static logico abierto = FALSO;
static volatile logico ser_retenido = FALSO;  // the ring was full: a byte waits in the UART

// The steps of the receive handler for one byte: into the ring, the time-out
// reloaded; after a line error the UART's receive buffer is read out and dropped.
static void toma_byte(void) {
    int i;

    ser_rx_buf[ser_rinx] = inportb(com + UART_DATOS);
    ser_rinx = (ser_rinx + 1) & 0x1FF;
    klick_cnt = CLICKS_ESPERA;
    if (inportb(com + UART_LSR) & LSR_ERROR) {
        for (i = 0; i < 4; i++) (void)inportb(com + UART_DATOS);
    }
}

static void transfer(void) {
    // The ring keeps no count: equal indices mean empty, so it holds at most 511.
    if (((ser_rinx + 1) & 0x1FF) == ser_routx) {
        ser_retenido = VERDADERO;
    } else {
        // A new receive interrupt means the UART's buffer was read since any
        // byte was kept there: nothing is kept any more.
        ser_retenido = FALSO;
        toma_byte();
    }
    outportb(PIC_ORDEN, PIC_EOI);
}

// Earlier users of vector 0x1C get no ticks while the link is open; the BIOS
// sends the end of interrupt.
static void timer(void) {
    if (klick_cnt >= 0) klick_cnt = klick_cnt - 1;
}

void InitCom(contador com_nr, entero baudrate) {
    uint16_t divisor;
    int i;

    if (com_nr < 1 || com_nr > 2) {
        puts("\a*** Error: N\xA3mero del puerto serie incorrecto");
        termina_programa(ESTADO_FALLO);
    }
    if (baudrate < 1 || baudrate > 115200L) {
        printf("\a*** Error: \xADNo es posible seleccionar %ld baudios!\n", (long)baudrate);
        termina_programa(ESTADO_FALLO);
    }
    com = (com_nr == 1) ? 0x3F8 : 0x2F8;
    com_vec = (com_nr == 1) ? 0x0C : 0x0B;
    divisor = (uint16_t)(115200L / baudrate);  // 12 at 9600

    no_sio_mask = (uint16_t)(0xFF00 | inportb(PIC_MASCARA) | SIO_LINEAS);
    outportb(PIC_MASCARA, (octeto)no_sio_mask);
    outportb(com + UART_MCR, 0x00);
    outportb(com + UART_MSR, 0x00);
    if (!abierto) o_com_vec = getvect(com_vec);
    setvect(com_vec, transfer);
    if (!abierto) o_timer_vec = getvect(VEC_TICK);
    setvect(VEC_TICK, timer);
    outportb(com + UART_LCR, 0x80);  // divisor latch access
    outportb(com + UART_DATOS, (octeto)(divisor & 0xFF));
    outportb(com + UART_IER, (octeto)(divisor >> 8));
    outportb(com + UART_LCR, 0x03);  // 8 data bits, no parity, 1 stop bit
    outportb(com + UART_IER, 0x01);  // received data interrupt only
    outportb(com + UART_MCR, 0x0B);  // DTR, RTS, OUT2 (the interrupt to the controller)
    enable();
    for (i = 0; i < 20; i++) (void)inportb(com + UART_DATOS);
    ser_retenido = FALSO;  // the reads above emptied the UART
    outportb(PIC_MASCARA, (octeto)(no_sio_mask & 0xE7));
    abierto = VERDADERO;
}

void configura_rs232c(void) {
    InitCom(com == 0x3F8 ? 1 : 2, 9600L);
}

void termina_rs232c(void) {
    if (!abierto) return;
    setvect(com_vec, o_com_vec);
    setvect(VEC_TICK, o_timer_vec);
    // Bits 3 and 4 set: both serial lines stay masked at the controller.
    outportb(PIC_MASCARA, (octeto)no_sio_mask);
    abierto = FALSO;
}

// No time-out: the transmitter is waited for as long as it takes. A line that takes
// nothing (a board or a bridge that stopped reading) keeps it busy, each look at it
// then waiting for the next interrupt; the user's way out typed meanwhile gives the
// byte up, and stays in the keyboard buffer for the caller, who ends what it was
// doing. VERDADERO when the byte went to the transmitter.
static logico espera_y_envia(octeto obyte, logico es_tecla) {
    while (!(inportb(com + UART_LSR) & LSR_THRE)) {
        if (kbfind(CONTROL_S)) return FALSO;
        // The way out typed and read already, on its way to the board: the terminal
        // ends with it whether the board hears it or not.
        if (es_tecla && obyte == CONTROL_S) return FALSO;
    }
    outportb(com + UART_DATOS, obyte);
    return VERDADERO;
}

// What the user typed, or text: Control-S itself never waits for a line that takes
// nothing.
void envia_rs232c(uint16_t obyte) {
    (void)espera_y_envia((octeto)obyte, VERDADERO);
}

// A byte of a monitor command or of an image: 13h is data like any other.
void envia_dato_rs232c(uint16_t obyte) {
    (void)espera_y_envia((octeto)obyte, FALSO);
}

contador seriell_rx_status(void) {
    uint16_t delta;

    disable();
    delta = ser_rinx - ser_routx;
    enable();
    return delta != 0 ? 1 : 0;
}

contador recibe_mirando_rs232c(contador (*mira)(void)) {
    contador ibyte;
    contador parada;

    if (mira != NULL && (parada = mira()) != 0) return parada;
    if (!seriell_rx_status()) {
        klick_cnt = CLICKS_ESPERA;
        for (;;) {
            // the counter first, then the ring: a byte that came before the
            // counter was found run out is still taken
            if (klick_cnt < 0) return -1;
            if (seriell_rx_status()) break;
            halt();
            if (mira != NULL && (parada = mira()) != 0) return parada;
        }
    }
    ibyte = ser_rx_buf[ser_routx];
    ser_routx = (ser_routx + 1) & 0x1FF;
    if (ser_retenido) {
        disable();
        if (ser_retenido) {
            ser_retenido = FALSO;
            toma_byte();
        }
        enable();
    }
    return ibyte;
}

contador recibe_rs232c(void) {
    return recibe_mirando_rs232c(NULL);
}

void vacia_rs232c(void) {
    while (seriell_rx_status()) (void)recibe_rs232c();
}

void descarta_rs232c(void) {
    int i;

    disable();
    ser_rinx = ser_routx;
    enable();
    for (i = 0; i < 4; i++) (void)inportb(com + UART_DATOS);
}
