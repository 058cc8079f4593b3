// The PC's processor, ports, memory and MS-DOS services, as the program sees them.
//
// Principles of operation: the program runs as the PC's one processor. Interrupts
// (a byte from a UART, a clock tick, a key) are raised by the hardware at any time
// but delivered only inside the calls below and those of conio.h and bios.h: there
// the handler installed on the vector runs to its end, on the program's thread.
// While the program has disabled interrupts they wait until enable(). Handlers
// installed with setvect are plain functions; the PC's end-of-interrupt and
// register saving are the emulation's business.
//
//   disable(), enable()       processor interrupt flag off / on (enable when on: harmless)
//   halt()                    wait for an interrupt: returns at once if one was delivered
//                             since the previous halt returned, else sleeps until one is
//   halt_for_input()          halt() that the clock's ticks do not end: it returns once
//                             another interrupt ran (a byte, a key). The ticks go on
//                             meanwhile and their handlers run, in order and all of
//                             them, when it wakes: for a wait that only input can end
//                             (the processor sleeps through the ticks)
//   getvect(n), setvect(n, h) interrupt vector table; entries start as the PC's own
//                             harmless handlers
//   inportb(p), outportb(p,v) I/O ports: 8250 UARTs at 0x3F8 (COM1, line 4, vector 0x0C)
//                             and 0x2F8 (COM2, line 3, vector 0x0B), the 8259 at 0x20/0x21,
//                             the VGA at 0x3C4/0x3C5 and 0x3CE/0x3CF
//   peekb, pokeb              bytes of the PC's memory by segment and offset (A000h: VGA
//                             planes; C000h: the video BIOS ROM with its 8 x 16 font)
//   MK_FP, FP_SEG, FP_OFF     far addresses: segment in the high 16 bits, offset in the low
//   delay(ms)                 waits, delivering interrupts; sound(hz), nosound(): the speaker
//   findfirst, findnext       directory search with a DOS wildcard (case ignored); attribute
//                             0 finds ordinary files only (no directories, no hidden files,
//                             which on this PC are the names that begin with a dot)
//   _dos_getfileattr(p, &a)   0 and the attributes of what path p names: FA_ARCH an
//                             ordinary file, FA_DIREC a directory, FA_SYSTEM anything
//                             else and any link, with FA_ARCH or FA_DIREC for what it
//                             points at (a device, a pipe, a link: the host's, not the
//                             program's to replace); FA_RDONLY when the user may not
//                             write it or its mode lets nobody (root too), FA_HIDDEN
//                             when its name begins with a dot. Else the DOS error: 2 no
//                             such file, 3 no such path, 5 denied
//   _dos_fopen(p, mode)       fopen(3). A mode for reading ("r", "rb") opens an ordinary
//                             file only and never waits to do so: a directory gives NULL
//                             and errno EISDIR, a device, a pipe or a socket ENXIO. A
//                             mode for writing refuses (EACCES) an ordinary file that
//                             its mode lets nobody write, whoever runs the program
//   _dos_fopen_beneath(p, m)  the same for reading a name someone else chose (the board):
//                             only what lies beneath the current directory, or beneath
//                             a folder the program allowed (wire_reading_folders), opens;
//                             a name that leads out by its own letters (absolute, or
//                             by "..") gives NULL and errno EPERM, one that a link leads
//                             out of its folder EXDEV (both also when the file is not
//                             there); a relative link that stays inside is followed
//   _dos_fileid(f, &id)       0 and the device and inode of the open file f: two names
//                             of one file give one id; -1 when it cannot be had
//   _dos_program_path(d, buf, n)  buf, holding the program's (code page 437) form of a
//                             path d in the disk's UTF-8 (one the user typed on the
//                             command line); NULL when it does not fit in n bytes
//   _dos_rename(a, b)         rename(3), replacing b; when b is an ordinary file the
//                             file that takes its place takes its permissions and, where
//                             the user may give it, its owner
//   _dos_remove(p)            remove(3)
//                             (these four deliver no interrupt: what waits, a quit
//                             signal too, waits for the next PC operation)
//   _doserrno                 the DOS error of the last of these opens that failed, as
//                             DOS numbered them: 2 file not found, 3 path not found,
//                             4 too many open files, 5 access denied (a folder, a
//                             device, no permission), 0 before any
//   _dos_getcwd(buf, size)    the current directory as the program names it; buf, or
//                             NULL when it does not fit
//   harderr(handler)          critical-error hook; hardretn(code) makes the failed call
//                             return code to the program
//
// Names given to and by these calls are the program's, in code page 437; the disk's
// are UTF-8 (n with tilde is A4h here, C3h B1h there). A disk name with a character
// code page 437 lacks, or with bytes that are not UTF-8, is given by findfirst and
// findnext with '?' for each such character (and "~2", "~3", ... before its extension
// where that name is taken), and that name leads back to the disk's in every call.
#ifndef PC_DOS_H
#define PC_DOS_H

#include <errno.h>  // the file calls tell why they failed in errno, as the C library's
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*vector_t)(void);

void disable(void);
void enable(void);
void halt(void);
void halt_for_input(void);
vector_t getvect(int interruptno);
void setvect(int interruptno, vector_t handler);

unsigned char inportb(int port);
void outportb(int port, unsigned char value);

#define MK_FP(seg, off) ((uint32_t)(uint16_t)(seg) << 16 | (uint16_t)(off))
#define FP_SEG(fp) ((uint16_t)((uint32_t)(fp) >> 16))
#define FP_OFF(fp) ((uint16_t)(fp))
unsigned char peekb(unsigned segment, unsigned offset);
void pokeb(unsigned segment, unsigned offset, unsigned char value);

void delay(unsigned milliseconds);
void sound(unsigned frequency);
void nosound(void);

#define FA_RDONLY 0x01
#define FA_HIDDEN 0x02
#define FA_SYSTEM 0x04
#define FA_LABEL 0x08
#define FA_DIREC 0x10
#define FA_ARCH 0x20

// One search at a time per block; names are kept whole (longer than DOS's 8.3).
struct ffblk {
    void* ff_reserved;  // the open directory of the search; closed when it ends
    char ff_pattern[256];
    int ff_attrib_wanted;
    unsigned char ff_attrib;
    uint32_t ff_fsize;
    char ff_name[256];
};
int findfirst(const char* pathname, struct ffblk* block, int attrib);
int findnext(struct ffblk* block);
unsigned _dos_getfileattr(const char* pathname, unsigned* attrib);

FILE* _dos_fopen(const char* pathname, const char* mode);
FILE* _dos_fopen_beneath(const char* pathname, const char* mode);
struct dos_fileid {
    uint64_t device;
    uint64_t inode;
};
int _dos_fileid(FILE* file, struct dos_fileid* id);
int _dos_rename(const char* oldname, const char* newname);
int _dos_remove(const char* pathname);
extern int _doserrno;
char* _dos_getcwd(char* buf, int size);
char* _dos_program_path(const char* disk_path, char* buf, int size);

#define _HARDERR_IGNORE 0
#define _HARDERR_RETRY 1
#define _HARDERR_ABORT 2
#define _HARDERR_FAIL 3
void harderr(int (*handler)(int errval, int ax, int bp, int si));
void hardretn(int retn);

#ifdef __cplusplus
}
#endif

#endif
