// The machine: owns the PC's devices, powers them on and off.
//
// Principles of operation: the first facade call powers the machine on with the
// configuration of the environment (the user's terminal as console, the real
// clock, COM1/COM2 named by the program through wire_com before that call, else by
// ORBITA_COM1/ORBITA_COM2, default /dev/ttyS0 and /dev/ttyS1), as the PC was on
// before the program started. Tests power it on themselves with the devices they
// need. Power-off happens at exit, or when a test calls power_off(); it restores the
// user's terminal.
//
// Each family of devices installs itself through its install/remove pair, called
// here in a fixed order (cpu and bus first, then the interrupt controller, video,
// console and keyboard, clock, serial ports), and removed in the reverse order.
#ifndef PC_MACHINE_H
#define PC_MACHINE_H

#include <string>
#include <vector>

#include "pc/host/names.h"

namespace pc {

enum class ConsoleKind {
    user_terminal,  // the terminal on standard input/output: raw mode, renderer, keys
    headless,       // the screen model alone; keys come from type_keys()
    batch,          // a session run from a script: the screen model, no keys; what the
                    // program prints goes to standard error too, as lines (pc/batch.h)
};

enum class ClockKind {
    real,    // 18.2 ticks a second from a monotonic clock
    manual,  // ticks only when a test calls tick()
};

struct Config {
    ConsoleKind console = ConsoleKind::user_terminal;
    ClockKind clock = ClockKind::real;
    std::string com1_device = "/dev/ttyS0";
    std::string com2_device = "/dev/ttyS1";
    // The device came from the program (its command line), not from a variable.
    bool com1_named_by_program = false;
    bool com2_named_by_program = false;
    bool stdio_on_console = true;  // printf/puts/fgets(stdin) go through the console
    // The UARTs' transmitters take each byte's time on the wire at the programmed
    // rate, as the PC's did. Tests that move big images over a pty may turn it off.
    bool paced_line = true;
    bool vga = true;  // false: an earlier adapter, which does not answer the state query 1Bh
    // A serial device that goes away may be waited for (where the program allows
    // it); false, from ORBITA_NO_RECONNECT set to 1, yes or true, ends the program
    // instead.
    bool reconnect = true;
    // How the PC's messages name the program and its variables (the devices' is
    // <prefix>COM1, read below).
    host::Names names{"orbita", "ORBITA_"};
    // The program's words in the serial family's texts (UTF-8; "" for none, and the
    // brackets they go in left out): how the program is ended while a lost line is
    // waited for or a stopped one let go, in its notices; what may have stopped a
    // line that takes nothing, in the message that ends the program.
    std::string line_how_to_end;
    std::string line_why_stopped;

    static Config from_environment();
};

// The program names COM1 (port 1) or COM2's device before the machine is on; it wins
// over the environment in from_environment(). False for another port, or once on.
bool wire_com(int port, const std::string& device);
// The program names one more folder the board may read, as one of ORBITA_CARPETAS.
// False for an empty name, or once on.
bool wire_reading_folder(const std::string& folder);
// The program says that a lost device is never waited for (as ORBITA_NO_RECONNECT).
bool wire_no_reconnect();
// The program runs without a screen: the console is ConsoleKind::batch.
bool wire_batch();
// The program's words in the serial family's texts (Config::line_how_to_end and
// line_why_stopped). False once on.
bool wire_line_texts(const std::string& how_to_end, const std::string& why_stopped);

// The environment beyond the wiring, read when asked (a test may change it between
// uses). Every ORBITA_* variable is read in machine.cpp and nowhere else.
std::vector<std::string> reading_folders();  // ORBITA_CARPETAS split at ':', the wired ones
std::string png_file();                      // ORBITA_PNG, "" for none
std::string sysfs_root();                    // ORBITA_SYSFS, else /sys (a fake tree in tests)
std::string dev_root();                      // ORBITA_DEV, else /dev

void power_on(const Config& config);
void power_off();
bool powered();
void ensure_on();  // powers on from the environment the first time
// The first step of every facade call: the machine on, what the program printed on
// the console, then what waits delivered.
void enter();
// The same for an operation that neither shows nor looks at the screen (the
// processor's flag, the ports of chips other than the screen's): printed output may
// stay in the stream's buffer.
void enter_off_screen();
const Config& config();

// Ends the program for a failure of the PC itself (a serial device that cannot be
// opened or went away): the user's terminal is restored, then the message is
// printed on standard error, and the program exits with the status.
[[noreturn, gnu::cold, gnu::noinline]] void fatal(const std::string& message, int status = 1);

}  // namespace pc

#endif
