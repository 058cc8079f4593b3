// The library: screen, boxes, prompt lines, title, menus, characters, strings,
// keyboard, sound, string lists and directory listing. One header for its types,
// globals and operations; one source per function family.
//
// Texts are code page 437, as the screen takes them: a letter is written as its byte,
// "Ac\x82ptala".
//
// Screen positions: rows 0-24 and columns 0-79, from 0. Every drawing step tests
// Pan_Mod_ (the steps of PANPASO): on the text display row r, column k is
// gotoxy(k + 1, r + 1); on the graphics display it is cell row r + 3, column k.
#ifndef LIBRERIA_H
#define LIBRERIA_H

#include <stdint.h>

typedef uint8_t octeto;
typedef uint8_t logico;
typedef uint8_t caracter;
typedef caracter* cadena;
typedef int16_t contador;
typedef int32_t entero;
typedef uint32_t entpos;
typedef uint16_t tecla;
typedef float real;

#define VERDADERO 1
#define FALSO 0

// Control bytes, of the keyboard, of text and of the line to the board.
#define CONTROL(c) ((c) - '@')  // the byte of Control and the capital c: 1 to 26
#define BS 8                    // Backspace
#define TAB 9
#define LF 10
#define CR 13                   // Enter's byte; a source file's lines go to the board ended by it
#define CONTROL_S CONTROL('S')  // the user's way out: ends the terminal, and any wait for the board
#define CONTROL_Z CONTROL('Z')  // ends a DOS text file, whatever follows it
#define ESC 0x1B                // the Esc key; from the board, the start of a request
#define DEL 127                 // Backspace, as many terminals send it

// Key codes (Tec_Pulsada): ordinary keys 0x01-0xFF, their byte; extended keys 0x100 +
// scan code.
#define TEC_ENTER CR
#define TEC_ESC ESC
#define TEC_INICIO 0x147
#define TEC_ARRIBA 0x148
#define TEC_REPAG 0x149
#define TEC_IZQUIERDA 0x14B
#define TEC_DERECHA 0x14D
#define TEC_FIN 0x14F
#define TEC_ABAJO 0x150
#define TEC_AVPAG 0x151
#define TEC_SUPRIMIR 0x153
#define TEC_CTRL_IZQUIERDA 0x173
#define TEC_CTRL_DERECHA 0x174

// Screen state (PANDEFIN).
extern contador Pan_Mod_;     // 0 text display, otherwise graphics (mode 12h)
extern contador Pan_Fil_;     // graphics: cell row 0-29 of the next character
extern contador Pan_Col_;     // graphics: cell column 0-79 of the next character
extern contador Pan_Tin_;     // graphics: ink 0-15
extern contador Pan_Pap_;     // graphics: paper 0-15
extern octeto Pan_Resal_;     // graphics: underline while nonzero
extern uint32_t Pan_TabCar_;  // graphics: far address of the 8 x 16 character table

void Pan_Define(contador Tipo);
void Pan_Cierra(void);
void Pan_CursorVisible(octeto Tipo);
void Pan_Resalta(octeto Tipo);
void Pan_Bloque(contador Color, contador F1, contador C1, contador F2, contador C2);
void Pan_BorraTex(contador Color, contador F1, contador C1, contador F2, contador C2);
void Pan_CarGraf(caracter Car);
void Pan_TexGraf(const caracter* Tex);

// The drawing steps (PANPASO), each on the display in use; rows and columns are screen
// positions. Every drawing routine draws through them.
void Pan_Papel(contador Color);
void Pan_Tinta(contador Color);
void Pan_Mueve(contador Fil, contador Col);
void Pan_Escribe(const caracter* Texto);
void Pan_EscribeCar(caracter Car);
void Pan_BorraFila(contador Fil);  // the whole row, in the paper in force
void Pan_BorraPantalla(void);      // in the paper in force; on the text display, the window
// Rows F1-F2, columns C1-C2 in Color; on the text display the paper stays Color and the
// text position ends at the top-left corner (Pan_BorraTex).
void Pan_Borra(contador Color, contador F1, contador C1, contador F2, contador C2);
logico Pan_Desplaza(contador Fil, contador Col);  // writing that cell scrolls the screen

// Boxes (CDRDIBUJ, CDRLINVA, CDRLINEA).
extern contador Cdr_Color_;
void Cdr_Dibuja(contador Fuera, contador Dentro, contador NumF, contador Alto, contador NumC,
                contador Ancho, contador Fil, contador Col);
cadena Cdr_LineaVariada(cadena Cadena, contador Fuera, contador Dentro, contador PosRel,
                        contador Hueco, contador Ancho);
void Cdr_Linea(contador Tipo, contador F1, contador C1, contador F2, contador C2);

// Prompt lines (USRBORRZ, USRINDIC).
void Usr_BorraZona(contador Color);
void Usr_Indica(const caracter* Linea1, const caracter* Linea2);

// Title (PRGPRES).
void Prg_Presenta(const caracter* Nombre, const caracter* Version, const caracter* Autor,
                  const caracter* Fecha);

// Menus (MENTOTAL, MENEXAM, MENESCR, MENVERT, MENHORIZ). An option list is an array
// of option texts ended by a null pointer; '>' marks the next character as the
// option's shortcut letter.
contador Men_TotalOpcion(cadena* Lista);
caracter Men_Examina(const caracter* Opcion, cadena Aux);
void Men_EscribeNormal(contador Fil, contador Col, const caracter* Texto, contador Pos);
void Men_EscribeResaltado(contador Fil, contador Col, const caracter* Texto, contador Pos);
void Men_EscribeCarResaltado(contador Fil, contador Col, caracter Car);
contador Men_Vertical(contador Fil1, contador Col1, contador Fil2, contador Col2,
                      cadena* ListaOpcion, contador Resaltado);
contador Men_Horizontal(contador Fila, contador Col1, contador Col2, cadena* ListaOpcion,
                        contador Resaltado);

// Characters and strings (CARMAYUS, CARMINUS, CADCARPE, CADCREA, CADUNE).
extern const caracter Car_Mayus_[256];
extern const caracter Car_Minus_[256];
caracter Car_Mayus(caracter c);
caracter Car_Minus(caracter c);
contador Cad_CarPertenece(const caracter* Cadena, int8_t Caracter);
cadena Cad_Crea(contador n);
cadena Cad_Une(const caracter* Cadena, ...);  // further strings, ended by a null pointer

// Keyboard and sound (TECPULSA, TECPERTE, TECVALID, SONEJEC).
extern tecla Tec_Ultima_;
extern logico Son_Encendido;
tecla Tec_Pulsada(void);
tecla Tec_Pertenece(tecla Tecla, const tecla* Rango);
tecla Tec_Validada(const tecla* Rango);
logico Son_Ejecuta(uint16_t Frecuencia, double Duracion);

// String lists and directory listing (LISCREA, LISAGFIN, LISLIBE, FCHLISNO, FCHINIC).
typedef struct Lis_ST {
    cadena Contenido;
    struct Lis_ST* Siguiente;
} Lis_st;
typedef Lis_st* lista;
extern octeto InstaladoManejadorDeInterrupcion;
lista Lis_Crea(void);
lista Lis_AgregaFin(lista L, cadena C);
void Lis_Libera(lista L);
lista Fch_ListaNombre(const char* Mascara);
void Fch_Inicia(void);
int Fch_ManejadorInterrupciones(int errval, int ax, int bp, int si);

#endif
