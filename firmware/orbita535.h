/* The ORBITA 535 as its firmware sees it: an 8051-family controller at 11.0592 MHz,
 * ROM at 0x0000-0x7FFF, RAM at 0x8000-0xFFFF seen by both code and data reads.
 *
 *   0x0000-0x00FF  the monitor (monitor.asm)
 *   0x0100-        the ROM's Forth
 *   0x8000-0x80FF  free: the first page of a program loaded into RAM, whose code
 *                  starts at 0x8100
 *   0x8100-        the RAM's Forth and then its dictionary, or the ROM Forth's
 *                  dictionary
 *   0xFC00-0xFFFF  the Forth's buffers and stacks
 */
#ifndef ORBITA535_H
#define ORBITA535_H

/* Internal RAM 0x08-0x09: the serial interrupt's handler (low byte, high byte); the
 * monitor's vector at 0x0023 jumps there. The C programs keep their own variables
 * from 0x10 on. */
#define SERIAL_VECTOR 0x08

/* The monitor's warm start: entered with interrupts off, it answers 0x87 and waits
 * for commands. */
#define MONITOR_WARM_START 0x0033

/* Byte 0x87 on the line is the warm start, whatever runs. */
#define WARM_START_BYTE 0x87

#define RAM_START 0x8000
#define BUFFERS_START 0xFC00

#endif
