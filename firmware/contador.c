/* contador.bin: an application for the RAM (loaded at 0x8000, started at 0x8100) that
 * counts on the line, about a number a second. A key typed shows how many keys came;
 * byte 0x87 (the PC's reset) sends the board back to the monitor, as in the Forth. */
#include "delay.h"
#include "orbita535.h"
#include "serial.h"

static void text(const char __code *s) {
    while (*s) serial_write(*s++);
}

static void number(unsigned int n) {
    char digits[5];
    unsigned char count = 0;
    do {
        digits[count++] = '0' + n % 10;
        n /= 10;
    } while (n);
    while (count) serial_write(digits[--count]);
}

void main(void) {
    unsigned int n = 0, keys = 0;
    serial_start();
    text("Contador de ORBITA 535 (una tecla: cuantas van)\r\n");
    for (;;) {
        while (serial_ready()) {
            serial_read();
            keys++;
            text("teclas: ");
            number(keys);
            text("\r\n");
        }
        number(n++);
        text("\r\n");
        delay_ms(1000);
    }
}
