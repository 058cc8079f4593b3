// Power on and off, in a fixed order; the program's wiring; a failure of the PC
// itself handed to the program.
#include "pc/core/machine.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "pc/core/bus.h"
#include "pc/core/cpu.h"
#include "pc/core/devices.h"
#include "pc/host/stdio_streams.h"

namespace pc {
namespace {

// A copy of what the last power_on() was given; it outlives power_off(), so config() still answers
// then.
Config current;
bool on = false;
std::string wired_com[2];  // COM1 and COM2 as the program named them, or empty
bool wired_no_reconnect = false;
bool wired_batch = false;
std::string wired_name;

void power_off_at_exit() {
    power_off();
}

std::vector<std::string> folders;        // the program's list, replaced whole
std::vector<std::string> added_folders;  // one at a time, after them
std::string png;
std::function<void(const Report&)> fault_handler;
std::function<std::string(const Report&)> words;
std::function<void(const std::string&)> shown_at;

}  // namespace

// An empty name leaves the Config default standing, so wiring "" for COM1 gives /dev/ttyS0 again.
// Batch turns reconnect off by itself, whether or not wire_no_reconnect() was called.
Config Config::wired() {
    Config config;
    if (!wired_com[0].empty()) config.com1_device = wired_com[0];
    if (!wired_com[1].empty()) config.com2_device = wired_com[1];
    if (wired_no_reconnect) config.reconnect = false;
    config.program_name = wired_name;
    if (wired_batch) {
        config.console = ConsoleKind::batch;
        config.reconnect = false;
    }
    return config;
}

void wire_reading_folders(std::vector<std::string> given) {
    folders = std::move(given);
}

std::vector<std::string> reading_folders() {
    std::vector<std::string> all = folders;
    all.insert(all.end(), added_folders.begin(), added_folders.end());
    return all;
}

void wire_png_file(std::string path) {
    png = std::move(path);
}

const std::string& png_file() {
    return png;
}

void on_fault(std::function<void(const Report&)> handler) {
    fault_handler = std::move(handler);
}

void notice_words(std::function<std::string(const Report&)> given) {
    words = std::move(given);
}

void show_notices(std::function<void(const std::string&)> show) {
    shown_at = std::move(show);
}

std::string program_words(const Report& report) {
    return words ? words(report) : std::string();
}

// An empty string is what clears a notice, so a report given while no words are set clears it too.
void notice(const Report* report) {
    if (!shown_at) return;
    shown_at(report && words ? words(*report) : std::string());
}

// The ports count from 1 and the array from 0: port 2 is stored in wired_com[1]. Once on, a new
// name is refused, since the configuration was already copied.
bool wire_com(int port, const std::string& device) {
    if (on || port < 1 || port > 2) return false;
    wired_com[port - 1] = device;
    return true;
}

bool wire_reading_folder(const std::string& folder) {
    if (folder.empty()) return false;
    added_folders.push_back(folder);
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

bool wire_program_name(const std::string& name) {
    if (on) return false;
    wired_name = name;
    return true;
}

// The resets come before the installs because they empty the vector table and the poll list that
// the installs fill.
void power_on(const Config& config) {
    if (on) power_off();
    current = config;
    cpu::reset();
    bus::reset();
    // Set before the installs, so that an ensure_on() reached from one of them does not start a
    // second power-on.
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
    // Cleared before the removals: a power_off() reached again from one of them, as through
    // fatal(), returns at once.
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
    // The static's initializer runs once, so further power cycles do not register the exit handler
    // again.
    static const bool registered = (std::atexit(power_off_at_exit), true);
    (void)registered;
    power_on(Config::wired());
}

}  // namespace

// After a power_off() the next call powers on again, with the wired configuration and not the one
// last passed to power_on().
void ensure_on() {
    if (!on) [[unlikely]]
        power_on_first();
}

const Config& config() {
    return current;
}

void enter() {
    ensure_on();
    // Printed text goes first, so that handlers run by service() find it already taken from the
    // stream.
    host::stdio_streams::sync();
    cpu::service();
}

void enter_off_screen() {
    ensure_on();
    cpu::service();
}

void fatal(const Report& report) {
    power_off();
    // abort() need not flush the streams, so what stdout still holds is written here.
    std::fflush(stdout);
    if (fault_handler) fault_handler(report);
    std::fprintf(stderr, "pc: failure %d (port %s, device %s, errno %d) not handled\n", report.kind,
                 report.port.c_str(), report.device.c_str(), report.error);
    std::abort();
}

}  // namespace pc
