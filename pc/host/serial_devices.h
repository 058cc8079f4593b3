// The host's serial devices, as the kernel describes them: for the user choosing
// which device stands behind COM1 or COM2.
//
// Principles of operation: every tty of the kernel's tty class that has a device
// behind it (virtual consoles and ptys have none) and a node under /dev is one; a
// serial-core port whose UART type is 0 is a port no UART answers at (the legacy
// ttyS1..ttyS31) and is left out. The stable names are the links of
// /dev/serial/by-id, which udev makes for USB adapters; a link to a device that is
// not listed is kept, with nothing known of it. Read on the caller's thread, once per
// call; nothing is cached.
//
//   list_serial_devices(sysfs, dev)  one entry per stable name, and one per device
//                                    without one, by device (ttyS2 before ttyS10);
//                                    nothing when sysfs/class/tty cannot be read
#ifndef PC_HOST_SERIAL_DEVICES_H
#define PC_HOST_SERIAL_DEVICES_H

#include <optional>
#include <string>
#include <vector>

namespace pc::host {

struct SerialDevice {
    std::string by_id;     // dev/serial/by-id/NAME, or empty where there is none
    std::string device;    // dev/ttyUSB0: what the stable name points to
    std::string driver;    // the kernel's driver (ftdi_sio, cdc_acm, serial), or empty
    std::string usb_id;    // the USB vendor and product, "0403:6001", or empty
    std::string usb_name;  // the USB device's manufacturer and product strings, or empty
};

std::optional<std::vector<SerialDevice>> list_serial_devices(const std::string& sysfs,
                                                             const std::string& dev);

}  // namespace pc::host

#endif
