// The line editor's history in a file of the user's: $XDG_STATE_HOME/orbita/history,
// else ~/.local/state/orbita/history, in UTF-8, one line a line.
//
// Principles of operation: none of these is a PC operation (no interrupt is
// delivered). The program keeps the history; these only read and write the file.
// A symbolic link or anything but an ordinary file at the file's name is never read,
// written or replaced; the file is made readable by its owner alone (0600), its
// folders as needed (0700).
//
//   history_load(each)     each line of the file, oldest first, in code page 437, to
//                          each(line); 0, or the errno that kept it from being read
//                          (no file yet: 0; a link: ELOOP; not an ordinary file: EINVAL)
//   history_add(line)      the line, code page 437, added at the file's end; 0 or errno
//   history_keep(lines, n) the file made anew of these n lines; 0 or errno
//   history_name()         the file's name in code page 437; "" when the user has no
//                          home (nothing is then read or written: ENOENT)
#ifndef PC_HISTORY_H
#define PC_HISTORY_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*history_line_t)(const char* line);

int history_load(history_line_t each);
int history_add(const char* line);
int history_keep(const char* const* lines, int count);
const char* history_name(void);

#ifdef __cplusplus
}
#endif

#endif
