// The PC's failures and notices in the program's words (UTF-8: they go to standard
// error and to the user's terminal, not to the PC's screen).
#include "fallos_pc.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

// Turns a pc_report into one message built in the shared buffer texto. An open failure goes
// through no_se_abre, which joins the cause given by razon to advice on what to do; the other
// kinds are formatted directly. The origin of each port's device, noted beforehand by
// fallos_com_de_ordenes, picks the advice when a device is not found. An empty text means there is
// nothing to say, and fallos_dice then prints nothing. Every new text overwrites the last, so a
// caller that needs one for longer must copy it.
static logico com_de_ordenes[2];
static char texto[1024];

// Port numbers other than 1 and 2 are ignored, which keeps the index inside the array: COM2 uses
// entry 1. An entry never set stays zero, and the advice is then to set ORBITA_COMn.
void fallos_com_de_ordenes(contador com_nr, logico de_ordenes) {
    if (com_nr >= 1 && com_nr <= 2) com_de_ordenes[com_nr - 1] = de_ordenes;
}

// Why a serial device failed, in the user's words.
static const char* razon(int error) {
    // Error 0 is not an errno failure but a device that closed, so it needs its own words;
    // strerror would describe it as success.
    switch (error) {
        case 0:
            return "el dispositivo se ha cerrado";
        case EIO:
            return "error de entrada/salida";
        case ENOENT:
            return "el dispositivo no existe";
        case ENXIO:
        case ENODEV:
            return "el dispositivo no está presente";
        case ENOTTY:
            return "no es un puerto serie";
        case EACCES:
        case EPERM:
            return "permiso denegado";
        // EWOULDBLOCK gets a label of its own only where its value differs from EBUSY, since two
        // equal case labels do not compile.
        case EBUSY:
#if EWOULDBLOCK != EBUSY
        case EWOULDBLOCK:
#endif
            return "otro programa lo está usando";
        default:
            return strerror(error);
    }
}

// A device that cannot be opened: why, and what the user can do about it.
static void no_se_abre(const struct pc_report* r) {
    int n = snprintf(texto, sizeof texto, "orbita: no se puede abrir %s (%s): %s", r->port,
                     r->device, razon(r->error));
    // snprintf returns the length the whole text needed, so a value of 1024 or more means it was
    // cut. Stopping here keeps the cut text and prevents the subtraction below from wrapping
    // round. With n = 100, the advice starts at texto + 100 and has 924 bytes left.
    if (n < 0 || (size_t)n >= sizeof texto) return;
    char* resto = texto + n;
    size_t cabe = sizeof texto - (size_t)n;
    // Any port name other than COM2 takes the first entry.
    logico de_ordenes = strcmp(r->port, "COM2") == 0 ? com_de_ordenes[1] : com_de_ordenes[0];
    switch (r->error) {
        case EACCES:
        case EPERM:
            snprintf(resto, cabe,
                     ".\nEl dispositivo pertenece al grupo %s. Para usarlo, añada su usuario a ese "
                     "grupo:\n    sudo usermod -aG %s $USER\n"
                     "y vuelva a iniciar la sesión.",
                     r->group, r->group);
            break;
        case EBUSY:
#if EWOULDBLOCK != EBUSY
        case EWOULDBLOCK:
#endif
            snprintf(resto, cabe, ". Cierre ese programa y vuelva a intentarlo.");
            break;
        case ENOENT:
        case ENXIO:
        case ENODEV:
            if (de_ordenes)
                snprintf(resto, cabe,
                         ". Compruebe el nombre dado en la línea de órdenes; orbita --list da los "
                         "puertos serie de esta máquina.");
            else
                snprintf(resto, cabe,
                         ". Indique el dispositivo con ORBITA_%s, p. ej. ORBITA_%s=/dev/ttyUSB0.",
                         r->port, r->port);
            break;
        // Causes without advice, such as ENOTTY or EIO, just get the full stop that ends the
        // sentence.
        default:
            snprintf(resto, cabe, ".");
            break;
    }
}

const char* fallos_texto(const struct pc_report* r) {
    texto[0] = '\0';
    switch (r->kind) {
        case PC_LINE_OPEN:
            no_se_abre(r);
            break;
        case PC_LINE_LOST:
            snprintf(
                texto, sizeof texto,
                "orbita: se ha perdido %s (%s): %s (¿se ha desconectado el cable o el adaptador?).",
                r->port, r->device, razon(r->error));
            break;
        case PC_LINE_STOPPED:
            snprintf(texto, sizeof texto,
                     "orbita: %s (%s) no acepta datos desde hace %d s: la línea se ha detenido "
                     "(¿ha dejado de leer la placa, o el puente que lleva a ella?).",
                     r->port, r->device, r->seconds);
            break;
        case PC_FONT:
            // A nonzero glyph is the character the font lacks, padded to four hex digits (0xE9
            // gives U+00E9); zero means the font file itself could not be read.
            if (r->glyph != 0)
                snprintf(texto, sizeof texto,
                         "orbita: el tipo de letra de 8 x 16 (%s) no tiene glifo para U+%04lX. "
                         "Instale el paquete de Debian %s: apt-get install %s.",
                         r->file, r->glyph, r->package, r->package);
            else
                snprintf(texto, sizeof texto,
                         "orbita: el tipo de letra de 8 x 16 (%s) no se puede leer. Instale el "
                         "paquete de Debian %s: apt-get install %s.",
                         r->file, r->package, r->package);
            break;
        default:  // PC_SIGNAL: the user asked, and knows
            break;
    }
    return texto;
}

const char* fallos_aviso(const struct pc_report* r) {
    // Cleared first, so a kind that has no notice returns "" and not the previous message.
    texto[0] = '\0';
    if (r->kind == PC_LINE_WAITED_FOR)
        snprintf(texto, sizeof texto, "%s perdido, esperando a que vuelva (CONTROL S termina): %s",
                 r->port, r->device);
    else if (r->kind == PC_LINE_LET_GO)
        snprintf(texto, sizeof texto,
                 "%s detenido, no acepta datos: lo enviado se pierde (CONTROL S termina): %s",
                 r->port, r->device);
    else if (r->kind == PC_TERMINAL_SMALL)
        snprintf(texto, sizeof texto,
                 "El terminal es demasiado pequeño: orbita necesita 80 x 24 y ahora mide %d x %d. "
                 "Agrándelo, por favor.",
                 r->columns, r->rows);
    return texto;
}

void fallos_dice(const struct pc_report* r) {
    const char* dicho = fallos_texto(r);
    if (*dicho) fprintf(stderr, "%s\n", dicho);
}
