// The far side of a UART: whatever its serial connector is wired to (a Linux tty,
// a pty, an in-process board in tests).
//
// Principles of operation: the UART calls these on the program's thread only.
// send() puts one byte on the line; the line accepts it at once (it may block the
// caller while the device drains, as the PC waited for its transmitter). receive()
// hands over the oldest received byte, if any: the UART takes one only when its
// receive buffer is empty, so the line's queue (and behind it the device's own
// buffer) holds the rest and nothing is lost. A line whose queue gains bytes calls
// pc::cpu::attention() so that the UART's poll looks again.
#ifndef PC_CHIPS_SERIAL_LINE_H
#define PC_CHIPS_SERIAL_LINE_H

#include <cstdint>
#include <optional>

namespace pc::chips {

class SerialLine {
  public:
    struct Received {
        uint8_t data = 0;
        uint8_t errors = 0;  // line status bits 1-4 (overrun, parity, framing, break)
    };

    virtual ~SerialLine() = default;
    virtual void send(uint8_t byte) = 0;
    virtual std::optional<Received> receive() = 0;
    // The divisor latch (115200 / divisor bits a second) and the line control
    // register without its divisor latch access bit.
    virtual void set_format(uint16_t divisor, uint8_t lcr) = 0;
    virtual void set_modem_control(bool dtr, bool rts) = 0;
};

}  // namespace pc::chips

#endif
