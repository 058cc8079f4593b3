// The CPU-level board for the tests: orbita-board --cpu as a child process (the
// firmware built here, on s51), and a cable to its line for a test that plays the PC.
#ifndef PLACA_CPU_H
#define PLACA_CPU_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cpu {

// Why the CPU-level board cannot run here (no firmware built, no s51), or empty.
std::string missing();
std::filesystem::path firmware(const std::string& name);  // build/firmware/NAME

class PlacaCpu {
  public:
    PlacaCpu();   // started, its line's path read
    ~PlacaCpu();  // SIGTERM, waited for
    PlacaCpu(const PlacaCpu&) = delete;
    PlacaCpu& operator=(const PlacaCpu&) = delete;

    const std::string& device() const { return device_; }
    pid_t simulator() const;  // the s51 it started
    // Waits for it to end by itself (a safety limit: -1 after it); its exit status.
    int wait(std::chrono::seconds limit = std::chrono::seconds(10));
    std::string said() const;  // its standard error

  private:
    pid_t pid_ = -1;
    std::string device_;
    std::filesystem::path errors_;
};

// The board's line opened as the PC's serial port, raw.
class Cable {
  public:
    explicit Cable(const std::string& device);
    ~Cable();
    Cable(const Cable&) = delete;
    Cable& operator=(const Cable&) = delete;

    void write(const std::vector<uint8_t>& bytes);
    void write(const std::string& text);
    // Exactly n bytes, or fewer when the limit passes first (a safety net).
    std::vector<uint8_t> read(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::string read_text(size_t n);
    std::vector<uint8_t> read_until_quiet(std::chrono::milliseconds quiet);

  private:
    int fd_ = -1;
};

}  // namespace cpu

#endif
