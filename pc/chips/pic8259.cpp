// The 8259A interrupt controller, after the Intel 8259A Programmable Interrupt
// Controller datasheet (order number 231468).
//
// Port 0x20, write (A0 = 0):
//   ICW1  bit4 = 1: bit0 IC4 (ICW4 follows), bit1 SNGL (no ICW3), bit3 LTIM (level
//         triggered; not modelled, the PC runs edge triggered)
//   OCW2  bit4 = 0, bit3 = 0: bit7 R (rotate; taken as the plain EOI), bit6 SL
//         (specific: bits 2-0 name the level), bit5 EOI
//   OCW3  bit4 = 0, bit3 = 1: bit1 RR (read register), bit0 RIS (1 ISR, 0 IRR);
//         poll and special mask mode are not modelled
// Port 0x20, read: IRR or ISR as OCW3 chose (IRR after ICW1).
// Port 0x21, write: ICW2 (bits 7-3 vector base), ICW3, ICW4 while initialising
//         (ICW3/ICW4 taken and ignored: single master, normal EOI), else OCW1 (mask).
// Port 0x21, read: the mask.
#include "pc/chips/pic8259.h"

#include <bit>

namespace pc::chips {
namespace {

constexpr uint8_t icw1_flag = 0x10;
constexpr uint8_t icw1_ic4 = 0x01;
constexpr uint8_t icw1_sngl = 0x02;
constexpr uint8_t ocw3_flag = 0x08;
constexpr uint8_t ocw3_rr = 0x02;
constexpr uint8_t ocw3_ris = 0x01;
constexpr uint8_t ocw2_eoi = 0x20;
constexpr uint8_t ocw2_sl = 0x40;
constexpr uint8_t ocw2_level = 0x07;

// Lowest-numbered set bit (the highest priority), or 8 when none is set.
int highest(uint8_t bits) {
    return bits ? std::countr_zero(bits) : 8;
}

}  // namespace

void Pic8259::set_line(int line, bool high) {
    const uint8_t bit = static_cast<uint8_t>(1u << (line & 7));
    const bool was_high = (levels_ & bit) != 0;
    if (high && !was_high) {
        levels_ |= bit;
        irr_ |= bit;
    } else if (!high && was_high) {
        levels_ &= static_cast<uint8_t>(~bit);
        if (irr_ & bit) {  // withdrawn before acknowledge
            if (!(imr_ & bit) && (line & 7) < highest(isr_)) spurious_ = true;
            irr_ &= static_cast<uint8_t>(~bit);
        }
    }
}

int Pic8259::acknowledge() {
    const int line = highest(irr_ & static_cast<uint8_t>(~imr_));
    if (line >= highest(isr_)) {  // nothing, or blocked by a level in service
        if (!spurious_) return -1;
        spurious_ = false;
        return vector_base_ + 7;
    }
    spurious_ = false;
    const uint8_t bit = static_cast<uint8_t>(1u << line);
    irr_ &= static_cast<uint8_t>(~bit);
    isr_ |= bit;
    return vector_base_ + line;
}

uint8_t Pic8259::read_port(uint16_t port) {
    if (port & 1) return imr_;
    return read_isr_ ? isr_ : irr_;
}

void Pic8259::write_port(uint16_t port, uint8_t value) {
    if (!(port & 1)) {
        command(value);
        return;
    }
    switch (init_) {
        case Init::icw2:
            vector_base_ = value & 0xF8;
            init_ = !single_ ? Init::icw3 : icw4_needed_ ? Init::icw4 : Init::none;
            return;
        case Init::icw3:
            init_ = icw4_needed_ ? Init::icw4 : Init::none;
            return;
        case Init::icw4:
            init_ = Init::none;
            return;
        case Init::none:
            imr_ = value;
            return;
    }
}

void Pic8259::command(uint8_t value) {
    if (value & icw1_flag) {
        // Initialisation: the mask and the edge sense are cleared, IRR is selected
        // for reading; the requests and lines in service start afresh.
        imr_ = 0;
        irr_ = 0;
        isr_ = 0;
        levels_ = 0;
        read_isr_ = false;
        spurious_ = false;
        single_ = (value & icw1_sngl) != 0;
        icw4_needed_ = (value & icw1_ic4) != 0;
        init_ = Init::icw2;
        return;
    }
    if (value & ocw3_flag) {
        if (value & ocw3_rr) read_isr_ = (value & ocw3_ris) != 0;
        return;
    }
    if (value & ocw2_eoi) {
        end_of_interrupt((value & ocw2_sl) ? (value & ocw2_level) : highest(isr_));
    }
}

void Pic8259::end_of_interrupt(int line) {
    if (line < 8) isr_ &= static_cast<uint8_t>(~(1u << line));
}

}  // namespace pc::chips
