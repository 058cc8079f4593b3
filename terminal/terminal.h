// Between the terminal loop (terminal.cpp) and the services the board asks for while
// it runs: the source files sent (fuentes.cpp) and the image taken (imagen.cpp).
#ifndef TERMINAL_H
#define TERMINAL_H

// Every source file of the chain closed; the terminal goes on.
void cierra_fuentes(void);
// Control-S typed while a service ran: every source file closed, the terminal ends.
void sale_el_usuario(void);
// ESC [ from the board: a screen sequence (ansi.cpp), read to its end.
void atiende_csi(void);

#endif
