// A session without a screen: what the board shows goes to standard output and what
// the program says to standard error, each as UTF-8 text, one line per line, as the
// log writes it (pc/host/transcript_file.h). Program thread only.
#ifndef PC_BATCH_CONSOLE_H
#define PC_BATCH_CONSOLE_H

#include <string_view>

namespace pc::batch {

// What the program prints on the console (code page 437), to standard error; its
// empty lines left out.
void messages(std::string_view bytes);
// The line begun is written, standard error's copy closed (batch_end of pc/batch.h).
void end_messages();

}  // namespace pc::batch

#endif
