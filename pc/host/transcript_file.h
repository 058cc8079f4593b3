// The transcript's host file: a line of code page 437 text gathered, then written as
// UTF-8 with its line end in one write. Program thread only.
#ifndef PC_HOST_TRANSCRIPT_FILE_H
#define PC_HOST_TRANSCRIPT_FILE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::host {

class TranscriptFile {
  public:
    TranscriptFile() = default;
    ~TranscriptFile() { close(); }
    TranscriptFile(const TranscriptFile&) = delete;
    TranscriptFile& operator=(const TranscriptFile&) = delete;

    int open(const std::string& path);  // 0 or errno
    // A copy of fd (standard output, standard error); without its empty lines when
    // skip_empty. 0 or errno.
    int open_fd(int fd, bool skip_empty);
    bool is_open() const { return fd_ >= 0; }
    void byte(uint8_t code);
    void note(std::string_view cp437_text);
    void close();

  private:
    void end_line();
    int fd_ = -1;
    bool skip_empty_ = false;
    std::string line_;  // UTF-8, the line begun
};

}  // namespace pc::host

#endif
