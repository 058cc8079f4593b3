// The console: the state conio keeps over the text screen (the window and the
// current attribute), the BIOS teletype that standard output goes through, and the
// line input that standard input reads. The cursor is the screen's own, so conio,
// standard output and the video BIOS share it, as on the PC.
//
// Principles of operation: program thread only. Positions given to conio are from
// 1, relative to the window; the screen model holds absolute positions from 0.
// conio writes (put) wrap at the window's right edge and scroll the window at its
// bottom; the teletype works on the whole screen. After every change a display,
// when one is set, hears of it (the renderer flushes when due; the bell rings).
//
//   reset()                 window the whole screen, attribute 07h
//   gotoxy ... set_cursor_type   the conio operations, as conio.h gives them
//   put(c)                  one conio character, drawn as its glyph whatever it is
//   copy_out, copy_in       a rectangle's cells (absolute, from 0, inclusive), two bytes
//                           a cell, out of the screen or into it; false off the screen
//   teletype(c)             one byte by the BIOS teletype rules
//   write_stdout(bytes)     what the program printed: '\n' as CR LF, then teletype
//   read_key()              waits for a key byte (delivering interrupts meanwhile)
//   take_key(key)           the first waiting ordinary key of that code, taken out
//   find_key(key)           whether one waits, nothing taken
//   read_line(max)          one echoed line of at most max characters, ended by '\n';
//                           nothing when Esc or Control-S cancels it (echoed as Enter is);
//                           while it waits, cpu::reading_line() says so
#ifndef PC_CONSOLE_H
#define PC_CONSOLE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pc::console {

// More than any buffer of the program takes, so that it can tell a line too long for
// it from one that fits.
constexpr size_t kLineCharacters = 255;

struct Window {
    int left = 0;  // absolute, from 0, inclusive
    int top = 0;
    int right = 79;
    int bottom = 24;
};

void reset();
Window window();
uint8_t attribute();

void gotoxy(int x, int y);
int wherex();
int wherey();
void textcolor(int color);
void textbackground(int color);
void textattr(int attribute);
void highvideo();
void lowvideo();
void put(uint8_t character);
void clreol();
void clrscr();
void set_window(int left, int top, int right, int bottom);
void set_cursor_type(int type);

bool copy_out(int left, int top, int right, int bottom, uint8_t* cells);
bool copy_in(int left, int top, int right, int bottom, const uint8_t* cells);

void teletype(uint8_t byte);
void write_stdout(std::string_view bytes);

bool key_waiting();
uint8_t read_key();
bool take_key(uint8_t key);
bool find_key(uint8_t key);
std::optional<std::string> read_line(size_t max_characters = kLineCharacters);

// Where the screen is shown, the one way it reaches the user: output after every
// change (the display draws when it is due), rest when the processor is about to
// sleep (the display draws what is left: what the user sees is the screen whenever
// the program waits), bell for BEL, notice for a line of the PC's own outside its
// screen (the user's terminal: the status row).
struct Display {
    std::function<void()> output;
    std::function<void()> rest;
    std::function<void()> bell;
    std::function<void(const std::string&)> notice;
    std::function<void(const std::string&)> status;
};
void set_display(Display display);
// The processor is about to sleep (its idle hook, on a machine with a display).
void at_rest();
unsigned long bells();  // BELs rung since reset (headless tests read it)
// A line of the PC's own state (UTF-8; "" when there is none), shown by the display
// outside the PC's screen.
void notice(const std::string& text);
// The program's own state (code page 437; "" for none): the user's terminal shows it
// in its window title and, where a notice does not take it, on the status row.
void status(const std::string& text);
const std::string& status();  // as last set (headless tests read it)

}  // namespace pc::console

#endif
