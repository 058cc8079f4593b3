// The line editor of the terminal (--edit): see editor.h. The line lives here; the
// screen's cells it covers are kept and put back when it goes, so that nothing the
// board showed under it is lost. It is drawn with scrput, which neither moves the
// cursor nor scrolls: where it needs rows below the screen's bottom, the screen is
// scrolled first, as the board's own line ends would.
#include "editor.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <pc/conio.h>

#include "historia.h"
#include "orbita.h"
#include "palabras.h"
#include "terminal.h"
#include "transmit.h"

#define COLUMNAS 80
#define FILAS 25

// Receive time-outs in a row before a typed line is given up: as a source file's.
#define ESPERAS_ECO 5

#define MAX_LISTA 60  // the words a second Tab shows at most

logico editando = FALSO;

static char linea[MAX_EDITA + 1];
static size_t largo = 0, pos = 0;

// The history: indice runs from the oldest (0) to historia_cuenta(), the line being
// typed, which nueva keeps while an older one is shown.
static contador indice = 0;
static char nueva[MAX_EDITA + 1];

static logico mostrada = FALSO;
static int x0 = 1, y0 = 1;                 // where the line begins, the cursor the board left
static int filas = 0;                      // the screen's rows it covers
static octeto bajo[COLUMNAS * 2 * FILAS];  // the cells of those rows without it

static logico tab_antes = FALSO;  // the key before was a Tab that completed nothing

static void campana(void) {
    printf("\a");
}

static void coloca_cursor(void) {
    size_t celda = (size_t)(x0 - 1) + pos;

    gotoxy((int)(celda % COLUMNAS) + 1, y0 + (int)(celda / COLUMNAS));
}

static void dibuja(void) {
    octeto celdas[COLUMNAS * 2 * FILAS];
    size_t i;

    x0 = wherex();
    y0 = wherey();
    mostrada = VERDADERO;
    filas = 0;
    if (largo == 0) return;
    // The rows from the line's start to the cell past its end, where the cursor may be.
    filas = (int)(((size_t)(x0 - 1) + largo) / COLUMNAS) + 1;
    while (y0 + filas - 1 > FILAS) {
        gotoxy(x0, FILAS);
        printf("\n");
        y0--;
    }
    scrget(1, y0, COLUMNAS, y0 + filas - 1, bajo);
    memcpy(celdas, bajo, (size_t)filas * COLUMNAS * 2);
    for (i = 0; i < largo; i++) celdas[((size_t)(x0 - 1) + i) * 2] = (octeto)linea[i];
    scrput(1, y0, COLUMNAS, y0 + filas - 1, celdas);
    coloca_cursor();
}

void editor_oculta(void) {
    if (!mostrada) return;
    if (filas > 0) scrput(1, y0, COLUMNAS, y0 + filas - 1, bajo);
    gotoxy(x0, y0);
    mostrada = FALSO;
}

void editor_muestra(void) {
    if (!mostrada) dibuja();
}

static void redibuja(void) {
    editor_oculta();
    dibuja();
}

static void pon_linea(const char* texto) {
    largo = strlen(texto);
    if (largo > MAX_EDITA) largo = MAX_EDITA;
    memcpy(linea, texto, largo);
    linea[largo] = '\0';
    pos = largo;
}

void editor_empieza(void) {
    historia_carga();
    largo = pos = 0;
    linea[0] = '\0';
    indice = historia_cuenta();
    mostrada = FALSO;
    tab_antes = FALSO;
}

void editor_oye(octeto c) {
    palabras_oye(c);
}

void editor_aprende(const char* texto, size_t n) {
    palabras_aprende(texto, n);
}

static void inserta(const char* texto, size_t n) {
    if (largo + n > MAX_EDITA) {
        campana();
        return;
    }
    memmove(linea + pos + n, linea + pos, largo - pos + 1);
    memcpy(linea + pos, texto, n);
    largo += n;
    pos += n;
}

static void borra(size_t desde, size_t hasta) {
    memmove(linea + desde, linea + hasta, largo - hasta + 1);
    largo -= hasta - desde;
    pos = desde;
}

static logico blanco(char c) {
    return (logico)(c == ' ');
}

static size_t palabra_atras(size_t p) {
    while (p > 0 && blanco(linea[p - 1])) p--;
    while (p > 0 && !blanco(linea[p - 1])) p--;
    return p;
}

static size_t palabra_adelante(size_t p) {
    while (p < largo && blanco(linea[p])) p++;
    while (p < largo && !blanco(linea[p])) p++;
    return p;
}

static void historia_va(contador a) {
    if (a < 0 || a > historia_cuenta() || a == indice) {
        campana();
        return;
    }
    if (indice == historia_cuenta()) strcpy(nueva, linea);
    indice = a;
    pon_linea(a == historia_cuenta() ? nueva : historia_linea(a));
}

// The words a Tab may complete to, on lines of their own below the line, which is
// then drawn again under them.
static void lista_candidatas(int n) {
    int k, columna = 0;

    editor_oculta();
    if (wherex() != 1) printf("\n");
    for (k = 0; k < n && k < MAX_LISTA; k++) {
        const char* nombre = palabras_candidata(k);
        int ancho = (int)strlen(nombre) + 2;
        if (columna > 0 && columna + ancho > COLUMNAS) {
            printf("\n");
            columna = 0;
        }
        printf("%s  ", nombre);
        columna += ancho;
    }
    if (n > MAX_LISTA) printf("(y %d m\xA0s)", n - MAX_LISTA);
    printf("\n");
}

static void completa(void) {
    char comun[MAX_NOMBRE + 1];
    size_t inicio = pos, n, i;
    int cuantas;
    logico minusculas = FALSO, mayusculas = FALSO;

    while (inicio > 0 && !blanco(linea[inicio - 1])) inicio--;
    if (inicio == pos || pos - inicio > MAX_NOMBRE) {
        campana();
        return;
    }
    cuantas = palabras_busca(linea + inicio, pos - inicio, comun);
    if (cuantas == 0) {
        campana();
        return;
    }
    // The case the user typed in: a word begun in small letters goes on in them.
    for (i = inicio; i < pos; i++) {
        if (linea[i] >= 'a' && linea[i] <= 'z') minusculas = VERDADERO;
        if (linea[i] >= 'A' && linea[i] <= 'Z') mayusculas = VERDADERO;
    }
    n = strlen(comun);
    for (i = 0; i < n; i++)
        if (minusculas && !mayusculas && comun[i] >= 'A' && comun[i] <= 'Z')
            comun[i] = (char)(comun[i] - 'A' + 'a');
    if (n > pos - inicio) {
        inserta(comun + (pos - inicio), n - (pos - inicio));
    } else if (cuantas > 1) {
        if (tab_antes)
            lista_candidatas(cuantas);
        else
            campana();
        tab_antes = VERDADERO;
        return;
    }
    if (cuantas == 1 && (pos == largo || !blanco(linea[pos]))) inserta(" ", 1);
}

// The line sent as a source line is: each byte after its echo (or with --window,
// after the echo of the ventana_eco-th before), then its CR. Whatever the board says
// meanwhile is shown and its requests served. Esc stops it, Control-S ends the
// terminal; a board that stops echoing is given up as a source file is.
static void envia_tecleada(const char* texto, size_t n) {
    size_t i = 0;
    contador debidos = 0, esperas = 0, dato;

    while (fin_terminal) {
        if (i < n && debidos < ventana_eco) {
            envia_rs232c((octeto)texto[i++]);
            debidos++;
            continue;
        }
        if (debidos == 0) break;
        dato = recibe_atento_esc();
        debidos--;
        if (dato >= 0) {
            esperas = 0;
            atiende_octeto((octeto)dato);
        } else if (dato == SIN_RESPUESTA) {
            if (++esperas < ESPERAS_ECO) continue;
            mensaje(
                "\nLa placa no contesta: no se env\xA1"
                "a el resto de la l\xA1nea\n");
            return;
        } else if (dato == CORTADO) {
            sale_el_usuario();
            return;
        } else {
            mensaje("\nEnv\xA1o de la l\xA1nea detenido con ESC\n");
            return;
        }
    }
    if (!fin_terminal) return;
    envia_rs232c(CR);
}

static logico es_words(const char* texto) {
    while (*texto == ' ') texto++;
    if (strncasecmp(texto, "WORDS", 5) != 0) return FALSO;
    texto += 5;
    while (*texto == ' ') texto++;
    return (logico)(*texto == '\0');
}

static void envia(void) {
    char texto[MAX_EDITA + 1];

    strcpy(texto, linea);
    editor_oculta();
    largo = pos = 0;
    linea[0] = '\0';
    historia_anade(texto);
    indice = historia_cuenta();
    palabras_deja_de_oir();
    palabras_aprende(texto, strlen(texto));
    envia_tecleada(texto, strlen(texto));
    if (fin_terminal && es_words(texto)) palabras_oye_words();
}

// An extended key: VERDADERO when the editor took it.
static logico tecla_extendida(tecla t) {
    switch (t) {
        case TEC_IZQUIERDA:
            if (pos > 0) pos--;
            return VERDADERO;
        case TEC_DERECHA:
            if (pos < largo) pos++;
            return VERDADERO;
        case TEC_CTRL_IZQUIERDA:
            pos = palabra_atras(pos);
            return VERDADERO;
        case TEC_CTRL_DERECHA:
            pos = palabra_adelante(pos);
            return VERDADERO;
        case TEC_INICIO:
            pos = 0;
            return VERDADERO;
        case TEC_FIN:
            pos = largo;
            return VERDADERO;
        case TEC_SUPRIMIR:
            if (pos < largo) borra(pos, pos + 1);
            return VERDADERO;
        case TEC_ARRIBA:
            historia_va((contador)(indice - 1));
            return VERDADERO;
        case TEC_ABAJO:
            historia_va((contador)(indice + 1));
            return VERDADERO;
        default:
            return FALSO;
    }
}

// An ordinary key: VERDADERO when the editor took it.
static logico tecla_normal(octeto c) {
    switch (c) {
        case TEC_ENTER:
            envia();
            return VERDADERO;
        case TAB:
            completa();
            return VERDADERO;
        case BS:
        case DEL:
            if (pos > 0) borra(pos - 1, pos);
            return VERDADERO;
        case CONTROL('A'):
            pos = 0;
            return VERDADERO;
        case CONTROL('E'):
            pos = largo;
            return VERDADERO;
        case CONTROL('B'):
            return tecla_extendida(TEC_IZQUIERDA);
        case CONTROL('F'):
            return tecla_extendida(TEC_DERECHA);
        case CONTROL('P'):
            return tecla_extendida(TEC_ARRIBA);
        case CONTROL('N'):
            return tecla_extendida(TEC_ABAJO);
        case CONTROL('D'):
            if (largo == 0) return FALSO;
            return tecla_extendida(TEC_SUPRIMIR);
        case CONTROL('K'):
            borra(pos, largo);
            return VERDADERO;
        case CONTROL('U'):
            borra(0, pos);
            return VERDADERO;
        case CONTROL('W'):
            borra(palabra_atras(pos), pos);
            return VERDADERO;
        default:
            if (c < ' ') return FALSO;
            inserta((const char*)&c, 1);
            return VERDADERO;
    }
}

octeto editor_tecla(void) {
    octeto c = (octeto)getch();
    octeto codigo = 0;
    logico tomada, era_tab = (logico)(c == TAB);

    if (c == CONTROL_S) {
        editor_oculta();
        envia_rs232c(c);
        return c;
    }
    if (c == 0) {
        codigo = (octeto)getch();
        tomada = tecla_extendida((tecla)(0x100 + codigo));
    } else {
        tomada = tecla_normal(c);
    }
    if (!era_tab) tab_antes = FALSO;
    if (!tomada) {
        // Not the editor's: to the board as it stands.
        envia_rs232c(c);
        if (c == 0) envia_rs232c(codigo);
        return c == 0 ? codigo : c;
    }
    if (mostrada) redibuja();
    return c == 0 ? codigo : c;
}
