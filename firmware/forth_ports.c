/* The controller's special function registers and their bits, from Forth. An SFR is
 * reached only by the direct address in an instruction, so each word writes the one
 * instruction it needs, with the address in it, into a few bytes of the RAM and calls
 * them: the RAM is seen by code reads too, in the ROM's Forth as in the RAM's. Only
 * 80-FF are SFRs (and bits 80-FF their bits, of the SFRs whose address ends in 0 or
 * 8): a direct address below 80 is the internal RAM, which holds this Forth's own
 * registers, so it is refused. */
#include "forth.h"

/* The 8051's instructions written into the stub: */
#define MOV_DIRECT_DIRECT 0x85 /* 85 source destination */
#define MOV_DIRECT_DATA 0x75   /* 75 destination value */
#define SETB_BIT 0xD2
#define CLR_BIT 0xC2
#define MOV_C_BIT 0xA2
#define CLR_A 0xE4
#define RLC_A 0x33
#define MOV_DIRECT_A 0xF5
#define RET 0x22
#define DPL_ADDRESS 0x82 /* where sdcc returns a byte */

static __xdata byte stub[7];

/* The stub as laid, with RET after its last instruction, run. */
static byte run_stub(void) {
    return ((byte(*)(void))(cell)stub)();
}

void ports_word(void) {
    cell a = T; /* the SFR or the bit; P0-P3 take nothing */
    if (w < P_P0 && (a < 0x80 || a > 0xFF)) fail(ERROR_NOT_SFR);
    switch (w) {
        case P_SFRFETCH:
            stub[0] = MOV_DIRECT_DIRECT;
            stub[1] = (byte)a;
            stub[2] = DPL_ADDRESS;
            stub[3] = RET;
            T = run_stub();
            break;
        case P_SFRSTORE:
            stub[0] = MOV_DIRECT_DATA;
            stub[1] = (byte)a;
            stub[2] = (byte)N;
            stub[3] = RET;
            run_stub();
            sp += 2;
            break;
        case P_SETB:
        case P_CLRB:
            stub[0] = w == P_SETB ? SETB_BIT : CLR_BIT;
            stub[1] = (byte)a;
            stub[2] = RET;
            run_stub();
            sp++;
            break;
        case P_BITFETCH:
            stub[0] = CLR_A;
            stub[1] = MOV_C_BIT;
            stub[2] = (byte)a;
            stub[3] = RLC_A;
            stub[4] = MOV_DIRECT_A;
            stub[5] = DPL_ADDRESS;
            stub[6] = RET;
            T = FLAG(run_stub());
            break;
        case P_P0:
        case P_P1:
        case P_P2:
        case P_P3:
            push(0x80 + ((w - P_P0) << 4));
            break;
    }
}
