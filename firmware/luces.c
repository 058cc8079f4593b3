/* luces.bin: an application for the RAM (loaded at 0x8000, started at 0x8100): a light
 * that runs along the eight lines of port 1 and back, drawn on the line as it goes.
 * Byte 0x87 (the PC's reset) sends the board back to the monitor, as in the Forth. */
#include <8051.h>

#include "delay.h"
#include "orbita535.h"
#include "serial.h"

static void text(const char __code *s) {
    while (*s) serial_write(*s++);
}

static void show(unsigned char lights) {
    unsigned char bit;
    P1 = ~lights; /* the LEDs light on a low line */
    serial_write('\r');
    for (bit = 0x80; bit; bit >>= 1) serial_write(lights & bit ? '*' : '.');
    delay_ms(120);
}

void main(void) {
    unsigned char light;
    serial_start();
    text("Luces de ORBITA 535 en el puerto 1\r\n");
    for (;;) {
        for (light = 0x01; light != 0x80; light <<= 1) show(light);
        for (light = 0x80; light != 0x01; light >>= 1) show(light);
    }
}
