// Power on and off, in a fixed order; the exit path for failures of the PC itself.
#include "pc/core/machine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pc/core/bus.h"
#include "pc/core/cpu.h"
#include "pc/core/devices.h"
#include "pc/host/stdio_streams.h"

namespace pc {
namespace {

Config current;
bool on = false;
std::string wired[2];  // COM1 and COM2 as the program named them, or empty
bool wired_no_reconnect = false;
bool wired_batch = false;
std::vector<std::string> wired_folders;  // --path: more folders the board may read
std::string wired_how_to_end;
std::string wired_why_stopped;

void power_off_at_exit() {
    power_off();
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A variable that turns something on: 1, yes or true, in any case.
bool says_yes(std::string value) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "1" || value == "yes" || value == "true";
}

std::string root(const char* name, const char* otherwise) {
    std::string value = variable(name);
    if (value.empty()) value = otherwise;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
}

}  // namespace

Config Config::from_environment() {
    Config config;
    // The names the devices' messages give (ORBITA_COM1, ORBITA_COM2).
    const std::string com1 = variable((config.names.variable_prefix + "COM1").c_str());
    const std::string com2 = variable((config.names.variable_prefix + "COM2").c_str());
    if (!com1.empty()) config.com1_device = com1;
    if (!com2.empty()) config.com2_device = com2;
    config.com1_named_by_program = !wired[0].empty();
    config.com2_named_by_program = !wired[1].empty();
    if (config.com1_named_by_program) config.com1_device = wired[0];
    if (config.com2_named_by_program) config.com2_device = wired[1];
    if (says_yes(variable("ORBITA_NO_RECONNECT"))) config.reconnect = false;
    if (wired_no_reconnect) config.reconnect = false;
    if (wired_batch) {
        config.console = ConsoleKind::batch;
        config.reconnect = false;
    }
    config.line_how_to_end = wired_how_to_end;
    config.line_why_stopped = wired_why_stopped;
    return config;
}

std::vector<std::string> reading_folders() {
    std::vector<std::string> folders;
    const std::string text = variable("ORBITA_CARPETAS");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) folders.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    folders.insert(folders.end(), wired_folders.begin(), wired_folders.end());
    return folders;
}

std::string png_file() {
    return variable("ORBITA_PNG");
}

std::string sysfs_root() {
    return root("ORBITA_SYSFS", "/sys");
}

std::string dev_root() {
    return root("ORBITA_DEV", "/dev");
}

bool wire_com(int port, const std::string& device) {
    if (on || port < 1 || port > 2) return false;
    wired[port - 1] = device;
    return true;
}

bool wire_reading_folder(const std::string& folder) {
    if (on || folder.empty()) return false;
    wired_folders.push_back(folder);
    return true;
}

bool wire_no_reconnect() {
    if (on) return false;
    wired_no_reconnect = true;
    return true;
}

bool wire_batch() {
    if (on) return false;
    wired_batch = true;
    return true;
}

bool wire_line_texts(const std::string& how_to_end, const std::string& why_stopped) {
    if (on) return false;
    wired_how_to_end = how_to_end;
    wired_why_stopped = why_stopped;
    return true;
}

void power_on(const Config& config) {
    if (on) power_off();
    current = config;
    cpu::reset();
    bus::reset();
    on = true;
    install_interrupt_controller(current);
    install_video(current);
    install_console(current);
    install_clock(current);
    install_serial(current);
}

void power_off() {
    if (!on) return;
    host::stdio_streams::sync();  // the last of what was printed, while the console is there
    on = false;
    remove_serial();
    remove_clock();
    remove_console();
    remove_video();
    remove_interrupt_controller();
    bus::reset();
    cpu::reset();
}

bool powered() {
    return on;
}

namespace {

[[gnu::noinline, gnu::cold]] void power_on_first() {
    static const bool registered = (std::atexit(power_off_at_exit), true);
    (void)registered;
    power_on(Config::from_environment());
}

}  // namespace

void ensure_on() {
    if (!on) [[unlikely]]
        power_on_first();
}

const Config& config() {
    return current;
}

void enter() {
    ensure_on();
    host::stdio_streams::sync();
    cpu::service();
}

void enter_off_screen() {
    ensure_on();
    cpu::service();
}

void fatal(const std::string& message, int status) {
    power_off();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(status);
}

}  // namespace pc
