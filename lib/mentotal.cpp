// MENTOTAL: the number of options of an option list.
#include "libreria.h"

// Entries before the first null pointer.
contador Men_TotalOpcion(cadena* Lista) {
    contador Total = 0;
    while (Lista[Total] != 0) Total = Total + 1;
    return Total;
}
