// The 8250 UART, after the National Semiconductor INS8250A / NS16450 Asynchronous
// Communications Element datasheet.
//
// Registers, by offset from the base (DLAB = bit 7 of LCR):
//   0  read: RBR receive buffer (DLAB 0), DLL (DLAB 1)
//      write: THR transmit holding (DLAB 0), DLL divisor latch low (DLAB 1)
//   1  IER interrupt enable (DLAB 0), DLM divisor latch high (DLAB 1)
//        bit0 received data available, bit1 THR empty, bit2 receiver line status,
//        bit3 modem status; bits 7-4 read 0
//   2  IIR interrupt identification (read only)
//        bit0 0 = interrupt pending; bits 2-1: 11 line status, 10 received data,
//        01 THR empty, 00 modem status; bits 7-3 read 0
//   3  LCR line control
//        bits 1-0 word length (5 + n), bit2 stop bits, bit3 parity enable,
//        bit4 even parity, bit5 stick parity, bit6 set break, bit7 DLAB
//   4  MCR modem control
//        bit0 DTR, bit1 RTS, bit2 OUT1, bit3 OUT2, bit4 loopback; bits 7-5 read 0
//   5  LSR line status
//        bit0 DR data ready, bit1 OE overrun, bit2 PE parity, bit3 FE framing,
//        bit4 BI break, bit5 THRE holding register empty, bit6 TEMT transmitter
//        empty; bits 1-4 clear when LSR is read
//   6  MSR modem status
//        bit0 DCTS, bit1 DDSR, bit2 TERI, bit3 DDCD (deltas, clear when read),
//        bit4 CTS, bit5 DSR, bit6 RI, bit7 DCD
//   7  SCR scratch
#include "pc/chips/uart8250.h"

#include <algorithm>
#include <utility>

namespace pc::chips {
namespace {

enum Offset : uint16_t {
    rbr_thr_dll = 0,
    ier_dlm = 1,
    iir = 2,
    lcr = 3,
    mcr = 4,
    lsr = 5,
    msr = 6,
    scr = 7
};

constexpr uint8_t ier_rda = 0x01;
constexpr uint8_t ier_thre = 0x02;
constexpr uint8_t ier_rls = 0x04;
constexpr uint8_t ier_ms = 0x08;
constexpr uint8_t ier_bits = 0x0F;

constexpr uint8_t iir_none = 0x01;
constexpr uint8_t iir_rls = 0x06;
constexpr uint8_t iir_rda = 0x04;
constexpr uint8_t iir_thre = 0x02;
constexpr uint8_t iir_ms = 0x00;

constexpr uint8_t lcr_dlab = 0x80;

constexpr uint8_t mcr_dtr = 0x01;
constexpr uint8_t mcr_rts = 0x02;
constexpr uint8_t mcr_out1 = 0x04;
constexpr uint8_t mcr_out2 = 0x08;
constexpr uint8_t mcr_loop = 0x10;
constexpr uint8_t mcr_bits = 0x1F;

constexpr uint8_t lsr_dr = 0x01;
constexpr uint8_t lsr_oe = 0x02;
constexpr uint8_t lsr_errors = 0x1E;  // OE, PE, FE, BI
constexpr uint8_t lsr_thre = 0x20;
constexpr uint8_t lsr_temt = 0x40;

constexpr uint8_t msr_dcts = 0x01;
constexpr uint8_t msr_ddsr = 0x02;
constexpr uint8_t msr_teri = 0x04;
constexpr uint8_t msr_ddcd = 0x08;
constexpr uint8_t msr_deltas = 0x0F;
constexpr uint8_t msr_cts = 0x10;
constexpr uint8_t msr_dsr = 0x20;
constexpr uint8_t msr_ri = 0x40;
constexpr uint8_t msr_dcd = 0x80;

// Outside loopback the far side holds CTS, DSR and DCD on and RI off, as a cable
// that ties them to the other end's outputs would.
constexpr uint8_t far_side_inputs = msr_cts | msr_dsr | msr_dcd;

}  // namespace

Uart8250::Uart8250(uint16_t base, InterruptLine irq, Connect connect)
    : base_(base), irq_(irq), connect_(std::move(connect)) {
    msr_ = modem_inputs();
}

// The far side, opened at the format the registers hold: at the first access, that
// of a reset (the latch at 12, LCR 0: 9600 baud, five data bits), which is what the
// chip would put on the wire if the program sent before setting it.
SerialLine* Uart8250::line() {
    if (!line_ && connect_) [[unlikely]]
        connect_line();
    return line_;
}

void Uart8250::connect_line() {
    const LineSettings format = settings();
    line_ = connect_(format);
    if (line_) told_format_ = format;
}

uint8_t Uart8250::read_port(uint16_t port) {
    line();
    uint8_t value = 0;
    bool sources_changed = false;  // a read that clears what may interrupt
    switch (static_cast<uint16_t>(port - base_) & 7) {
        case rbr_thr_dll:
            value = (lcr_ & lcr_dlab) ? dll_ : read_rbr();  // which drives the output
            break;
        case ier_dlm:
            value = (lcr_ & lcr_dlab) ? dlm_ : ier_;
            break;
        case iir:
            value = read_iir();
            sources_changed = true;
            break;
        case lcr:
            value = lcr_;
            break;
        case mcr:
            value = mcr_;
            break;
        case lsr:
            lsr_ = static_cast<uint8_t>((lsr_ & ~(lsr_thre | lsr_temt)) | transmitter_status());
            value = lsr_;
            sources_changed = (lsr_ & lsr_errors) != 0;
            lsr_ &= static_cast<uint8_t>(~lsr_errors);
            break;
        case msr:
            value = msr_;
            sources_changed = (msr_ & msr_deltas) != 0;
            msr_ &= static_cast<uint8_t>(~msr_deltas);
            break;
        case scr:
            value = scr_;
            break;
    }
    if (sources_changed) update_irq();
    return value;
}

void Uart8250::write_port(uint16_t port, uint8_t value) {
    line();
    switch (static_cast<uint16_t>(port - base_) & 7) {
        case rbr_thr_dll:
            if (lcr_ & lcr_dlab) {
                dll_ = value;
            } else {
                write_thr(value);
            }
            break;
        case ier_dlm:
            if (lcr_ & lcr_dlab) {
                dlm_ = value;
            } else {
                // Enabling the THRE interrupt while the holding register is empty
                // raises it at once.
                if ((value & ier_thre) && !(ier_ & ier_thre) && (lsr_ & lsr_thre)) {
                    thre_pending_ = true;
                }
                ier_ = value & ier_bits;
            }
            break;
        case lcr:
            write_lcr(value);
            break;
        case mcr:
            write_mcr(value);
            break;
        case scr:
            scr_ = value;
            break;
        default:  // IIR and LSR are read only; MSR writes are ignored
            break;
    }
    update_irq();
}

void Uart8250::poll() {
    if (!line_) return;
    if (held_ && line_->send(*held_)) {
        held_.reset();
        line_stopped_ = false;
        shift_out();
    }
    if (!(lsr_ & lsr_dr)) load_next();
    update_irq();
}

void Uart8250::stop_holding() {
    line_stopped_ = true;
    if (!held_) return;
    held_.reset();
    shift_out();
    update_irq();
}

uint8_t Uart8250::read_rbr() {
    const uint8_t value = rbr_;
    if (lsr_ & lsr_dr) {
        lsr_ &= static_cast<uint8_t>(~lsr_dr);
        // The output falls with the buffer emptied and rises again if the line had
        // another byte: one edge, given to the wire in one call.
        const bool fell = irq_level_ && !output_level();
        load_next();
        if (fell && output_level()) {
            irq_.edge();
        } else {
            update_irq();
        }
    }
    return value;
}

// The one rule of what interrupts: the enabled sources that hold, in the chip's
// priority (line status, received data, THR empty, modem status); iir_none if none.
uint8_t Uart8250::pending_source() const {
    if ((ier_ & ier_rls) && (lsr_ & lsr_errors)) return iir_rls;
    if ((ier_ & ier_rda) && (lsr_ & lsr_dr)) return iir_rda;
    if ((ier_ & ier_thre) && thre_pending_) return iir_thre;
    if ((ier_ & ier_ms) && (msr_ & msr_deltas)) return iir_ms;
    return iir_none;
}

uint8_t Uart8250::read_iir() {
    const uint8_t source = pending_source();
    if (source == iir_thre) thre_pending_ = false;  // reading IIR with THRE as the source clears it
    return source;
}

void Uart8250::write_thr(uint8_t value) {
    if (mcr_ & mcr_loop) {
        receive(value, 0);  // the transmitter is wired to the receiver
    } else if (held_) {
        held_ = value;  // over the byte THR still holds
        return;
    } else if (line_) {
        offer(value);
        if (held_) {
            lsr_ &= static_cast<uint8_t>(~(lsr_thre | lsr_temt));
            thre_pending_ = false;
            return;
        }
    }
    shift_out();
}

// To the line; kept in THR when it cannot take it, dropped when it stopped.
void Uart8250::offer(uint8_t value) {
    if (line_->send(value)) {
        line_stopped_ = false;
    } else if (!line_stopped_) {
        held_ = value;
    }
}

// The byte given to the line leaves THR: THR empty (its interrupt), and with a clock
// the byte on the wire for its time, after the one before it.
void Uart8250::shift_out() {
    if (now_) {
        shifted_out_at_ = std::max(shifted_out_at_, now_()) + character_time();
        transmitter_idle_ = false;
    }
    lsr_ = static_cast<uint8_t>((lsr_ & ~(lsr_thre | lsr_temt)) | transmitter_status());
    thre_pending_ = true;
}

std::chrono::nanoseconds Uart8250::character_time() const {
    const int data_bits = 5 + (lcr_ & 0x03);
    const int parity_bits = (lcr_ & 0x08) ? 1 : 0;
    // Two stop bits, or one and a half with five data bits: counted in half bits.
    const int stop_half_bits = (lcr_ & 0x04) ? (data_bits == 5 ? 3 : 4) : 2;
    const int half_bits = 2 * (1 + data_bits + parity_bits) + stop_half_bits;
    const uint32_t divisor_value = divisor() ? divisor() : 0x10000;
    return std::chrono::nanoseconds(static_cast<int64_t>(half_bits) * divisor_value *
                                    1'000'000'000LL / (2 * 115200LL));
}

uint8_t Uart8250::transmitter_status() const {
    if (held_) return 0;
    if (!now_ || transmitter_idle_) return lsr_thre | lsr_temt;
    const auto now = now_();
    if (now >= shifted_out_at_) {
        transmitter_idle_ = true;  // the clock only goes forward
        return lsr_thre | lsr_temt;
    }
    if (now >= holding_free_at()) return lsr_thre;
    return 0;
}

// The format of LCR and the divisor latch, as a device takes it.
LineSettings Uart8250::settings() const {
    LineSettings settings;
    const uint32_t divisor_value = divisor() ? divisor() : 0x10000;
    settings.bits_per_second = (115200 + divisor_value / 2) / divisor_value;
    settings.data_bits = 5 + (lcr_ & 0x03);
    settings.stop_bits = (lcr_ & 0x04) ? 2 : 1;
    if (lcr_ & 0x08) {
        const bool even = (lcr_ & 0x10) != 0;
        if (lcr_ & 0x20) {
            settings.parity = even ? Parity::space : Parity::mark;  // stick parity
        } else {
            settings.parity = even ? Parity::even : Parity::odd;
        }
    }
    settings.break_on = (lcr_ & 0x40) != 0;
    return settings;
}

void Uart8250::write_lcr(uint8_t value) {
    lcr_ = value;
    if (value & lcr_dlab || !line_) return;
    const LineSettings now = settings();
    if (now != told_format_) {
        told_format_ = now;
        line_->set_format(now);
    }
}

void Uart8250::write_mcr(uint8_t value) {
    mcr_ = value & mcr_bits;
    // Loopback forces the modem outputs to their inactive state.
    const bool loop = (mcr_ & mcr_loop) != 0;
    const bool dtr = !loop && (mcr_ & mcr_dtr);
    const bool rts = !loop && (mcr_ & mcr_rts);
    const int modem = int{dtr} | int{rts} << 1;
    if (line_ && modem != told_modem_) {
        told_modem_ = modem;
        line_->set_modem_control(dtr, rts);
    }
    const uint8_t before = msr_;
    const uint8_t now = modem_inputs();
    uint8_t deltas = 0;
    if ((before ^ now) & msr_cts) deltas |= msr_dcts;
    if ((before ^ now) & msr_dsr) deltas |= msr_ddsr;
    if ((before & msr_ri) && !(now & msr_ri)) deltas |= msr_teri;
    if ((before ^ now) & msr_dcd) deltas |= msr_ddcd;
    msr_ = static_cast<uint8_t>(now | (before & msr_deltas) | deltas);
}

uint8_t Uart8250::modem_inputs() const {
    if (!(mcr_ & mcr_loop)) return far_side_inputs;
    uint8_t inputs = 0;
    if (mcr_ & mcr_rts) inputs |= msr_cts;
    if (mcr_ & mcr_dtr) inputs |= msr_dsr;
    if (mcr_ & mcr_out1) inputs |= msr_ri;
    if (mcr_ & mcr_out2) inputs |= msr_dcd;
    return inputs;
}

void Uart8250::receive(uint8_t data, uint8_t errors) {
    if (lsr_ & lsr_dr) lsr_ |= lsr_oe;  // the unread byte is overwritten
    rbr_ = data;
    lsr_ |= lsr_dr | (errors & lsr_errors);
}

// Called with the receive buffer empty (a read of RBR, the poll): nothing to overrun.
void Uart8250::load_next() {
    if (!line_ || (mcr_ & mcr_loop)) return;  // in loopback the receiver hears only THR
    if (auto received = line_->receive()) {
        rbr_ = received->data;
        lsr_ |= lsr_dr | (received->errors & lsr_errors);
    }
}

bool Uart8250::output_level() const {
    return pending_source() != iir_none && (mcr_ & mcr_out2) && !(mcr_ & mcr_loop);
}

void Uart8250::update_irq() {
    const bool level = output_level();
    if (level != irq_level_) {
        irq_level_ = level;
        irq_(level);
    }
}

}  // namespace pc::chips
