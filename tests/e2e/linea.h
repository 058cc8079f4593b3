// A pty whose slave orbita opens as COM1, and whose master the test plays as the
// board: it reads what orbita sends and answers by hand.
#ifndef LINEA_H
#define LINEA_H

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

class Linea {
  public:
    Linea();
    ~Linea();
    Linea(const Linea&) = delete;
    Linea& operator=(const Linea&) = delete;

    const std::string& device() const { return slave_; }
    // Reads exactly n bytes, or fewer when the limit passes first (a safety net).
    std::vector<uint8_t> read(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Everything that arrives until the line has been quiet for the given time.
    std::vector<uint8_t> read_until_quiet(std::chrono::milliseconds quiet);
    void write(const std::vector<uint8_t>& bytes);
    void write(const std::string& text);
    // As a line brings them at that many bytes a second (960 is 9600 baud), in
    // pieces every 5 ms on a fixed schedule.
    void write_paced(const std::string& text, int bytes_per_second);
    // The settings the slave was given (by orbita, once it opened it).
    termios settings() const;
    // Closes the master: the slave's users see the line hang up.
    void hang_up();

  private:
    int master_ = -1;
    int keep_ = -1;  // our own slave descriptor: the master never sees a hang-up
    std::string slave_;
};

}  // namespace e2e

#endif
