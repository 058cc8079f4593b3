// USRBORRZ: the prompt area, screen rows 22 and 23, blanked in one colour.
#include "libreria.h"

// The paper stays Color afterwards.
void Usr_BorraZona(contador Color) {
    Pan_Papel(Color);
    Pan_BorraFila(22);
    Pan_BorraFila(23);
}
