// Standard output and input through the console, as on the PC: FILE*s made with
// fopencookie (glibc), unbuffered, put in place of stdout and stdin, so that what
// printf writes is on the screen model when printf returns and fgets(stdin) takes
// one echoed line from the console's line input; Esc there makes the read fail
// (ECANCELED: fgets gives NULL, ferror(stdin)). remove() puts the originals
// back. Program thread only; installed at power-on when the configuration asks.
#ifndef PC_CONSOLE_STDIO_H
#define PC_CONSOLE_STDIO_H

namespace pc::console_stdio {

void install();  // if the streams cannot be made, the originals stay
void remove();

}  // namespace pc::console_stdio

#endif
