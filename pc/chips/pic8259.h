// The master 8259A programmable interrupt controller of the PC, ports 0x20-0x21.
//
// Principles of operation: eight request lines IR0-IR7, edge triggered as the PC's
// BIOS programs it (ICW1 0x13: edge, single, ICW4 needed; ICW2 0x08: IR0 -> vector 8).
// A rising edge on a line sets its request bit, masked or not. The request must
// stay high until the processor acknowledges it: a line that falls before then
// withdraws its request, and if that request was already interrupting the
// processor, the acknowledge finds nothing and answers with IR7 (vector 0Fh) as a
// spurious interrupt, setting no in-service bit. The acknowledge takes the
// highest-priority request (IR0 highest, fixed priority) that is unmasked and not
// blocked by a line of equal or higher priority in service, sets its in-service
// bit and gives the vector. An end of interrupt command clears an in-service bit.
//
//   set_line(n, level)   the wire from a chip; program thread only
//   acknowledge()        the vector to run now, or -1 (the CPU's controller hook)
//   read_port/write_port 0x20: commands (ICW1, OCW2 EOI, OCW3 read select) and the
//                        IRR/ISR read; 0x21: the mask (OCW1) and ICW2-ICW4
// Initial state: as a PC BIOS leaves it, vector base 8, mask 0xB8 (IR0 timer,
// IR1 keyboard, IR2 cascade, IR6 diskette unmasked).
#ifndef PC_CHIPS_PIC8259_H
#define PC_CHIPS_PIC8259_H

#include <cstdint>

#include "pc/chips/bus_device.h"

namespace pc::chips {

class Pic8259 final : public PortDevice {
  public:
    static constexpr uint16_t command_port = 0x20;
    static constexpr uint16_t data_port = 0x21;
    static constexpr uint8_t bios_mask = 0xB8;
    static constexpr uint8_t bios_vector_base = 0x08;

    void set_line(int line, bool high);
    int acknowledge();

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;

    uint8_t imr() const { return imr_; }
    uint8_t irr() const { return irr_; }
    uint8_t isr() const { return isr_; }

  private:
    enum class Init { none, icw2, icw3, icw4 };

    void command(uint8_t value);
    void end_of_interrupt(int line);

    uint8_t imr_ = bios_mask;  // interrupt mask register: bit n set = IRn masked
    uint8_t irr_ = 0;          // interrupt request register
    uint8_t isr_ = 0;          // in-service register
    uint8_t levels_ = 0;       // the lines as they are now (for the edges)
    uint8_t vector_base_ = bios_vector_base;
    bool read_isr_ = false;    // OCW3: port 0x20 reads ISR, else IRR
    bool spurious_ = false;    // a withdrawn request had interrupted the processor
    bool single_ = true;       // ICW1 SNGL: no ICW3
    bool icw4_needed_ = true;  // ICW1 IC4
    Init init_ = Init::none;
};

}  // namespace pc::chips

#endif
