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

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

namespace pc::host {
namespace {

// The first line of a sysfs attribute, without its line end; empty when unreadable.
std::string attribute(const std::string& file) {
    std::string line;
    if (std::FILE* in = std::fopen(file.c_str(), "re")) {
        char text[256];
        if (std::fgets(text, sizeof text, in)) line = text;
        std::fclose(in);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

// The last part of a path, and what comes before it ("" for none).
std::string last_part(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The path with every link resolved; nothing when it does not lead anywhere.
std::optional<std::string> real(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// Where a link points, as written in it.
std::optional<std::string> link_of(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return std::nullopt;
    return std::string(target, static_cast<size_t>(n));
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The names in a folder, "." and ".." left out; nothing when it cannot be read.
std::optional<std::vector<std::string>> names_in(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// ttyS2 before ttyS10: the name's trailing number compared as a number.
std::tuple<std::string, unsigned long, std::string> order_of(const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    const unsigned long number =
        digits < name.size() ? std::strtoul(name.c_str() + digits, nullptr, 10) : 0;
    return {name.substr(0, digits), number, name};
}

// A folder strictly inside top (both resolved, without a trailing slash).
bool inside(const std::string& path, const std::string& top) {
    return path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
           (top.empty() || top.back() == '/' || path[top.size()] == '/');
}

std::string driver_of(std::string hardware, const std::string& top) {
    for (; inside(hardware, top); hardware = parent(hardware)) {
        const auto driver = link_of(hardware + "/driver");
        if (!driver) continue;
        if (last_part(parent(parent(*driver))) == "serial-base") continue;
        return last_part(*driver);
    }
    return "";
}

void usb_of(std::string hardware, const std::string& top, SerialDevice& device) {
    for (; inside(hardware, top); hardware = parent(hardware)) {
        if (!exists(hardware + "/idVendor")) continue;
        device.usb_id =
            attribute(hardware + "/idVendor") + ":" + attribute(hardware + "/idProduct");
        const std::string maker = attribute(hardware + "/manufacturer");
        const std::string product = attribute(hardware + "/product");
        device.usb_name =
            maker.empty() || product.empty() ? maker + product : maker + " " + product;
        return;
    }
}

}  // namespace

std::optional<std::vector<SerialDevice>> list_serial_devices(const std::string& sysfs,
                                                             const std::string& dev) {
    const std::string top = real(sysfs).value_or(sysfs);
    const std::string class_tty = sysfs + "/class/tty";
    const auto ttys = names_in(class_tty);
    if (!ttys) return std::nullopt;

    std::map<std::string, SerialDevice> found;  // by tty name
    for (const std::string& name : *ttys) {
        const std::string entry = class_tty + "/" + name;
        const auto hardware = real(entry + "/device");
        if (!hardware) continue;
        if (attribute(entry + "/type") == "0") continue;
        SerialDevice device;
        device.device = dev + "/" + name;
        struct stat status {};
        if (::lstat(device.device.c_str(), &status) != 0) continue;
        device.driver = driver_of(*hardware, top);
        usb_of(*hardware, top, device);
        found.emplace(name, device);
    }

    std::vector<SerialDevice> list;
    std::map<std::string, bool> named;  // ttys that have a stable name
    const std::string by_id = dev + "/serial/by-id";
    for (const std::string& link : names_in(by_id).value_or(std::vector<std::string>{})) {
        const auto target = link_of(by_id + "/" + link);
        if (!target) continue;
        const std::string name = last_part(*target);
        auto known = found.find(name);
        SerialDevice device = known != found.end() ? known->second : SerialDevice{};
        if (known == found.end()) device.device = dev + "/" + name;
        device.by_id = by_id + "/" + link;
        list.push_back(device);
        named[name] = true;
    }
    for (const auto& [name, device] : found) {
        if (!named.count(name)) list.push_back(device);
    }

    std::sort(list.begin(), list.end(), [](const SerialDevice& a, const SerialDevice& b) {
        const auto key = [](const SerialDevice& d) {
            return std::make_tuple(order_of(last_part(d.device)), d.by_id);
        };
        return key(a) < key(b);
    });
    return list;
}

}  // namespace pc::host
