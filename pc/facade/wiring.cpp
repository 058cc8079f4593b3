// wiring.h: the COM ports' devices named before power-on, and the host's list;
// bios.h's comdevice: the device behind each port, as the machine was wired.
#include <pc/bios.h>
#include <pc/wiring.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/core/machine.h"
#include "pc/host/files.h"
#include "pc/host/printable.h"
#include "pc/host/serial_devices.h"

namespace {

std::vector<pc::host::SerialDevice> found;
std::vector<serial_device> entries;

// A root as given, without its trailing slashes; the default for none.
std::string root(const char* given, const char* otherwise) {
    std::string value = given && *given ? given : otherwise;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
}

}  // namespace

extern "C" int wire_com(int port, const char* device) {
    return pc::wire_com(port, device ? device : "") ? 0 : -1;
}

extern "C" int wire_reading_folder(const char* folder) {
    return pc::wire_reading_folder(folder ? folder : "") ? 0 : -1;
}

extern "C" int wire_standard_streams(void) {
    return pc::host::files::open_standard_streams() ? 0 : -1;
}

extern "C" int wire_no_reconnect(void) {
    return pc::wire_no_reconnect() ? 0 : -1;
}

extern "C" const char* comdevice(int com_nr) {
    pc::enter();
    if (com_nr == 1) return pc::config().com1_device.c_str();
    if (com_nr == 2) return pc::config().com2_device.c_str();
    return nullptr;
}

extern "C" int wire_program_name(const char* name) {
    return pc::wire_program_name(name ? name : "") ? 0 : -1;
}

extern "C" void wire_reading_folders(const char* folders) {
    std::vector<std::string> split;
    const std::string text = folders ? folders : "";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) split.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    pc::wire_reading_folders(std::move(split));
}

extern "C" void wire_png(const char* path) {
    pc::wire_png_file(path ? path : "");
}

extern "C" int serial_devices(const char* sys_root, const char* dev_root,
                              const struct serial_device** list) {
    auto devices = pc::host::list_serial_devices(root(sys_root, "/sys"), root(dev_root, "/dev"));
    entries.clear();
    found = devices ? std::move(*devices) : std::vector<pc::host::SerialDevice>{};
    // For the user's terminal: what an adapter's EEPROM or a device's name says may
    // hold control characters, shown escaped.
    for (auto& d : found) {
        for (std::string* text : {&d.by_id, &d.device, &d.driver, &d.usb_id, &d.usb_name})
            *text = pc::host::printable(*text);
    }
    for (const auto& d : found) {
        entries.push_back({d.by_id.c_str(), d.device.c_str(), d.driver.c_str(), d.usb_id.c_str(),
                           d.usb_name.c_str()});
    }
    if (list) *list = entries.data();
    return devices ? static_cast<int>(entries.size()) : -1;
}
