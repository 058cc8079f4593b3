// PANDEFIN: the display is chosen once, at start-up; the screen-state variables.
#include <pc/bios.h>
#include <pc/conio.h>
#include <pc/dos.h>

#include "libreria.h"

contador Pan_Mod_ = 0;
contador Pan_Fil_ = 0;
contador Pan_Col_ = 0;
contador Pan_Tin_ = 0;
contador Pan_Pap_ = 0;
octeto Pan_Resal_ = 0;
uint32_t Pan_TabCar_ = 0;

static contador Pan_ModAnt_ = 0;  // the mode found by Pan_Define; Pan_Cierra goes back to it

#define VIDEO 0x10

// The screen is blanked by the mode set.
static void Pan_PonModo(contador Modo) {
    union REGS Reg;
    Reg.h.ah = 0x00;
    Reg.h.al = (octeto)Modo;
    int86(VIDEO, &Reg, &Reg);
}

static contador Pan_DiModo(void) {
    union REGS Reg;
    Reg.h.ah = 0x0F;
    int86(VIDEO, &Reg, &Reg);
    return Reg.h.al;
}

// Only a VGA knows function 1Bh and answers it with 1Bh in AL; the state table it
// fills in is not looked at.
static logico Pan_DisponibleVGA(void) {
    octeto Info[64];
    union REGS Reg;
    struct SREGS Seg;
    uint32_t Dir = (uint32_t)(uintptr_t)Info;
    Reg.h.ah = 0x1B;
    Reg.h.al = 0x00;
    Reg.x.bx = 0x0000;
    Seg.es = FP_SEG(Dir);
    Reg.x.di = FP_OFF(Dir);
    int86x(VIDEO, &Reg, &Reg, &Seg);
    return Reg.h.al == 0x1B;
}

// The adapter's own 8 x 16 font: 256 entries of 16 bytes, bit 7 the leftmost pixel.
static void Pan_CargaTabla(void) {
    union REGS Reg;
    struct SREGS Seg;
    Reg.x.ax = 0x1130;
    Reg.h.bh = 0x06;
    int86x(VIDEO, &Reg, &Reg, &Seg);
    Pan_TabCar_ = MK_FP(Seg.es, Reg.x.bp);
}

// Tipo 0: text; 1: graphics if the adapter is a VGA, else text; any other value:
// graphics without asking.
void Pan_Define(contador Tipo) {
    if (Tipo == 1 && !Pan_DisponibleVGA()) Tipo = 0;
    Pan_ModAnt_ = Pan_DiModo();
    if (Tipo == 0) {
        Pan_PonModo(3);
    } else {
        Pan_Fil_ = 3;
        Pan_Col_ = 0;
        Pan_Tin_ = 7;
        Pan_Pap_ = 0;
        Pan_Resal_ = 0;
        Pan_PonModo(0x12);
        Pan_CargaTabla();
    }
    Pan_CursorVisible(1);
    Pan_Mod_ = Tipo;
}

void Pan_Cierra(void) {
    Pan_PonModo(Pan_ModAnt_);
    _setcursortype(_NORMALCURSOR);
}
