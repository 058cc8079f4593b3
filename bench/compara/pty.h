// The cable: a pty pair whose master the harness plays as the board. The slave is
// put in raw mode before any program opens it, so that nothing written on the master
// is echoed back while the program starts.
#ifndef COMPARA_PTY_H
#define COMPARA_PTY_H

#include <chrono>
#include <cstddef>
#include <string>

namespace compara {

class Pty {
  public:
    Pty();  // throws std::runtime_error when the host gives no pty
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& slave_path() const { return slave_path_; }
    int master() const { return master_; }

    // Writes all of data, waiting while the program does not take it; false when the
    // deadline passes first. written tells how far it got.
    bool write_all(const std::string& data, std::chrono::steady_clock::time_point deadline,
                   std::size_t& written);
    // One byte from the program, or -1 when none came before the deadline.
    int read_byte(std::chrono::steady_clock::time_point deadline);
    void drain();  // throws away what the program sent so far

  private:
    int master_ = -1;
    int slave_ = -1;  // held open so that the master never sees a hang-up between runs
    std::string slave_path_;
};

}  // namespace compara

#endif
