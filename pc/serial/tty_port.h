// A Linux tty as the far side of a UART: the host's TtyLine (pc/host/tty_line.h)
// behind the chips' SerialLine, the UART's format translated into the tty's.
// What the UART and the serial family call goes to the tty as it is. Program thread
// only.
#ifndef PC_SERIAL_TTY_PORT_H
#define PC_SERIAL_TTY_PORT_H

#include <functional>
#include <optional>
#include <string>

#include "pc/chips/serial_line.h"
#include "pc/host/tty_line.h"

namespace pc::serial {

class TtyPort final : public chips::SerialLine {
  public:
    // As TtyLine's: throws host::TtyLine::OpenError with the errno.
    TtyPort(const std::string& device, const LineSettings& format,
            std::function<void()> on_failure);

    bool send(uint8_t byte) override { return tty_.send(byte); }
    std::optional<Received> receive() override;
    void set_format(const LineSettings& settings) override;
    void set_modem_control(bool dtr, bool rts) override { tty_.set_modem_control(dtr, rts); }
    std::optional<int> lost() const override { return tty_.lost(); }
    bool come_back() override { return tty_.come_back(); }

  private:
    host::TtyLine tty_;
};

}  // namespace pc::serial

#endif
