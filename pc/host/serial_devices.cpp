// The kernel's serial devices from sysfs, and their stable names from udev.
//
// What sysfs looks like, and the quirks met:
// - class/tty/NAME is a link into devices/; its "device" link is the hardware behind
//   the tty. Virtual consoles, ptmx and the pty slaves have no "device".
// - Since Linux 6.5 a serial-core port's "device" is a port of the serial-base bus
//   (driver "port"), a child of the UART's own device: the driver that says what the
//   port is sits on a parent, so the walk goes up past serial-base drivers.
// - A USB adapter's tty sits under the USB interface, under the USB device whose
//   directory holds idVendor, idProduct, manufacturer and product.
// - The 8250 driver registers ttyS0..ttyS(nr_uarts - 1) whether or not a UART is
//   there; the "type" of those without one reads 0 (PORT_UNKNOWN).
// - The by-id links are relative ("../../ttyUSB0"): the last part names the tty.
#include "pc/host/serial_devices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <tuple>

namespace pc::host {
namespace {

namespace fs = std::filesystem;

// The first line of a sysfs attribute, without its line end; empty when unreadable.
std::string attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

// ttyS2 before ttyS10: the name's trailing number compared as a number.
std::tuple<std::string, unsigned long, std::string> order_of(const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    const unsigned long number =
        digits < name.size() ? std::strtoul(name.c_str() + digits, nullptr, 10) : 0;
    return {name.substr(0, digits), number, name};
}

bool under(const fs::path& path, const fs::path& top) {
    auto [end, rest] = std::mismatch(top.begin(), top.end(), path.begin(), path.end());
    return end == top.end();
}

std::string driver_of(fs::path hardware, const fs::path& top) {
    std::error_code error;
    for (; under(hardware, top) && hardware != top; hardware = hardware.parent_path()) {
        const fs::path driver = fs::read_symlink(hardware / "driver", error);
        if (error) continue;
        if (driver.parent_path().parent_path().filename() == "serial-base") continue;
        return driver.filename().string();
    }
    return "";
}

void usb_of(fs::path hardware, const fs::path& top, SerialDevice& device) {
    std::error_code error;
    for (; under(hardware, top) && hardware != top; hardware = hardware.parent_path()) {
        if (!fs::exists(hardware / "idVendor", error)) continue;
        device.usb_id = attribute(hardware / "idVendor") + ":" + attribute(hardware / "idProduct");
        const std::string maker = attribute(hardware / "manufacturer");
        const std::string product = attribute(hardware / "product");
        device.usb_name =
            maker.empty() || product.empty() ? maker + product : maker + " " + product;
        return;
    }
}

}  // namespace

std::optional<std::vector<SerialDevice>> list_serial_devices(const std::string& sysfs,
                                                             const std::string& dev) {
    std::error_code error;
    const fs::path top = fs::canonical(sysfs, error);
    fs::directory_iterator ttys(fs::path(sysfs) / "class" / "tty", error);
    if (error) return std::nullopt;

    std::map<std::string, SerialDevice> found;  // by tty name
    for (; ttys != fs::directory_iterator(); ttys.increment(error)) {
        const fs::directory_entry& entry = *ttys;
        const std::string name = entry.path().filename().string();
        const fs::path hardware = fs::canonical(entry.path() / "device", error);
        if (error) continue;
        if (attribute(entry.path() / "type") == "0") continue;
        SerialDevice device;
        device.device = dev + "/" + name;
        if (!fs::exists(fs::symlink_status(device.device, error))) continue;
        device.driver = driver_of(hardware, top);
        usb_of(hardware, top, device);
        found.emplace(name, device);
    }

    std::vector<SerialDevice> list;
    std::map<std::string, bool> named;  // ttys that have a stable name
    const std::string by_id = dev + "/serial/by-id";
    fs::directory_iterator links(by_id, error);
    for (; links != fs::directory_iterator(); links.increment(error)) {
        const fs::directory_entry& entry = *links;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error) continue;
        const std::string name = target.filename().string();
        auto known = found.find(name);
        SerialDevice device = known != found.end() ? known->second : SerialDevice{};
        if (known == found.end()) device.device = dev + "/" + name;
        device.by_id = by_id + "/" + entry.path().filename().string();
        list.push_back(device);
        named[name] = true;
    }
    for (const auto& [name, device] : found) {
        if (!named.count(name)) list.push_back(device);
    }

    std::sort(list.begin(), list.end(), [](const SerialDevice& a, const SerialDevice& b) {
        const auto key = [](const SerialDevice& d) {
            return std::make_tuple(order_of(fs::path(d.device).filename().string()), d.by_id);
        };
        return key(a) < key(b);
    });
    return list;
}

}  // namespace pc::host
