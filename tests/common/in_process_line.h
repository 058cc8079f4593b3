// A far side of a UART held in memory, for the tests and the benchmarks: the test
// plays the other end of the line (the board), with no device between.
//
// Principles of operation: bytes pushed by the test (from any thread) wait here, each
// with the line status errors it came with, until the UART takes them; push wakes the
// processor so that the UART's poll looks. What the UART sends, and the format and
// modem lines it sets, are recorded. While refusing is set, the line takes no byte (a
// far side that does not read). Wire it to a port with pc::serial::attach, or give it
// to a Uart8250's connect.
//
//   push(bytes, errors)   any thread: bytes for the UART to receive
//   waiting()             any thread: how many it has not taken yet
//   take_sent()           any thread: what the UART sent since the last call
//   lose(error)           program thread: the line is lost, for that errno, until
//                         come_back() finds comes_back set; what is sent meanwhile is
//                         dropped, as on a cut cable
#ifndef TESTS_COMMON_IN_PROCESS_LINE_H
#define TESTS_COMMON_IN_PROCESS_LINE_H

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pc/chips/serial_line.h"

namespace kit {

class InProcessLine final : public pc::chips::SerialLine {
  public:
    void push(const std::vector<uint8_t>& bytes, uint8_t errors = 0);
    size_t waiting();
    std::vector<uint8_t> take_sent();

    bool send(uint8_t byte) override;
    std::optional<Received> receive() override;
    void set_format(const pc::chips::LineSettings& settings) override;
    void set_modem_control(bool dtr, bool rts) override;
    std::optional<int> lost() const override { return lost_; }
    bool come_back() override;

    void lose(int error);

    // Program thread, as the UART left them.
    pc::chips::LineSettings settings;
    bool dtr = false;
    bool rts = false;
    int format_changes = 0;
    bool refusing = false;
    bool comes_back = false;
    int asked_back = 0;  // calls of come_back() while lost

  private:
    std::mutex mutex_;
    std::deque<Received> incoming_;
    std::vector<uint8_t> sent_;
    std::optional<int> lost_;
};

}  // namespace kit

#endif
