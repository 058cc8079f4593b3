// An 8250 UART as the PC's serial ports carry it: eight registers from a base port
// (0x3F8 COM1, 0x2F8 COM2), an interrupt output, and a serial line on the far side.
//
// Principles of operation: the registers behave as the datasheet gives them. The
// receive buffer holds one byte; the UART takes the next byte from its line only
// when that buffer is empty (at a read of RBR, or at poll()), so a program that
// stops reading leaves the rest queued on the line instead of overrunning. A read
// of RBR that empties the buffer loads the next queued byte at once: the interrupt
// output falls and rises again, a new edge for the interrupt controller, so a
// burst is moved at processor speed. The transmitter hands each byte to the line
// at once and then, when the UART is given a clock, stays busy for the byte's time
// on the wire at the programmed rate (start, data, parity and stop bits at
// 115200 / divisor bits a second), as the chip's shift register does: THR is free
// again while one byte is still shifting out (THRE), the transmitter is empty when
// that byte is gone too (TEMT). Without a clock both always read 1.
// A line that takes nothing (its far side does not read) holds the transmitter, as
// a modem holding CTS off holds a UART that heeds it: the byte stays in THR, THRE
// and TEMT read 0, and the byte is offered again at every poll; written over, THR
// keeps the new byte, as the chip's does. Told that the line stopped
// (stop_holding), the UART drops the byte it holds and every byte the line refuses
// from then on, until the line takes one again.
// The PC gates the interrupt output with OUT2 of the modem control register, and
// loopback mode disconnects it (OUT2 is looped back instead).
//
//   Uart8250(base, irq, connect)  connect opens the far side at the first access
//                                 to the UART's ports (it may end the program),
//                                 given the format the registers hold then: the
//                                 line starts at it and is told only its changes
//   read_port/write_port          the registers; program thread only
//   poll()                        program thread: load a waiting byte into an empty
//                                 receive buffer, drive the interrupt line
//   set_clock(now)                time for the transmitter; nullptr: never busy
//   holding_free_at()             when THR takes the next byte (clock time)
//   transmitter_held()            THR holds a byte the line refused
//   stop_holding(), line_stopped()  the line given up on, as above; whether it still is
#ifndef PC_CHIPS_UART8250_H
#define PC_CHIPS_UART8250_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <functional>

#include "pc/chips/bus_device.h"
#include "pc/chips/interrupt_line.h"
#include "pc/chips/serial_line.h"

namespace pc::chips {

class Uart8250 final : public PortDevice {
  public:
    using Connect = std::function<SerialLine*(const LineSettings& format)>;
    using Clock = std::function<std::chrono::nanoseconds()>;

    Uart8250(uint16_t base, InterruptLine irq, Connect connect);

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;
    void poll();
    void set_clock(Clock now) { now_ = std::move(now); }
    std::chrono::nanoseconds holding_free_at() const { return shifted_out_at_ - character_time(); }
    // Nothing left to shift out, as last seen: the clock need not be read again
    // before the next byte is written.
    bool transmitter_idle() const { return transmitter_idle_; }
    bool transmitter_held() const { return held_.has_value(); }
    void stop_holding();
    bool line_stopped() const { return line_stopped_; }

    bool connected() const { return line_ != nullptr; }
    uint16_t divisor() const { return static_cast<uint16_t>(dlm_ << 8 | dll_); }

  private:
    SerialLine* line();
    [[gnu::noinline]] void connect_line();
    uint8_t read_rbr();
    uint8_t pending_source() const;
    LineSettings settings() const;
    uint8_t read_iir();
    void write_thr(uint8_t value);
    void offer(uint8_t value);
    void shift_out();
    void write_lcr(uint8_t value);
    void write_mcr(uint8_t value);
    void receive(uint8_t data, uint8_t errors);
    void load_next();
    uint8_t modem_inputs() const;
    bool output_level() const;
    void update_irq();
    std::chrono::nanoseconds character_time() const;
    uint8_t transmitter_status() const;

    uint16_t base_;
    InterruptLine irq_;
    Connect connect_;
    SerialLine* line_ = nullptr;
    Clock now_;
    std::chrono::nanoseconds shifted_out_at_{0};  // the last byte sent leaves the wire
    mutable bool transmitter_idle_ = true;
    std::optional<uint8_t> held_;  // THR's byte, refused by the line
    bool line_stopped_ = false;    // what the line refuses is dropped

    uint8_t rbr_ = 0;     // receive buffer register
    uint8_t ier_ = 0;     // interrupt enable register
    uint8_t lcr_ = 0;     // line control register
    uint8_t mcr_ = 0;     // modem control register
    uint8_t lsr_ = 0x60;  // line status register: THRE and TEMT at reset
    uint8_t msr_ = 0;     // modem status register (deltas in bits 0-3)
    uint8_t scr_ = 0;     // scratch register
    uint8_t dll_ = 0x0C;  // divisor latch, not cleared by reset: 9600 until programmed
    uint8_t dlm_ = 0x00;
    bool thre_pending_ = false;  // the THRE interrupt, until IIR reports it or THR is written
    bool irq_level_ = false;
    std::optional<SerialLine::LineSettings> told_format_;  // last given to the line
    int told_modem_ = -1;  // last (dtr | rts << 1) given to the line
};

}  // namespace pc::chips

#endif
