// The CPU-level board for the tests: orbita-board --cpu as a child process (the
// firmware built here, on s51), and a cable to its line for a test that plays the PC.
//
// Each board has a line (a pty) and a simulator of its own, and runs in the test's
// folder, so boards run side by side. A test's board runs free (--free-running) unless
// it asks for the real board's time: s51 never sleeps, the board's clock goes with the
// simulator's share of a processor, not with the wall's, and a loaded machine slows
// the board down. A wait on the board's time reads the simulator's processor time
// (simulator_cpu), never a clock on the wall.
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

struct Arranque {
    bool paced = false;    // the board's time held to the wall's, as orbita-board's own
    bool console = false;  // --simulator-console: console() is s51's command console
};

class PlacaCpu {
  public:
    // Started in folder, which keeps its standard error; its line's path read.
    explicit PlacaCpu(const std::filesystem::path& folder, Arranque arranque = {});
    ~PlacaCpu();  // SIGTERM, waited for
    PlacaCpu(const PlacaCpu&) = delete;
    PlacaCpu& operator=(const PlacaCpu&) = delete;

    const std::string& device() const { return device_; }
    const std::string& console() const { return console_; }  // with Arranque::console
    pid_t simulator() const;                                 // the s51 it started
    // The simulator's processor time so far (user and system); zero once it is gone.
    std::chrono::milliseconds simulator_cpu() const;
    // Waits for it to end by itself (a safety limit: -1 after it); its exit status.
    int wait(std::chrono::seconds limit = std::chrono::seconds(30));
    std::string said() const;  // its standard error

  private:
    pid_t pid_ = -1;
    int process_ = -1;  // a pidfd: readable once the board has ended
    std::string device_, console_;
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
    // Exactly n bytes, or fewer when the limit passes first (a safety net against a
    // board that hangs, generous for a loaded machine).
    std::vector<uint8_t> read(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::string read_text(size_t n);
    // What arrives until it ends with `end`, or the limit (a safety net as for read).
    std::vector<uint8_t> read_to(const std::string& end,
                                 std::chrono::milliseconds limit = std::chrono::seconds(30));

  private:
    int fd_ = -1;
};

}  // namespace cpu

#endif
