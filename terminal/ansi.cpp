// The board's screen sequences: ESC [, the parameters, the final byte. A Forth's
// AT-XY and PAGE send them (ESC [ row ; column H, ESC [ 2 J); the terminal moves the
// cursor and clears the screen as they ask, on the PC's screen only: the batch's
// output and the log take nothing of them. Any other sequence is read to its end and
// dropped, so that none of it shows as text.
#include <pc/conio.h>

#include "orbita.h"
#include "lotes.h"
#include "terminal.h"

// Parameters and intermediates before the final byte: a longer sequence is noise.
#define LARGO_CSI 16
#define PARAMETROS 2

// The final byte (0x40 to 0x7E), or SIN_RESPUESTA, CORTADO, or a byte that ends no
// sequence; the numbers given, at most PARAMETROS, in n[], how many in *dados.
static contador lee_csi(unsigned n[PARAMETROS], contador* dados) {
    contador c = SIN_RESPUESTA;
    contador i;

    *dados = 0;
    n[0] = n[1] = 0;
    for (i = 0; i < LARGO_CSI; i++) {
        c = recibe_atento();
        if (c < 0 || (c >= 0x40 && c <= 0x7E)) break;
        if (c >= '0' && c <= '9') {
            if (*dados == 0) *dados = 1;
            if (*dados <= PARAMETROS && n[*dados - 1] < 1000)
                n[*dados - 1] = n[*dados - 1] * 10 + (unsigned)(c - '0');
        } else if (c == ';') {
            *dados = (contador)(*dados == 0 ? 2 : *dados + 1);
        } else if (c < 0x20 || c > 0x3F) {
            break;  // not a sequence's byte: the sequence is over, and dropped
        }
    }
    return c;
}

void atiende_csi(void) {
    unsigned n[PARAMETROS];
    contador dados;
    contador final = lee_csi(n, &dados);

    if (final == CORTADO) {
        sale_el_usuario();
        return;
    }
    if (por_lotes) return;
    switch (final) {
        case 'H':
        case 'f':
            // From 1; 0 or none is 1, and the screen's edge holds the rest.
            gotoxy(n[1] == 0 ? 1 : (int)(n[1] > 80 ? 80 : n[1]),
                   n[0] == 0 ? 1 : (int)(n[0] > 25 ? 25 : n[0]));
            break;
        case 'J':
            if (n[0] == 2) clrscr();
            break;
        case 'K':
            if (n[0] == 0) clreol();
            break;
        default:
            break;
    }
}
