/* The controller's special function registers and their bits, from Forth. An SFR is
 * reached only by the direct address in an instruction, so each word writes the one
 * instruction it needs, with the address in it, into a few bytes of the RAM and calls
 * them: the RAM is seen by code reads too, in the ROM's Forth as in the RAM's. Only
 * 80-FF are SFRs (and bits 80-FF their bits, of the SFRs whose address ends in 0 or
 * 8): a direct address below 80 is the internal RAM, which holds this Forth's own
 * registers, so it is refused. */
#include "forth.h"

/* Each word's instructions, the SFR's or the bit's address in the second byte. */
#define STUB_SIZE 7
static const byte __code stubs[][STUB_SIZE] = {
    {0x85, 0, 0x82, 0x22},                   /* SFR@: MOV DPL,sfr; RET */
    {0x75, 0, 0, 0x22},                      /* SFR!: MOV sfr,#char; RET */
    {0xD2, 0, 0x22},                         /* SETB: SETB bit; RET */
    {0xC2, 0, 0x22},                         /* CLRB: CLR bit; RET */
    {0xA2, 0, 0xE4, 0x33, 0xF5, 0x82, 0x22}, /* BIT@: MOV C,bit; CLR A; RLC A; MOV DPL,A */
};

static __xdata byte stub[STUB_SIZE];

/* The stub run: sdcc takes a byte back in DPL. */
static byte run_stub(void) {
    return ((byte(*)(void))(cell)stub)();
}

void ports_word(void) {
    byte i, got;
    if (w >= P_P0) {
        push(0x80 + ((w - P_P0) << 4));
        return;
    }
    if (T < 0x80 || T > 0xFF) fail(ERROR_NOT_SFR);
    for (i = 0; i < STUB_SIZE; i++) stub[i] = stubs[w - P_SFRFETCH][i];
    stub[1] = (byte)T;
    if (w == P_SFRSTORE) stub[2] = (byte)N;
    got = run_stub();
    if (w == P_SFRFETCH)
        T = got;
    else if (w == P_BITFETCH)
        T = FLAG(got);
    else
        sp += w == P_SFRSTORE ? 2 : 1;
}
