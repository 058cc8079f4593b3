// SONEJEC: a tone on the speaker, while the sound is switched on.
#include <pc/dos.h>

#include "libreria.h"

logico Son_Encendido = FALSO;

// Frecuencia in Hz, Duracion in seconds. The caller is held for the whole tone; with
// the sound off nothing is touched and the call returns at once.
logico Son_Ejecuta(uint16_t Frecuencia, double Duracion) {
    real Segundos = (real)Duracion;
    if (Son_Encendido) {
        real Milisegundos = 1000.0f * Segundos;
        // truncated toward zero, passed as its low 16 bits; a value no integer holds
        // waits nothing
        entero Espera = 0;
        if (Milisegundos > -2147483648.0f && Milisegundos < 2147483648.0f)
            Espera = (entero)Milisegundos;
        sound(Frecuencia);
        delay((uint16_t)Espera);
        nosound();
    }
    return Son_Encendido;
}
