// The UART's side of a tty: its run set out, its format translated.
#include "pc/serial/tty_port.h"

#include <utility>

namespace pc::serial {
namespace {

// Translated by name, not by cast, so the two enums need not number their values alike.
host::Parity parity(chips::Parity parity) {
    switch (parity) {
        case chips::Parity::odd:
            return host::Parity::odd;
        case chips::Parity::even:
            return host::Parity::even;
        case chips::Parity::mark:
            return host::Parity::mark;
        case chips::Parity::space:
            return host::Parity::space;
        case chips::Parity::none:
            break;
    }
    // Reached for none, and for a value outside the enum, which so also goes out without parity.
    return host::Parity::none;
}

// The values are matched by position, so their order here must follow that of host::LineFormat.
host::LineFormat format_of(const chips::LineSettings& settings) {
    return {settings.data_bits, settings.stop_bits, parity(settings.parity),
            settings.bits_per_second, settings.break_on};
}

}  // namespace

TtyPort::TtyPort(const std::string& device, const LineSettings& format,
                 std::function<void()> on_failure)
    : tty_(device, format_of(format), std::move(on_failure)) {}

// The error flags pass through untranslated, unlike the parity, so both sides must give them the
// same meaning.
std::optional<chips::SerialLine::Received> TtyPort::receive() {
    const auto got = tty_.receive();
    if (!got) return std::nullopt;
    return Received{got->data, got->errors};
}

// Break travels as part of the format, so switching it on or off also hands the tty the whole
// format again.
void TtyPort::set_format(const LineSettings& settings) {
    tty_.set_format(format_of(settings));
}

}  // namespace pc::serial
