// The far side of a UART: whatever its serial connector is wired to (a Linux tty,
// a pty, an in-process board in tests).
//
// Principles of operation: the UART calls these on the program's thread only.
// send() offers one byte to the line: true when the line took it (a line that was
// lost takes it and loses it, as a cut cable does); false when it cannot take it
// now, its far side not reading (a device whose output buffer is full): the UART
// then keeps it and offers it again at its poll, and the line sees to it that the
// processor looks again once it may take more. A line never waits in send. receive()
// hands over the oldest received byte, if any: the UART takes one only when its
// receive buffer is empty, so the line's queue (and behind it the device's own
// buffer) holds the rest and nothing is lost. A line whose queue gains bytes calls
// pc::cpu::attention() so that the UART's poll looks again.
// A line whose device can go away (a USB adapter pulled, a pty's far end closed)
// says so, and can be asked to come back; the serial family asks, the UART does not.
//
//   lost()        why the line was lost (an errno; 0: hung up or ended), from the
//                 loss until it is back; none for a line that is there (a line that
//                 cannot be lost never is). Lost, a line has let its device go
//   come_back()   after a loss: true once the line is there again, at the format and
//                 modem lines last given (lost() is then empty); false while it is
//                 not. What it had received and not handed over is still to come
#ifndef PC_CHIPS_SERIAL_LINE_H
#define PC_CHIPS_SERIAL_LINE_H

#include <cstdint>
#include <optional>
#include <string>

namespace pc::chips {

// The line's format as the UART's registers give it, decoded: what a device needs
// to be set to.
enum class Parity { none, odd, even, mark, space };
struct LineSettings {
    uint32_t bits_per_second = 9600;  // 115200 / the divisor latch, rounded
    int data_bits = 8;                // 5 to 8
    Parity parity = Parity::none;
    int stop_bits = 1;      // 1 or 2 (with five data bits, 2 stands for one and a half)
    bool break_on = false;  // the line held at space
    bool operator==(const LineSettings&) const = default;
};

class SerialLine {
  public:
    using LineSettings = chips::LineSettings;
    struct Received {
        uint8_t data = 0;
        uint8_t errors = 0;  // line status bits 1-4 (overrun, parity, framing, break)
    };

    virtual ~SerialLine() = default;
    [[nodiscard]] virtual bool send(uint8_t byte) = 0;
    virtual std::optional<Received> receive() = 0;
    // Given when the program changes the format; the line starts at the one it was
    // connected at (Uart8250's Connect).
    virtual void set_format(const LineSettings& settings) = 0;
    virtual void set_modem_control(bool dtr, bool rts) = 0;
    virtual std::optional<int> lost() const { return std::nullopt; }
    virtual bool come_back() { return true; }
};

}  // namespace pc::chips

#endif
