// The image the board hands over while the terminal runs (ESC 1): its length, its
// bytes and their sum taken off the line; once it has come whole and checked, the
// user names the file and the image is written under that name.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <pc/dos.h>

#include "lotes.h"
#include "orbita.h"
#include "terminal.h"
#include "termina.h"

#define TAM_NOMBRE 128  // the typed file name: 127 characters and the terminator

// What became of an image to be saved.
#define GUARDADA 0
#define NO_ABRE 1     // the file could not be made (error_abre says why)
#define NO_ESCRIBE 2  // it could not be written whole: nothing was saved

static int error_abre = 0;  // the errno of the last NO_ABRE

// Writes the length bytes of buffer into f and closes it; VERDADERO when all went.
static logico escribe_todo(FILE* f, uint16_t longitud) {
    size_t escritos = fwrite(buffer, 1, longitud, f);

    return (logico)(fclose(f) == 0 && escritos == longitud);
}

// An image is written under a temporary name beside the file ("NOMBRE.$$$", or
// ".$$0" to ".$$9" when that is taken) and takes the file's name only once it is
// whole: an image cut off, by a full disk, the program killed or the power gone,
// never stands under the name the user gave, and a file of that name keeps its old
// contents until the new one replaces it. At worst a temporary is left over. What
// is not the program's to replace (a device, a pipe, a link) is written as it
// stands, and so is a file in a folder that takes no new name. No PC operation runs
// between the temporary's creation and its rename or removal, so a signal that ends
// the program does so before or after, never in between.
static int guarda_imagen(const char* nombre, uint16_t longitud) {
    char temporal[TAM_NOMBRE + 8];
    unsigned atributos = 0;
    logico existe;
    FILE* f = NULL;
    int i;

    existe = (logico)(_dos_getfileattr(nombre, &atributos) == 0);
    error_abre = atributos & FA_DIREC ? EISDIR : EACCES;
    if (existe && (atributos & (FA_DIREC | FA_RDONLY))) return NO_ABRE;
    if (!existe || !(atributos & FA_SYSTEM)) {
        for (i = 0; i < 11 && f == NULL; i++) {
            if (i == 0)
                snprintf(temporal, sizeof temporal, "%s.$$$", nombre);
            else
                snprintf(temporal, sizeof temporal, "%s.$$%d", nombre, i - 1);
            f = _dos_fopen(temporal, "wbx");  // never one that is there already
            error_abre = errno;
        }
        if (f != NULL) {
            if (!escribe_todo(f, longitud)) {
                _dos_remove(temporal);
                return NO_ESCRIBE;
            }
            // The file it replaces keeps its permissions.
            if (_dos_rename(temporal, nombre) != 0) {
                error_abre = errno;
                _dos_remove(temporal);
                return NO_ABRE;
            }
            return GUARDADA;
        }
        if (!existe) return NO_ABRE;
    }
    f = _dos_fopen(nombre, "wb");
    if (f == NULL) {
        error_abre = errno;
        return NO_ABRE;
    }
    return escribe_todo(f, longitud) ? GUARDADA : NO_ESCRIBE;
}

// Why an image's file could not be made, in words.
static const char* por_que_no_abre(int error) {
    switch (error) {
        case EISDIR:
            return "es una carpeta";
        case EACCES:
        case EPERM:
            return "no hay permiso para escribirlo ah\xA1";
        case ENOENT:
            return "la carpeta no existe";
        case ENOTDIR:
            return "lo que debe contenerlo no es una carpeta";
        case EROFS:
            return "el disco es de solo lectura";
        case ENOSPC:
            return "no queda sitio en el disco";
        default:
            return strerror(error);
    }
}

// The rest of a line typed longer than its buffer: dropped, so that it does not reach
// the next reader.
static void descarta_linea(void) {
    int c;

    do {
        c = getc(stdin);
    } while (c != '\n' && c != EOF);
}

// Reads the name into cad1; FALSO when the user gave none (Esc or Control-S, which
// cancel the line, or the input ended).
// A name longer than cad1 takes is refused whole and asked for again.
static logico lee_nombre(char* cad1, int tam) {
    int c;

    for (;;) {
        printf("\nIntroduzca el nombre de fichero: \n");
        if (fgets(cad1, tam, stdin) == NULL) {
            clearerr(stdin);  // Esc cancels the line; the next reader starts afresh
            return FALSO;
        }
        if (strchr(cad1, '\n') != NULL) return VERDADERO;
        c = getc(stdin);
        if (c == '\n' || c == EOF) return VERDADERO;  // it fitted exactly
        descarta_linea();
        mensaje("\nError: el nombre tiene m\xA0s de %d caracteres\n", tam - 1);
    }
}

// A file of that name is there already: the user says whether it is replaced; no,
// unless the answer begins with S. A device or a pipe is written to, not replaced.
static logico reemplazar(const char* nombre) {
    char respuesta[8];
    unsigned atributos = 0;
    logico si;

    // One nobody may write is not asked about: it is not replaced.
    if (_dos_getfileattr(nombre, &atributos) != 0 || !(atributos & FA_ARCH) ||
        (atributos & FA_RDONLY))
        return VERDADERO;
    printf("El fichero %s ya existe. \xA8Reemplazarlo? (s/N): ", nombre);
    if (fgets(respuesta, sizeof respuesta, stdin) == NULL) {
        clearerr(stdin);  // Esc: no
        return FALSO;
    }
    si = (logico)(respuesta[0] == 's' || respuesta[0] == 'S');
    if (strchr(respuesta, '\n') == NULL) descarta_linea();
    return si;
}

// From a script nobody is asked: the image takes the first of imagen.bin, imagen-1.bin,
// ... that is not there, and replaces nothing.
static void guarda_sin_preguntar(uint16_t longitud) {
    char nombre[TAM_NOMBRE];
    unsigned atributos;
    int k;

    for (k = 0; k < 1000; k++) {
        if (k == 0)
            snprintf(nombre, sizeof nombre, "imagen.bin");
        else
            snprintf(nombre, sizeof nombre, "imagen-%d.bin", k);
        if (_dos_getfileattr(nombre, &atributos) != 0) break;
    }
    if (k == 1000 || guarda_imagen(nombre, longitud) != GUARDADA) {
        mensaje("\nError: la imagen de %u bytes no se ha guardado\n", (unsigned)longitud);
        sesion_incompleta();
        return;
    }
    printf("\nImagen de %u bytes guardada en %s\n", (unsigned)longitud, nombre);
    registro_imagen(longitud, nombre);
}

void pide_y_guarda(uint16_t longitud) {
    char cad1[TAM_NOMBRE];

    if (por_lotes) {
        guarda_sin_preguntar(longitud);
        return;
    }
    if (!lee_nombre(cad1, sizeof cad1)) cad1[0] = '\0';
    cad1[strcspn(cad1, "\r\n")] = '\0';
    printf("\n");
    if (cad1[0] == '\0' || !reemplazar(cad1)) {
        mensaje("La imagen no se ha guardado\n");
        return;
    }

    switch (guarda_imagen(cad1, longitud)) {
        case NO_ABRE:
            mensaje("No puedo abrir el archivo\n%s: %s\n", cad1, por_que_no_abre(error_abre));
            break;
        case NO_ESCRIBE:
            mensaje("Error: no pudo escribirse el archivo %s; la imagen no se ha guardado\n", cad1);
            break;
        default:
            printf("Imagen de %u bytes guardada en %s\n", (unsigned)longitud, cad1);
            registro_imagen(longitud, cad1);
            break;
    }
}

// An image that did not come whole (motivo: SIN_RESPUESTA or CORTADO): why, and how
// many of the announced bytes came. Nothing is saved and the user is not asked.
static void imagen_incompleta(contador motivo, logico con_longitud, unsigned llegados,
                              unsigned anunciados) {
    char texto[160];
    int n;

    if (motivo == CORTADO)
        n = snprintf(texto, sizeof texto, "\nRecepci\xA2n de la imagen interrumpida con CONTROL S");
    else
        n = snprintf(texto, sizeof texto,
                     "\nError en la transmisi\xA2n: la placa dej\xA2 de enviar");
    if (!con_longitud)
        snprintf(texto + n, sizeof texto - n, " antes de la longitud.\n");
    else if (llegados < anunciados)
        snprintf(texto + n, sizeof texto - n, ".\nLlegaron %u de los %u bytes anunciados.\n",
                 llegados, anunciados);
    else
        snprintf(texto + n, sizeof texto - n,
                 ".\nLlegaron los %u bytes anunciados, pero no la suma.\n", anunciados);
    mensaje("%s", texto);
    sesion_incompleta();
    if (motivo == CORTADO) sale_el_usuario();
}

void recibe_imagen(void) {
    unsigned longitud = 0;
    unsigned llegados;
    contador c;
    octeto suma = 0;

    c = recibe_atento();
    if (c >= 0) {
        longitud = (unsigned)c << 8;
        c = recibe_atento();
    }
    if (c < 0) {
        imagen_incompleta(c, FALSO, 0, 0);
        return;
    }
    longitud |= (unsigned)c;
    // Every announced byte is read, even those that do not fit, so that the line
    // stays in step with the board.
    for (llegados = 0; llegados < longitud; llegados++) {
        if (estado_toca()) estado("recibiendo una imagen: %u de %u bytes", llegados, longitud);
        c = recibe_atento();
        if (c < 0) break;
        if (llegados < TAM_BUFFER) buffer[llegados] = (octeto)c;
        suma += (octeto)c;
    }
    if (c >= 0) c = recibe_atento();  // the sum
    if (c < 0) {
        imagen_incompleta(c, VERDADERO, llegados, longitud);
        return;
    }
    // An image that did not come whole, or does not fit, is not saved: a batch fails.
    if ((octeto)c != suma) {
        mensaje("\nError en la transmisi\xA2n\n");
        sesion_incompleta();
        return;
    }
    if (longitud > TAM_BUFFER) {
        mensaje("\nError: la imagen de %u bytes no cabe en la memoria (m\xA0ximo %u bytes)\n",
                longitud, (unsigned)TAM_BUFFER);
        sesion_incompleta();
        return;
    }

    // The count stops here: the image is whole, and what waits is the user.
    estado("imagen de %u bytes recibida entera: se espera su nombre", longitud);
    pide_y_guarda((uint16_t)longitud);
}
