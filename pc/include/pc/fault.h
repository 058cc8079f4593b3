// Beyond the PC: its own failures, and what it shows of a line, as facts for the
// program to put in words.
//
// A failure of the PC itself ends the program, but the PC does not end it: it puts
// the user's terminal back and powers off (no PC operation may follow), then hands
// the facts to the program's handler, from inside the PC operation that met the
// failure. The handler says what it has to say (standard error is the user's
// terminal again) and ends the program with report->status; it does not return.
// Without a handler, or with one that returns, the PC aborts.
//
// The PC's notices outside its screen (a line lost and waited for, a line that takes
// nothing let go) and its message in a terminal too small are the program's words too: the PC asks
// for them with the facts, inside a PC operation, and shows the text; the program's function may
// call no PC operation. Without one, a notice shows nothing.
//
//   pc_on_fault(handler)    the handler from now on (NULL: none). Not a PC operation
//   line_notices(words)     words(report) gives a notice's text, UTF-8 ("" for none),
//                           valid until the next call. Not a PC operation
//
// What each kind reports (the other fields are 0 or ""):
//
// | kind               | ends | port, device | error | also                       |
// |--------------------|------|--------------|-------|----------------------------|
// | PC_LINE_OPEN       | yes  | yes          | errno | group (EACCES, EPERM)      |
// | PC_LINE_LOST       | yes  | yes          | errno | error 0: hung up, or ended |
// | PC_LINE_STOPPED    | yes  | yes          |       | seconds it took nothing    |
// | PC_SIGNAL          | yes  |              |       | signal; status 128 + it    |
// | PC_FONT            | yes  |              | errno | file, package; glyph: the  |
// |                    |      |              |       | code point it lacks, or 0  |
// | PC_LINE_WAITED_FOR | no   | yes          |       | a lost line, waited for    |
// | PC_LINE_LET_GO     | no   | yes          |       | seconds; what is sent lost |
// | PC_TERMINAL_SMALL  | no   |              |       | columns, rows: the user's  |
// |                    |      |              |       | terminal, under 80 x 24    |
#ifndef PC_FAULT_H
#define PC_FAULT_H

#ifdef __cplusplus
extern "C" {
#endif

enum pc_report_kind {
    PC_LINE_OPEN = 1,
    PC_LINE_LOST,
    PC_LINE_STOPPED,
    PC_SIGNAL,
    PC_FONT,
    PC_LINE_WAITED_FOR,
    PC_LINE_LET_GO,
    PC_TERMINAL_SMALL,
};

struct pc_report {
    int kind;            // enum pc_report_kind
    int status;          // the status a failure ends the program with: 1, 128 + signal
    const char* port;    // "COM1", "COM2"
    const char* device;  // UTF-8 as named, each control character shown as \xHH
    int error;           // errno
    const char* group;   // the group that owns the device, "" when unknown
    int seconds;
    int signal;
    const char* file;
    const char* package;
    unsigned long glyph;
    int columns;
    int rows;
};

typedef void (*pc_fault_handler)(const struct pc_report* report);
typedef const char* (*pc_notice_words)(const struct pc_report* report);

void pc_on_fault(pc_fault_handler handler);
void line_notices(pc_notice_words words);

#ifdef __cplusplus
}
#endif

#endif
