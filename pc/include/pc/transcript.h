// A transcript of the session in a host file, for the user to read later: each line
// as the screen showed it when it ended, in code page 437 written as UTF-8.
//
// Principles of operation: none of these is a PC operation (no interrupt is
// delivered, the PC need not be on). The bytes the program shows are laid over a row
// by the teletype's rules (pc/video/screen_line.h: CR back to the row's start,
// Backspace one back, TAB to the next multiple of 8, what follows overwrites, the
// row wraps at 80 columns); a line end writes the row as it then shows, so that a
// program killed loses at most the line it was in. A note is a line of its own: the
// line begun is ended first. The file is appended to, never emptied, and never
// waited for: a FIFO nobody reads is not opened, a write that fails (a full disk,
// /dev/full, a reader that does not keep up) loses its line and the session goes
// on.
//
//   transcript_open(path)   0, or the errno of the failed open (then no transcript)
//   transcript_stamps(on)   each line written after it begins with the seconds since the
//                           transcript was opened, "[  12.345] ", those the line's first
//                           byte came at (a note's, when it is written)
//   transcript_hex(on)      each line of bytes written after it ends with them in hex,
//                           every byte that made the line, the line end too:
//                           "1 2 + . 3 ok  | 31 20 32 ... 0D 0A"
//   transcript_byte(c)      one byte shown, code page 437
//   transcript_note(text)   a line of its own, code page 437, without its line end
//   transcript_error()      the errno of the first write that failed; 0 while all went
//   transcript_lost()       the lines that could not be written
//   transcript_is(file)     1 when the open stream is the transcript's own file (the
//                           same device and inode, whatever the name), else 0
//   transcript_among(pattern)  1 when an entry of the current folder whose name
//                           matches the DOS wildcard (as findfirst matches it) is the
//                           transcript's file, or leads to it; else 0
//   transcript_close()      the line begun is written; the file closed
// Without an open transcript, byte, note and close do nothing and the rest give 0.
#ifndef PC_TRANSCRIPT_H
#define PC_TRANSCRIPT_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

int transcript_open(const char* path);
void transcript_stamps(int on);
void transcript_hex(int on);
void transcript_byte(unsigned char code);
void transcript_note(const char* text);
int transcript_error(void);
unsigned long transcript_lost(void);
int transcript_is(FILE* file);
int transcript_among(const char* pattern);
void transcript_close(void);

#ifdef __cplusplus
}
#endif

#endif
