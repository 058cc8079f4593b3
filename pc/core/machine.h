// The machine: owns the PC's devices, powers them on and off.
//
// Principles of operation: the first facade call powers the machine on with the
// configuration the program wired before that call (the user's terminal as console,
// the real clock, COM1/COM2 as named through wire_com, default /dev/ttyS0 and
// /dev/ttyS1), as the PC was on before the program started. The machine reads no
// environment: what the user set there is the program's to read and wire. Tests
// power it on themselves with the devices they need. Power-off happens at exit, at a
// failure of the PC (fatal), or when a test calls power_off(); it restores the
// user's terminal.
//
// Each family of devices installs itself through its install/remove pair, called
// here in a fixed order (cpu and bus first, then the interrupt controller, video,
// console and keyboard, clock, serial ports), and removed in the reverse order.
#ifndef PC_MACHINE_H
#define PC_MACHINE_H

#include <functional>
#include <string>
#include <vector>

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
    bool stdio_on_console = true;  // printf/puts/fgets(stdin) go through the console
    // The UARTs' transmitters take each byte's time on the wire at the programmed
    // rate, as the PC's did. Tests that move big images over a pty may turn it off.
    bool paced_line = true;
    bool vga = true;  // false: an earlier adapter, which does not answer the state query 1Bh
    // A serial device that goes away may be waited for (where the program allows
    // it); false (the program's wire_no_reconnect) ends the program instead.
    bool reconnect = true;
    // The program's name on the user's terminal: the window title's head while the
    // PC shows a notice, the message of a window too small.
    std::string program_name{};

    // The configuration the program wired (wire_*), on the defaults above.
    static Config wired();
};

// The program names COM1 (port 1) or COM2's device before the machine is on; it wins
// over the default in wired(). False for another port, or once on.
bool wire_com(int port, const std::string& device);
// The program says that a lost device is never waited for.
// The program names one more folder the board may read, after those it wired. False
// for an empty name.
bool wire_reading_folder(const std::string& folder);
bool wire_no_reconnect();
// The program runs without a screen: the console is ConsoleKind::batch.
bool wire_batch();
// The program's name (Config::program_name). False once on.
bool wire_program_name(const std::string& name);
// Folders beyond the working one whose files may be read (pc/dos), and the PNG file
// the graphics screen is written to at power-off ("" for none): the program's, set
// and read at any time.
void wire_reading_folders(std::vector<std::string> folders);
std::vector<std::string> reading_folders();  // those, then the ones added
void wire_png_file(std::string path);
const std::string& png_file();

// What the PC reports of itself (pc/fault.h's pc_report, with its strings held).
struct Report {
    int kind = 0;    // pc_report_kind
    int status = 1;  // the program's status, for a failure
    std::string port{};
    std::string device{};
    int error = 0;
    std::string group{};
    int seconds = 0;
    int signal = 0;
    std::string file{};
    std::string package{};
    unsigned long glyph = 0;
    int columns = 0;
    int rows = 0;
};
// The program's: who is told of a failure (and ends the program), and who words
// a notice. Set at any time; empty for none.
void on_fault(std::function<void(const Report&)> handler);
void notice_words(std::function<std::string(const Report&)> words);
// Where a notice is shown: the console's, set at its install.
void show_notices(std::function<void(const std::string&)> show);
// A notice of the PC outside its screen, in the program's words; nullptr clears it.
void notice(const Report* report);
// The program's words for a report, "" without them.
std::string program_words(const Report& report);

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

// A failure of the PC itself (a serial device that cannot be opened or went away, a
// quit signal, no font): the machine is powered off (the user's terminal restored),
// then the program's handler is told, which ends the program. A handler that
// returns, or none, aborts.
[[noreturn, gnu::cold, gnu::noinline]] void fatal(const Report& report);

}  // namespace pc

#endif
