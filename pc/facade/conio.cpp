// conio.h: the console calls. Each delivers what waits, then acts on the console.
#include <pc/conio.h>

#include "pc/console/console.h"
#include "pc/core/machine.h"

namespace console = pc::console;

extern "C" {

void gotoxy(int x, int y) {
    pc::enter();
    console::gotoxy(x, y);
}

int wherex(void) {
    pc::enter();
    return console::wherex();
}

int wherey(void) {
    pc::enter();
    return console::wherey();
}

void textcolor(int color) {
    pc::enter();
    console::textcolor(color);
}

void textbackground(int color) {
    pc::enter();
    console::textbackground(color);
}

void textattr(int attribute) {
    pc::enter();
    console::textattr(attribute);
}

void highvideo(void) {
    pc::enter();
    console::highvideo();
}

void lowvideo(void) {
    pc::enter();
    console::lowvideo();
}

// Returns the last byte printed, or 0 when the text is empty. The text must not be null, since the
// loop reads it at once.
int cputs(const char* text) {
    pc::enter();
    unsigned char last = 0;
    for (const char* p = text; *p; ++p) {
        // Made unsigned so that a code above 7Fh comes back as 128 to 255, not as a negative
        // number.
        last = static_cast<unsigned char>(*p);
        console::put(last);
    }
    return last;
}

// Only the low byte counts: 141h prints code 41h and returns 41h.
int putch(int character) {
    pc::enter();
    console::put(static_cast<uint8_t>(character));
    return character & 0xFF;
}

void clreol(void) {
    pc::enter();
    console::clreol();
}

void clrscr(void) {
    pc::enter();
    console::clrscr();
}

// The corners go on as the program gives them, unlike those of scrget and scrput, which are first
// lowered by one.
void window(int left, int top, int right, int bottom) {
    pc::enter();
    console::set_window(left, top, right, bottom);
}

void _setcursortype(int type) {
    pc::enter();
    console::set_cursor_type(type);
}

int kbhit(void) {
    pc::enter();
    return console::key_waiting() ? 1 : 0;
}

int getch(void) {
    pc::enter();
    return console::read_key();
}

int kbtake(int key) {
    pc::enter();
    // Tested before the cast, which would otherwise turn 141h into the key 41h. A refused key
    // still comes after pc::enter, so what waits is delivered either way.
    if (key < 1 || key > 0xFF) return 0;
    return console::take_key(static_cast<uint8_t>(key)) ? 1 : 0;
}

int kbfind(int key) {
    pc::enter();
    if (key < 1 || key > 0xFF) return 0;
    return console::find_key(static_cast<uint8_t>(key)) ? 1 : 0;
}

// The program counts columns and rows from 1, copy_out from 0: 1, 1, 80, 25 becomes 0, 0, 79, 24.
// Gives 1 when copied, 0 when refused.
int scrget(int left, int top, int right, int bottom, void* cells) {
    pc::enter();
    return console::copy_out(left - 1, top - 1, right - 1, bottom - 1, static_cast<uint8_t*>(cells))
               ? 1
               : 0;
}

int scrput(int left, int top, int right, int bottom, const void* cells) {
    pc::enter();
    return console::copy_in(left - 1, top - 1, right - 1, bottom - 1,
                            static_cast<const uint8_t*>(cells))
               ? 1
               : 0;
}

}  // extern "C"
