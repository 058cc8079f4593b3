// The command line as a user types it: the device named there, the list of the
// machine's serial ports, the help and the wrong options.
#include <gtest/gtest.h>

#include <fstream>

#include "linea.h"
#include "tmux_session.h"
#include "texts.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::kActionMenuHelp;
using e2e::kPortMenuHelp;
using e2e::kTerminal;
using e2e::quote;
using e2e::rtrim;

const char* const kUso =
    "Uso: orbita [OPCIONES] [DISPOSITIVO]\n"
    "     orbita --batch ACCI\xC3\x93N [--send FICHERO]... [OPCIONES] [DISPOSITIVO]\n"
    "     orbita --list | --help | --version\n";

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            e2e::fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string orbita() const { return quote(e2e::binary("orbita").string()); }
    // Runs orbita with the arguments (as the shell takes them) outside a terminal.
    struct Salida {
        int status;
        std::string out, err;
    };
    Salida run(const std::string& arguments, const std::string& environment = "") {
        const fs::path out = folder_ / "out", err = folder_ / "err";
        const std::string status =
            e2e::run(environment + " " + orbita() + " " + arguments + " >" + quote(out.string()) +
                     " 2>" + quote(err.string()) + "; echo $?");
        return {std::stoi(status), read(out), read(err)};
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void file(const fs::path& name, const std::string& contents) {
        fs::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name) << contents << "\n";
    }
    void link(const fs::path& name, const std::string& target) {
        fs::create_directories((folder_ / name).parent_path());
        fs::create_symlink(target, folder_ / name);
    }
    fs::path folder_;
};

// A key typed in the terminal reaches the far side of the line, and what it sends is
// shown: the device the command line named is the port.
void reaches(e2e::Session& s, e2e::Linea& linea, const std::string& port_keys) {
    ASSERT_TRUE(s.wait_for(kPortMenuHelp)) << s.screen();
    s.keys(port_keys);
    ASSERT_TRUE(s.wait_for(kActionMenuHelp)) << s.screen();
    s.literal("t");
    ASSERT_TRUE(s.wait_for(kTerminal)) << s.screen();
    s.literal("x");
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{'x'});
    linea.write("hola\r\n");
    EXPECT_TRUE(s.wait_for("hola")) << s.screen();
    s.keys("C-s");
    ASSERT_TRUE(s.wait_until([&](const std::string&) { return s.ended(); }));
    EXPECT_EQ(s.exit_status(), 0);
}

TEST_F(CommandLine, TheDeviceNamedOnTheCommandLineIsThePort) {
    // COM1 is the first of the port menu (Enter), COM2 the second (Right, Enter). A
    // variable naming a device that is not there shows that the option wins over it.
    struct Caso {
        std::string environment, arguments, port_keys;
    } casos[] = {
        {"env -u ORBITA_COM1 -u ORBITA_COM2", "DEV", "Enter"},
        {"ORBITA_COM1=/dev/no-existe", "--com1=DEV", "Enter"},
        {"ORBITA_COM2=/dev/no-existe", "-2 DEV", "Right Enter"},
        {"ORBITA_COM1=/dev/no-existe", "--com2 /dev/no-existe -- DEV", "Enter"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arguments);
        e2e::Linea linea;
        std::string arguments = caso.arguments;
        arguments.replace(arguments.find("DEV"), 3, quote(linea.device()));
        e2e::Session s(caso.environment + " " + orbita() + " " + arguments, folder_);
        reaches(s, linea, caso.port_keys);
    }
}

TEST_F(CommandLine, AStableNameUnderSerialByIdWorksAsTheDevice) {
    e2e::Linea linea;
    const fs::path by_id = folder_ / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00";
    fs::create_directories(by_id.parent_path());
    fs::create_symlink(linea.device(), by_id);
    e2e::Session s("env -u ORBITA_COM1 " + orbita() + " " + quote(by_id.string()), folder_);
    reaches(s, linea, "Enter");
}

// A tree as the kernel and udev make it: an FTDI adapter and an Arduino on USB, each
// with its stable name, a PC's own UART behind a serial-base port, a legacy port no
// UART answers at, a virtual console, and an adapter whose node is not under dev/.
TEST_F(CommandLine, TheListShowsEachSerialDeviceWithWhatTheKernelSays) {
    const std::string usb = "sys/devices/pci0000:00/0000:00:14.0/usb1";
    file(usb + "/1-2/idVendor", "0403");
    file(usb + "/1-2/idProduct", "6001");
    file(usb + "/1-2/manufacturer", "FTDI");
    file(usb + "/1-2/product", "FT232R USB UART");
    link(usb + "/1-2/1-2:1.0/ttyUSB0/driver",
         "../../../../../../../bus/usb-serial/drivers/ftdi_sio");
    link(usb + "/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0/device", "../../../ttyUSB0");
    link("sys/class/tty/ttyUSB0",
         "../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0");
    file(usb + "/1-3/idVendor", "2341");
    file(usb + "/1-3/idProduct", "0043");
    file(usb + "/1-3/manufacturer", "Arduino (www.arduino.cc)");
    link(usb + "/1-3/1-3:1.0/driver", "../../../../../../bus/usb/drivers/cdc_acm");
    link(usb + "/1-3/1-3:1.0/tty/ttyACM0/device", "../../../1-3:1.0");
    link("sys/class/tty/ttyACM0",
         "../../devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0");
    link(usb + "/1-4/1-4:1.0/ttyUSB1/driver", "../../../../../../../bus/usb-serial/drivers/pl2303");
    link(usb + "/1-4/1-4:1.0/ttyUSB1/tty/ttyUSB1/device", "../../../ttyUSB1");
    link("sys/class/tty/ttyUSB1",
         "../../devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/ttyUSB1/tty/ttyUSB1");
    link("sys/devices/pnp0/00:05/driver", "../../../bus/pnp/drivers/serial");
    link("sys/devices/pnp0/00:05/00:05:0/00:05:0.0/driver",
         "../../../../../bus/serial-base/drivers/port");
    link("sys/devices/pnp0/00:05/00:05:0/00:05:0.0/tty/ttyS0/device", "../../../00:05:0.0");
    file("sys/devices/pnp0/00:05/00:05:0/00:05:0.0/tty/ttyS0/type", "4");
    link("sys/class/tty/ttyS0", "../../devices/pnp0/00:05/00:05:0/00:05:0.0/tty/ttyS0");
    const std::string legacy = "sys/devices/platform/serial8250/serial8250:0/serial8250:0.1";
    link(legacy + "/driver", "../../../../../bus/serial-base/drivers/port");
    link(legacy + "/tty/ttyS1/device", "../../../serial8250:0.1");
    file(legacy + "/tty/ttyS1/type", "0");
    link("sys/class/tty/ttyS1", "../../" + legacy.substr(4) + "/tty/ttyS1");
    file("sys/devices/virtual/tty/tty1/dev", "4:1");
    link("sys/class/tty/tty1", "../../devices/virtual/tty/tty1");
    for (const char* node : {"ttyUSB0", "ttyACM0", "ttyS0", "ttyS1", "tty1"}) {
        file(std::string("dev/") + node, "");
    }
    link("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB0");
    link("dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7573-if00", "../../ttyACM0");

    const std::string dev = (folder_ / "dev").string();
    const std::string roots =
        "ORBITA_SYSFS=" + quote((folder_ / "sys").string()) + " ORBITA_DEV=" + quote(dev);
    e2e::Session s(roots + " " + orbita() + " --list", folder_);
    ASSERT_TRUE(s.wait_until([&](const std::string&) { return s.ended(); })) << s.screen();
    EXPECT_EQ(s.exit_status(), 0);
    std::string shown = s.screen_joined();
    shown = shown.substr(0, shown.find(e2e::Session::kAfterward));
    EXPECT_EQ(rtrim(shown.substr(0, shown.find_last_not_of("\n ") + 1)),
              dev + "/serial/by-id/usb-Arduino__www.arduino.cc__0043_7573-if00 -> " + dev +
                  "/ttyACM0  cdc_acm  USB 2341:0043 Arduino (www.arduino.cc)\n" + dev +
                  "/ttyS0  serial\n" + dev +
                  "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 -> " + dev +
                  "/ttyUSB0  ftdi_sio  USB 0403:6001 FTDI FT232R USB UART");

    fs::remove_all(folder_ / "sys" / "class" / "tty");
    fs::create_directories(folder_ / "sys" / "class" / "tty");
    fs::remove_all(folder_ / "dev" / "serial");
    const auto none = run("--list", roots);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "No hay ningún puerto serie.\n");
    const auto unreadable = run("--list", "ORBITA_SYSFS=" + quote((folder_ / "nada").string()));
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.err, "orbita: el núcleo no da la lista de sus puertos serie\n");
}

// An adapter whose EEPROM strings hold escape sequences, a CR or a BEL, and names
// with control characters: each string the list reads (the stable name, the device,
// the driver, the USB numbers and names) shows them escaped, so that nothing in it
// can retitle or clear the user's terminal or hide a line.
TEST_F(CommandLine, TheListShowsControlCharactersInEveryStringItReadsEscaped) {
    const std::string usb = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    const std::string tty =
        "ttyUSB\x07"
        "0";
    file(usb + "/idVendor",
         "04\x1b"
         "03");
    file(usb + "/idProduct", "60\r01");
    file(usb + "/manufacturer",
         "FT\x1b]2;pwned\x07"
         "DI");
    file(usb + "/product",
         "FT232R\rUSB\x9b"
         "2J\xc2\x9b"
         "UART \xc3\xb1");
    link(usb + "/1-2:1.0/" + tty + "/driver",
         "../../../../../../bus/usb-serial/drivers/ftdi\x1b[2J_sio");
    link(usb + "/1-2:1.0/" + tty + "/tty/" + tty + "/device", "../../../" + tty);
    link("sys/class/tty/" + tty,
         "../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/" + tty + "/tty/" + tty);
    file("dev/" + tty, "");
    link("dev/serial/by-id/usb-FTDI\x1b[H-if00", "../../" + tty);

    const std::string dev = (folder_ / "dev").string();
    const auto salida = run("--list", "ORBITA_SYSFS=" + quote((folder_ / "sys").string()) +
                                          " ORBITA_DEV=" + quote(dev));
    EXPECT_EQ(salida.status, 0);
    EXPECT_EQ(salida.out, dev + "/serial/by-id/usb-FTDI\\x1b[H-if00 -> " + dev +
                              "/ttyUSB\\x070  ftdi\\x1b[2J_sio  USB 04\\x1b03:60\\x0d01 "
                              "FT\\x1b]2;pwned\\x07DI FT232R\\x0dUSB\\x9b2J\\xc2\\x9bUART "
                              "\xc3\xb1\n");
    for (char c : salida.out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "a raw control byte: " << int{byte};
    }
}

TEST_F(CommandLine, AWrongOptionGetsOneLineAndTheUsageWithStatusTwo) {
    const struct {
        const char* arguments;
        const char* line;
    } casos[] = {
        {"--foo", "orbita: opción desconocida: --foo"},
        {"-x /dev/ttyUSB0", "orbita: opción desconocida: -x"},
        {"--com", "orbita: opción desconocida: --com"},
        {"--com1", "orbita: falta el dispositivo de --com1"},
        {"--com2=", "orbita: falta el dispositivo de --com2"},
        {"/dev/ttyUSB0 /dev/ttyUSB1", "orbita: sobra el argumento /dev/ttyUSB1"},
        {"/dev/ttyUSB0 --com1 /dev/ttyUSB1", "orbita: COM1 se nombra dos veces"},
        {"-2 /dev/ttyUSB0 --com2=/dev/ttyUSB1", "orbita: COM2 se nombra dos veces"},
        {"--list=todo", "orbita: --list no lleva valor"},
        {"--help --bar", "orbita: opción desconocida: --bar"},
        {"--log-time /dev/ttyUSB0", "orbita: --log-time y --hex van con --log"},
        {"--hex", "orbita: --log-time y --hex van con --log"},
        {"--strip=si", "orbita: --strip no lleva valor"},
    };
    for (const auto& caso : casos) {
        const auto salida = run(caso.arguments);
        EXPECT_EQ(salida.status, 2) << caso.arguments;
        EXPECT_EQ(salida.err, std::string(caso.line) + "\n" + kUso) << caso.arguments;
        EXPECT_EQ(salida.out, "") << caso.arguments;
    }
}

// The menus need a terminal to draw on and to read keys from: without one (standard
// input at its end or a closed pipe, the output into a file) the program would wait
// at the first menu for ever. It says so in one line and ends with status 2, before
// it touches a device.
TEST_F(CommandLine, WithoutATerminalTheProgramSaysSoAndEndsWithStatusTwo) {
    const std::string line =
        "orbita: necesita un terminal: la entrada o la salida estándar no lo es (sin "
        "terminal, --batch)\n";
    for (const char* redirection : {"< /dev/null", "<&-"}) {
        const auto salida = run("/dev/orbita-no-existe " + std::string(redirection));
        EXPECT_EQ(salida.status, 2) << redirection;
        EXPECT_EQ(salida.err, line) << redirection;
        EXPECT_EQ(salida.out, "") << redirection;
    }
    const auto tuberia = run("/dev/orbita-no-existe", "true |");
    EXPECT_EQ(tuberia.status, 2);
    EXPECT_EQ(tuberia.err, line);
    // The keyboard a terminal, the screen a file.
    const fs::path out = folder_ / "pantalla";
    e2e::Session s(orbita() + " /dev/orbita-no-existe >" + quote(out.string()), folder_);
    ASSERT_TRUE(s.wait_until([&](const std::string&) { return s.ended(); })) << s.screen();
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_NE(s.screen_joined().find(line.substr(0, line.size() - 1)), std::string::npos)
        << s.screen();
    EXPECT_EQ(read(out), "");
}

// A device named on the command line that is not there: the advice is that line and
// the list of ports, not the variable (the command line wins over it).
TEST_F(CommandLine, AMissingDeviceNamedOnTheCommandLinePointsBackToIt) {
    struct Caso {
        std::string command, advice;
    } casos[] = {
        {"env -u ORBITA_COM1 " + orbita() + " /dev/orbita-no-existe",
         "orbita: no se puede abrir COM1 (/dev/orbita-no-existe): el dispositivo no existe. "
         "Compruebe el nombre dado en la línea de órdenes; orbita --list da los puertos serie de "
         "esta máquina."},
        {"ORBITA_COM1=/dev/orbita-no-existe " + orbita(),
         "orbita: no se puede abrir COM1 (/dev/orbita-no-existe): el dispositivo no existe. "
         "Indique el dispositivo con ORBITA_COM1, p. ej. ORBITA_COM1=/dev/ttyUSB0."},
    };
    for (const Caso& caso : casos) {
        e2e::Session s(caso.command, folder_);
        ASSERT_TRUE(s.wait_for(kPortMenuHelp)) << s.screen();
        s.keys("Enter");  // COM1: opened when chosen
        ASSERT_TRUE(s.wait_until([&](const std::string&) { return s.ended(); })) << s.screen();
        EXPECT_EQ(s.exit_status(), 1);
        std::string joined = s.screen_joined();
        for (size_t at = joined.find('\n'); at != std::string::npos; at = joined.find('\n'))
            joined.erase(at, 1);
        EXPECT_NE(joined.find(caso.advice), std::string::npos) << s.screen();
    }
}

TEST_F(CommandLine, HelpAndVersionPrintAndEndWithStatusZero) {
    const auto version = run("-V");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "orbita 0.01\n");
    const auto help = run("/dev/ttyUSB0 --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(kUso)) << help.out;
    // Every variable the program reads, and the messages point to.
    for (const char* named :
         {"--com1", "--com2", "--list", "--version", "ORBITA_COM1", "ORBITA_COM2",
          "ORBITA_CARPETAS", "ORBITA_NO_RECONNECT", "ORBITA_PROMPT", "ORBITA_PNG", "ORBITA_SYSFS",
          "ORBITA_DEV", "CONTROL S", "0 y el código", "README.md"}) {
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
    }
}

}  // namespace
