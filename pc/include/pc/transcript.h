// A transcript of the session in a host file, for the user to read later: text in
// code page 437 written as UTF-8, one line per line.
//
// Principles of operation: none of these is a PC operation (no interrupt is
// delivered, the PC need not be on). Bytes are gathered into a line; a line end (LF)
// writes the line and its end at once, so that a program killed loses at most the
// line it was in. CR and every other control code are dropped. A note is a line of
// its own: the line begun is ended first. The file is appended to, never emptied.
//
//   transcript_open(path)   0, or the errno of the failed open (then no transcript)
//   transcript_byte(c)      one byte of text, code page 437
//   transcript_note(text)   a line of its own, code page 437, without its line end
//   transcript_close()      the line begun is written; the file closed
// Without an open transcript, byte, note and close do nothing.
#ifndef PC_TRANSCRIPT_H
#define PC_TRANSCRIPT_H

#ifdef __cplusplus
extern "C" {
#endif

int transcript_open(const char* path);
void transcript_byte(unsigned char code);
void transcript_note(const char* text);
void transcript_close(void);

#ifdef __cplusplus
}
#endif

#endif
