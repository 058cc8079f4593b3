// The PC's BIOS services, as the program sees them.
//
// Principles of operation: int86 / int86x call a BIOS interrupt with the registers
// given and return the registers as the service left them; interrupts waiting are
// delivered first. The video BIOS (interrupt 10h) serves:
//   AH=00h set mode (AL = 3: 80 x 25 colour text; 12h: 640 x 480 x 16 graphics);
//          the screen is blanked
//   AH=01h cursor shape: CH start line (bit 5 set: no cursor), CL end line
//   AH=06h scroll up / blank a rectangle: AL lines (0 = blank all), BH attribute
//          (graphics: the pixel colour), CH,CL top-left row,column, DH,DL bottom-right
//   AH=0Fh get mode: AL = mode, AH = columns
//   AH=1Bh functionality/state query (AL=0, BX=0): AL = 1Bh on return (this adapter is a
//          VGA); the 64-byte state table is not written
//   AX=1130h font information, BH = 06h: ES:BP = far address of the 8 x 16 font table
//          (256 entries of 16 bytes, bit 7 the leftmost pixel), read with peekb
// biostime(0, 0) gives the time-of-day tick count (18.2 a second), counted from a
// monotonic clock, so it never jumps back.
// comdevice(n) is the PC's wiring, not a BIOS service: the name of the host's device
// behind COM n (1 or 2), as the program wired it (wiring.h; default /dev/ttyS0,
// /dev/ttyS1); NULL for another n. The text lives as long as the machine is on.
#ifndef PC_BIOS_H
#define PC_BIOS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag, flags;
    uint16_t bp;  // not in the PC compiler's REGS: the font query returns ES:BP here
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    struct WORDREGS x;
    struct BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

int int86(int intno, union REGS* inregs, union REGS* outregs);
int int86x(int intno, union REGS* inregs, union REGS* outregs, struct SREGS* segregs);
long biostime(int cmd, long newtime);
const char* comdevice(int com_nr);

#ifdef __cplusplus
}
#endif

#endif
