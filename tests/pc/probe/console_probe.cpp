// A small program on the PC's console, for the tests that run it in a real
// terminal (tmux): it draws a box, accented letters and colours, says "LISTO",
// then prints the code of every key it gets until 'q'.
//   console_probe draw       ends with return 0 after 'q'
//   console_probe exit       ends with exit(-1) after 'q'
//   console_probe wait PID   writes its process id to the file PID, then reads keys
//                            until a signal ends it
//   console_probe stuck PID  says "LISTO", writes its process id to the file PID, then
//                            waits for signals with no PC operation
//   console_probe line       reads one line with fgets(stdin), shows it in brackets
//   console_probe flood N    prints N bytes with printf("%c") (all 256 codes), then ends
#include <pc/conio.h>
#include <pc/dos.h>
#include <pc/fault.h>
#include <pc/wiring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// A failure of the PC (a quit signal) ends the probe, as it ends a program.
void end(const pc_report* report) {
    std::exit(report->status);
}

// The probe's words for a terminal too small.
const char* words(const pc_report* report) {
    static char text[128];
    text[0] = '\0';
    if (report->kind == PC_TERMINAL_SMALL)
        std::snprintf(text, sizeof text, "Terminal peque\xC3\xB1o: 80 x 24, no %d x %d",
                      report->columns, report->rows);
    return text;
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "draw";
    pc_on_fault(end);
    line_notices(words);
    wire_program_name("probe");
    if (std::strcmp(mode, "flood") == 0) {
        const long count = argc > 2 ? std::atol(argv[2]) : 1 << 20;
        clrscr();  // the first PC call powers the PC on: stdout is the console from here
        for (long i = 0; i < count; ++i) std::printf("%c", static_cast<int>(i & 0xFF));
        return 0;
    }
    if (std::strcmp(mode, "wait") == 0 && argc > 2) {
        if (FILE* f = std::fopen(argv[2], "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
    }
    textbackground(0);
    clrscr();
    gotoxy(1, 1);
    textcolor(14);
    textbackground(1);
    cputs("\xC9\xCD\xCD\xCD\xBB");
    gotoxy(1, 2);
    textcolor(4);
    textbackground(7);
    cputs("\xBA");
    textcolor(7);
    textbackground(0);
    cputs("Configuraci\xA2n: a\xA4o \xA5 \x18\x19");
    gotoxy(1, 3);
    std::printf("LISTO\n");
    if (std::strcmp(mode, "stuck") == 0 && argc > 2) {
        delay(10);  // a wait of the PC's: what was printed is drawn
        // The process id once no PC operation is to come.
        if (FILE* f = std::fopen(argv[2], "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
        for (;;) pause();
    }
    if (std::strcmp(mode, "line") == 0) {
        std::printf("Nombre: ");
        char name[128] = {};
        if (std::fgets(name, sizeof name, stdin)) std::printf("[%s]", name);
        std::printf("FIN");
        return 0;
    }
    for (;;) {
        const int key = getch();
        std::printf("%d ", key);
        if (key == 'q') break;
    }
    if (std::strcmp(mode, "exit") == 0) std::exit(-1);
    return 0;
}
