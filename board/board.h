// orbita-board in-process: a simulated ORBITA 535 board on its own thread, at the far
// end of a pty (or a device, or a file descriptor a test hands over).
//
//   auto b = board::Board::start();              // a new pty
//   int fd = open(b->path().c_str(), O_RDWR | O_NOCTTY);
//   ... write monitor commands to fd, read the answers ...
//   ASSERT_TRUE(b->wait_received(6));            // fails after a safety limit, never hangs
//   EXPECT_EQ(b->memory(0x8000, 2), bytes);
//
// Every public member is thread-safe. Conditions passed to wait_until run under the
// board's lock with its Machine (board_machine.h): they must not call back into the
// Board. The limits of the waits are safety nets against a hung test, not timing
// assertions; a wait that runs out returns false.
//
// Idle, the board thread sleeps in poll: it holds a descriptor of its own on the pty's
// slave, so the master never reports a hang-up while no one else has the slave open.
// With exit_on_close it lets that hold go after the far end's first byte, and ends when
// the far end has closed the slave for close_grace_ms.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board_line.h"
#include "board_machine.h"
#include "board_options.h"

namespace board {

class Board {
  public:
    static constexpr std::chrono::milliseconds default_limit{20000};

    // On options.device if given, else on a new pty. Throws std::system_error.
    static std::unique_ptr<Board> start(const Options& options = {});
    // On fd, which the board then owns (and closes).
    static std::unique_ptr<Board> start_on_fd(int fd, const Options& options = {});

    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // The pty slave's path, or the device; empty on a given fd.
    const std::string& path() const { return path_; }

    void stop();  // ends the thread; idempotent
    bool finished() const;
    // Blocks until the board ended: stop(), or the far end closed with exit_on_close.
    void wait_finished();
    bool wait_finished(std::chrono::milliseconds limit);

    bool wait_until(const std::function<bool(const Machine&)>& condition,
                    std::chrono::milliseconds limit = default_limit) const;
    bool wait_received(std::size_t count, std::chrono::milliseconds limit = default_limit) const;
    bool wait_sent(std::size_t count, std::chrono::milliseconds limit = default_limit) const;
    bool wait_mode(Mode mode, std::chrono::milliseconds limit = default_limit) const;

    // Runs f(const Machine&) under the lock and returns its result.
    template <class F>
    auto inspect(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(static_cast<const Machine&>(machine_));
    }

    std::vector<std::uint8_t> memory(std::uint16_t address, std::size_t length) const;
    void poke(std::uint16_t address, const std::vector<std::uint8_t>& bytes);  // ROM too
    std::vector<LogEntry> log() const;
    std::vector<std::uint8_t> received() const;
    std::vector<std::uint8_t> sent() const;
    std::vector<InterpretedLine> lines() const;
    std::vector<std::int16_t> stack() const;
    Mode mode() const;

    Faults faults() const;
    void set_faults(const Faults& faults);
    // Sends bytes as if the board's program had printed them.
    void send(const std::vector<std::uint8_t>& bytes);

  private:
    class Loop;
    Board(Fd line, Fd hold, std::string path, const Options& options);
    void run();
    void wake() const;

    Options options_;
    Fd line_;
    Fd hold_;  // our own descriptor on the pty slave
    Fd wake_;  // an eventfd: API calls and stop() interrupt the poll
    std::string path_;
    bool socket_ = false;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Machine machine_;
    bool stopping_ = false;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace board
