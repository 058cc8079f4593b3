// Where a file the board asks for is found (beside the file that asked, here, in the
// folders of --path and ORBITA_PATH), and the files sent, by device and inode.
#include "busca.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <pc/dos.h>
#include <pc/wiring.h>

static const char* carpetas[MAX_CARPETAS];
static int n_carpetas = 0;

static struct dos_fileid* enviados = NULL;
static size_t n_enviados = 0, cabida = 0;

int busca_en(const char* carpeta) {
    if (n_carpetas == MAX_CARPETAS) return -1;
    carpetas[n_carpetas++] = carpeta;
    return 0;
}

void busca_carpetas_olvida(void) {
    n_carpetas = 0;
}

int busca_carpeta(const char* carpeta) {
    char programa[MAX_RUTA];
    char* copia;

    // The folder is the disk's name (UTF-8) for the PC and code page 437 for the names
    // joined to it, as every name the program gives the DOS layer.
    if (n_carpetas == MAX_CARPETAS || wire_reading_folder(carpeta) != 0 ||
        _dos_program_path(carpeta, programa, sizeof programa) == NULL)
        return -1;
    // Kept for the whole run: the folders are looked in at every request.
    copia = (char*)malloc(strlen(programa) + 1);
    if (copia == NULL) return -1;
    strcpy(copia, programa);
    return busca_en(copia);
}

int busca_variable(const char* texto) {
    const char* p = texto;

    while (*p) {
        const char* fin = strchr(p, ':');
        size_t largo = fin ? (size_t)(fin - p) : strlen(p);
        if (largo > 0) {
            char carpeta[MAX_RUTA];
            if (largo >= sizeof carpeta) return -1;
            memcpy(carpeta, p, largo);
            carpeta[largo] = '\0';
            if (busca_carpeta(carpeta) != 0) return -1;
        }
        p += largo;
        if (*p == ':') p++;
    }
    return 0;
}

// The path without its "." components and doubled slashes: "./lib//a.f" is "lib/a.f".
// ".." is kept: through a link it is not the folder its letters suggest.
static void sin_puntos(char* ruta) {
    char* escrito = ruta;
    const char* p = ruta;

    if (*p == '/') *escrito++ = *p++;
    while (*p) {
        const char* fin = strchr(p, '/');
        size_t largo = fin ? (size_t)(fin - p) : strlen(p);
        if (largo > 0 && !(largo == 1 && p[0] == '.')) {
            if (escrito > ruta && escrito[-1] != '/') *escrito++ = '/';
            memmove(escrito, p, largo);
            escrito += largo;
        }
        p += largo;
        if (*p == '/') p++;
    }
    *escrito = '\0';
}

// carpeta, "/" and nombre in ruta; FALSO when they do not fit.
static logico une(char* ruta, size_t tam, const char* carpeta, size_t largo, const char* nombre) {
    size_t n = strlen(nombre);

    if (largo + 1 + n + 1 > tam) return FALSO;
    memcpy(ruta, carpeta, largo);
    ruta[largo] = '/';
    memcpy(ruta + largo + 1, nombre, n + 1);
    sin_puntos(ruta);
    return VERDADERO;
}

// The folder of the file at `pide`, as a name beneath the working folder when it lies
// there (a --send file named by its absolute path): its length, 0 when it is this one.
static size_t carpeta_de(const char* pide, const char** carpeta) {
    char aqui[MAX_RUTA];
    const char* barra = strrchr(pide, '/');
    size_t largo;

    *carpeta = pide;
    if (barra == NULL) return 0;
    largo = (size_t)(barra - pide);
    if (pide[0] == '/' && _dos_getcwd(aqui, sizeof aqui) != NULL) {
        size_t n = strlen(aqui);
        if (n > 1 && strncmp(pide, aqui, n) == 0 && pide[n] == '/') {
            *carpeta = pide + n + 1;
            largo = largo > n ? largo - n - 1 : 0;
        }
    }
    return largo;
}

// One look: the stream, or NULL with the failure kept when it is the first that is
// not "nothing there".
static FILE* mira(const char* ruta, int* error, char* dicha, size_t tam) {
    FILE* f;

    errno = 0;
    f = _dos_fopen_beneath(ruta, "rb");
    if (f != NULL) return f;
    if (*error == ENOENT && errno != ENOENT && errno != ENOTDIR && errno != 0) {
        *error = errno;
        snprintf(dicha, tam, "%s", ruta);
    }
    return NULL;
}

FILE* busca_abre(const char* nombre, const char* pide, char* ruta, size_t tam) {
    char dicha[MAX_RUTA];  // the path of the failure that tells most
    int error = ENOENT;
    const char* carpeta;
    size_t largo;
    FILE* f;
    int i;

    snprintf(dicha, sizeof dicha, "%s", nombre);
    if (nombre[0] == '/' || nombre[0] == '\0') {
        // An absolute name is one place; an empty one names nothing.
        snprintf(ruta, tam, "%s", nombre);
        if ((f = mira(ruta, &error, dicha, sizeof dicha)) != NULL) return f;
    } else {
        if (pide != NULL && (largo = carpeta_de(pide, &carpeta)) > 0 &&
            une(ruta, tam, carpeta, largo, nombre) && (f = mira(ruta, &error, dicha, sizeof dicha)))
            return f;
        snprintf(ruta, tam, "%s", nombre);
        sin_puntos(ruta);
        if (ruta[0] == '\0') snprintf(ruta, tam, "%s", nombre);
        if ((f = mira(ruta, &error, dicha, sizeof dicha)) != NULL) return f;
        for (i = 0; i < n_carpetas; i++)
            if (une(ruta, tam, carpetas[i], strlen(carpetas[i]), nombre) &&
                (f = mira(ruta, &error, dicha, sizeof dicha)) != NULL)
                return f;
    }
    snprintf(ruta, tam, "%s", dicha);
    errno = error;
    return NULL;
}

void busca_olvida(void) {
    n_enviados = 0;
}

void busca_anota(FILE* f) {
    struct dos_fileid id;

    if (_dos_fileid(f, &id) != 0 || busca_enviado(f)) return;
    if (n_enviados == cabida) {
        size_t nueva = cabida == 0 ? 64 : cabida * 2;
        struct dos_fileid* mas = (struct dos_fileid*)realloc(enviados, nueva * sizeof *enviados);
        // Without room the file is not remembered: a REQUIRE sends it again, which
        // loses nothing.
        if (mas == NULL) return;
        enviados = mas;
        cabida = nueva;
    }
    enviados[n_enviados++] = id;
}

logico busca_enviado(FILE* f) {
    struct dos_fileid id;
    size_t i;

    if (_dos_fileid(f, &id) != 0) return FALSO;
    for (i = 0; i < n_enviados; i++)
        if (enviados[i].device == id.device && enviados[i].inode == id.inode) return VERDADERO;
    return FALSO;
}
