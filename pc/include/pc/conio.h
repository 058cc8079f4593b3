// The PC's text console, as the program sees it.
//
// Principles of operation: an 80 x 25 screen of code page 437 cells (character
// and attribute), a cursor, a current window and a current attribute. Every call
// works on that model; a renderer shows the model on the user's terminal and a
// keyboard turns the user's typing into PC key codes. All calls are made from the
// program's thread (the PC's one processor) and deliver the interrupts that are
// waiting before they act; the calls that wait (getch) keep delivering them.
//
// Standard output and standard input are the console's too: what printf/puts
// write lands at the cursor in the current colours ('\n' as CR LF, then the
// BIOS teletype rules: BEL rings, BS left without erasing, CR column 1, LF one
// row down, TAB to the next multiple of 8, the bottom row scrolls up; every other
// byte is drawn as its glyph), and fgets(stdin) reads one echoed line (Backspace
// edits, Enter ends it and echoes CR LF, at most 255 characters are taken and the
// bell rings for more). Esc cancels the line, and so does Control-S (this PC's
// way out everywhere): it echoes CR LF as Enter does and fgets gives NULL with
// ferror(stdin) set and errno ECANCELED; clearerr(stdin) before reading on.
//
//   gotoxy(x, y)         column, row from 1, relative to the window; outside it: ignored
//   wherex(), wherey()   the position, relative to the window
//   textcolor(c)         foreground 0-15 of later output
//   textbackground(c)    background 0-7 of later output and of blanking
//   textattr(a)          both at once: background * 16 + foreground
//   highvideo/lowvideo   set/clear the bright bit (8) of the foreground
//   cputs(s), putch(c)   write at the position, which advances (no control codes taken)
//   clreol()             blank to the window's right edge; position stays
//   clrscr()             blank the window; position to its top-left corner
//   window(l, t, r, b)   inclusive bounds from 1; invalid bounds are ignored
//   _setcursortype(t)    _NOCURSOR, _SOLIDCURSOR, _NORMALCURSOR
//   kbhit()              nonzero while a key waits; consumes nothing
//   getch()              waits for a key, no echo; an extended key gives 0, then its scan code
//   kbtake(key)          nonzero when the ordinary key `key` (1-255) was waiting: the first
//                        such key is taken out of the keyboard buffer, the keys before and
//                        after it keep their order for the next reader; 0 and nothing
//                        taken otherwise. The scan code of an extended key is not a key.
//                        Not a call of the PC's library: where the PC's program would
//                        have hooked the keyboard's interrupt to watch for the key
//   kbfind(key)          nonzero when such a key waits; nothing is taken (the same hook)
//   scrget(l, t, r, b, cells)  the cells of that rectangle (absolute, from 1, inclusive),
//   scrput(l, t, r, b, cells)  row by row, two bytes a cell (character, attribute), copied
//                        out of or into the screen; the cursor stays. 1, or 0 for a
//                        rectangle that is not on the screen. The PC's library has them
//                        as gettext and puttext, names the C library here takes
#ifndef PC_CONIO_H
#define PC_CONIO_H

#ifdef __cplusplus
extern "C" {
#endif

#define _NOCURSOR 0
#define _SOLIDCURSOR 1
#define _NORMALCURSOR 2

void gotoxy(int x, int y);
int wherex(void);
int wherey(void);
void textcolor(int color);
void textbackground(int color);
void textattr(int attribute);
void highvideo(void);
void lowvideo(void);
int cputs(const char* text);
int putch(int character);
void clreol(void);
void clrscr(void);
void window(int left, int top, int right, int bottom);
void _setcursortype(int type);
int kbhit(void);
int getch(void);
int kbtake(int key);
int kbfind(int key);
int scrget(int left, int top, int right, int bottom, void* cells);
int scrput(int left, int top, int right, int bottom, const void* cells);

#ifdef __cplusplus
}
#endif

#endif
