// The transcript's host file: lines of UTF-8 text, each written with its line end in
// one write. Program thread only.
//
// Principles of operation: the file is opened for appending and never waits to be:
// a FIFO nobody reads is refused (ENXIO) and a write that would wait (a FIFO whose
// reader does not keep up) fails (EAGAIN). A write that fails does not end
// anything: the first failure's errno is kept and the lines that could not be
// written are counted.
//
//   open(path)          0, or the errno of the failed open (then no file)
//   open_fd(fd, skip_empty)  a copy of fd (standard output, standard error), without
//                       the empty lines when skip_empty; 0 or errno
//   line(text)          one line (none when it is empty and they are skipped)
//   error(), lost()     the first failed write's errno (0 while all went), the lines lost
//   same_file(fd)       the open file is fd's (same device and inode)
//   same_as(path)       the open file is what path names or leads to
//   close()
#ifndef PC_HOST_TRANSCRIPT_FILE_H
#define PC_HOST_TRANSCRIPT_FILE_H

#include <sys/types.h>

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

    int open(const std::string& path);
    int open_fd(int fd, bool skip_empty);
    bool is_open() const { return fd_ >= 0; }
    void line(std::string_view utf8_text);
    int error() const { return error_; }
    unsigned long lost() const { return lost_; }
    bool same_file(int fd) const;
    bool same_as(const std::string& path) const;
    void close();

  private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int error_ = 0;
    unsigned long lost_ = 0;
    bool skip_empty_ = false;
};

}  // namespace pc::host

#endif
