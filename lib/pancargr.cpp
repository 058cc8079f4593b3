// PANCARGR: one character drawn pixel-wise on the graphics display.
#include <pc/dos.h>

#include "libreria.h"

#define SEQ_INDICE 0x3C4
#define SEQ_DATO 0x3C5
#define GC_INDICE 0x3CE
#define GC_DATO 0x3CF
#define SEQ_MASCARA_MAPA 0x02
#define GC_ROTACION 0x03
#define GC_MASCARA_BIT 0x08
#define SEGMENTO_VGA 0xA000

// Each pixel line is painted twice in write mode 0, as the mode set leaves the
// adapter: the pattern's pixels in the ink, then the other pixels in the paper.
// Each pass first writes 00h in all four planes, then FFh in the planes of the
// colour; the bit mask keeps the other pixels' latched values. The read before
// loads the latches with the line as it is.
void Pan_CarGraf(caracter Car) {
    uint16_t Pos = (uint16_t)(Car * 16);
    contador Octeto = (contador)(Pan_Fil_ * 16 * 80 + Pan_Col_);  // 16 lines of 80 bytes a row
    contador i;
    octeto Base;
    uint32_t Direccion;
    contador Inutil = 0;

    for (i = 0; i < 16; i++) {
        if (Pan_Resal_ && i == 14)
            Base = 0xFF;  // the underline, in place of the glyph's own line
        else
            Base = peekb(FP_SEG(Pan_TabCar_), (uint16_t)(FP_OFF(Pan_TabCar_) + Pos + i));
        Direccion = MK_FP(SEGMENTO_VGA, Octeto);

        outportb(GC_INDICE, GC_MASCARA_BIT);
        outportb(GC_DATO, Base);
        outportb(SEQ_INDICE, SEQ_MASCARA_MAPA);
        outportb(SEQ_DATO, 0x0F);
        Inutil = peekb(FP_SEG(Direccion), FP_OFF(Direccion));
        pokeb(FP_SEG(Direccion), FP_OFF(Direccion), 0x00);
        outportb(SEQ_INDICE, SEQ_MASCARA_MAPA);
        outportb(SEQ_DATO, (octeto)Pan_Tin_);
        pokeb(FP_SEG(Direccion), FP_OFF(Direccion), 0xFF);

        outportb(GC_INDICE, GC_MASCARA_BIT);
        outportb(GC_DATO, (octeto)~Base);
        outportb(SEQ_INDICE, SEQ_MASCARA_MAPA);
        outportb(SEQ_DATO, 0x0F);
        Inutil = peekb(FP_SEG(Direccion), FP_OFF(Direccion));
        pokeb(FP_SEG(Direccion), FP_OFF(Direccion), 0x00);
        outportb(SEQ_INDICE, SEQ_MASCARA_MAPA);
        outportb(SEQ_DATO, (octeto)Pan_Pap_);
        pokeb(FP_SEG(Direccion), FP_OFF(Direccion), 0xFF);

        Octeto = (contador)(Octeto + 80);
    }
    (void)Inutil;

    outportb(SEQ_INDICE, SEQ_MASCARA_MAPA);
    outportb(SEQ_DATO, 0x0F);
    outportb(GC_INDICE, GC_ROTACION);
    outportb(GC_DATO, 0x00);
    outportb(GC_INDICE, GC_MASCARA_BIT);
    outportb(GC_DATO, 0xFF);

    Pan_Col_++;  // nothing wraps: column 80 is column 0 one pixel line lower
}
