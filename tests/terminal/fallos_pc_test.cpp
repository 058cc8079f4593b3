// The PC's failures and notices in the program's words: a text for each kind of
// fact, the advice that fits where the device came from, a device's name as the PC
// gave it; and the variable that turns reconnecting off.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "argumentos.h"
#include "fallos_pc.h"

namespace {

// Checks the Spanish texts made from a pc_report: whole failure messages by table, notices one by
// one. The helpers line, font and quit build a zeroed report and set the fields for their kind; a
// Case pairs such a report with the origin of COM1's device and the exact text expected. That
// origin is not in the report but in state set through fallos_com_de_ordenes, so the table test
// sets it before asking fallos_texto and puts it back afterwards. Notices come from fallos_aviso
// and need no such setting, and the last test reads values of an on/off variable without a report.
struct Case {
    // Becomes the test's suffix through the lambda that closes the table, so it must be unique and
    // made of letters, digits or underscores, as googletest demands.
    const char* name;
    pc_report report;
    logico de_ordenes;  // COM1's device from the command line
    const char* said;   // UTF-8
};

// Group and seconds are filled in for every kind, though only the permission text shows "dialout"
// and only the stopped line shows "5 s"; the other cases thus also check that these stay out of
// their texts.
pc_report line(int kind, int error, const char* device = "/dev/ttyUSB0") {
    pc_report r{};
    r.kind = kind;
    r.status = 1;
    r.port = "COM1";
    r.device = device;
    r.error = error;
    r.group = "dialout";
    r.seconds = 5;
    return r;
}

// Two failures share this kind: error 0 with a glyph means the file was read but lacks that
// character (0x2592 is shown as U+2592), while an errno with glyph 0 means the file could not be
// read.
pc_report font(int error, unsigned long glyph) {
    pc_report r{};
    r.kind = PC_FONT;
    r.status = 1;
    r.file = "/usr/share/unifont/unifont.hex";
    r.package = "unifont";
    r.error = error;
    r.glyph = glyph;
    return r;
}

pc_report quit(int signal_number) {
    pc_report r{};
    r.kind = PC_SIGNAL;
    // The shell's convention for a program ended by a signal: SIGTERM, 15, gives 143.
    r.status = 128 + signal_number;
    r.signal = signal_number;
    return r;
}

// Holds no state; it only carries the Case parameter.
class FallosPc : public ::testing::TestWithParam<Case> {};

TEST_P(FallosPc, EachFactIsSaidInTheProgramsWords) {
    const Case& c = GetParam();
    // Must come before the text is asked for: a device that is missing leads to advice about
    // ORBITA_COM1 with FALSO, and about the command line and --list with VERDADERO.
    fallos_com_de_ordenes(1, c.de_ordenes);
    // The std::string makes this a comparison of contents; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(fallos_texto(&c.report)), c.said);
    // Reached even when the comparison fails, since EXPECT_EQ does not return, so a VERDADERO
    // never leaks into later tests.
    fallos_com_de_ordenes(1, FALSO);
}

// The errno picks the reason, and only some reasons bring advice: ENOTTY has none. For a lost
// line, error 0 stands for a hang-up and EIO for a read or write error. The escaped name holds a
// real backslash followed by x1b, and must come out unchanged, not escaped a second time.
INSTANTIATE_TEST_SUITE_P(
    Texts, FallosPc,
    ::testing::Values(
        Case{"NotThereNamedByTheVariable", line(PC_LINE_OPEN, ENOENT), FALSO,
             "orbita: no se puede abrir COM1 (/dev/ttyUSB0): el dispositivo no existe. Indique "
             "el dispositivo con ORBITA_COM1, p. ej. ORBITA_COM1=/dev/ttyUSB0."},
        Case{"NotThereNamedOnTheCommandLine", line(PC_LINE_OPEN, ENODEV), VERDADERO,
             "orbita: no se puede abrir COM1 (/dev/ttyUSB0): el dispositivo no está presente. "
             "Compruebe el nombre dado en la línea de órdenes; orbita --list da los puertos "
             "serie de esta máquina."},
        Case{"Permission", line(PC_LINE_OPEN, EACCES), FALSO,
             "orbita: no se puede abrir COM1 (/dev/ttyUSB0): permiso denegado.\nEl dispositivo "
             "pertenece al grupo dialout. Para usarlo, añada su usuario a ese grupo:\n    sudo "
             "usermod -aG dialout $USER\ny vuelva a iniciar la sesión."},
        Case{"Busy", line(PC_LINE_OPEN, EBUSY), FALSO,
             "orbita: no se puede abrir COM1 (/dev/ttyUSB0): otro programa lo está usando. "
             "Cierre ese programa y vuelva a intentarlo."},
        Case{"NotASerialPort", line(PC_LINE_OPEN, ENOTTY), FALSO,
             "orbita: no se puede abrir COM1 (/dev/ttyUSB0): no es un puerto serie."},
        Case{"EscapedNameAsGiven", line(PC_LINE_OPEN, ENOENT, "/dev/x\\x1b[2J"), VERDADERO,
             "orbita: no se puede abrir COM1 (/dev/x\\x1b[2J): el dispositivo no existe. "
             "Compruebe el nombre dado en la línea de órdenes; orbita --list da los puertos "
             "serie de esta máquina."},
        Case{"LostByAHangUp", line(PC_LINE_LOST, 0), FALSO,
             "orbita: se ha perdido COM1 (/dev/ttyUSB0): el dispositivo se ha cerrado (¿se ha "
             "desconectado el cable o el adaptador?)."},
        Case{"LostByAnError", line(PC_LINE_LOST, EIO), FALSO,
             "orbita: se ha perdido COM1 (/dev/ttyUSB0): error de entrada/salida (¿se ha "
             "desconectado el cable o el adaptador?)."},
        Case{"Stopped", line(PC_LINE_STOPPED, 0), FALSO,
             "orbita: COM1 (/dev/ttyUSB0) no acepta datos desde hace 5 s: la línea se ha "
             "detenido (¿ha dejado de leer la placa, o el puente que lleva a ella?)."},
        Case{"FontWithoutAGlyph", font(0, 0x2592), FALSO,
             "orbita: el tipo de letra de 8 x 16 (/usr/share/unifont/unifont.hex) no tiene "
             "glifo para U+2592. Instale el paquete de Debian unifont: apt-get install "
             "unifont."},
        Case{"FontUnreadable", font(ENOENT, 0), FALSO,
             "orbita: el tipo de letra de 8 x 16 (/usr/share/unifont/unifont.hex) no se puede "
             "leer. Instale el paquete de Debian unifont: apt-get install unifont."},
        Case{"QuitSignalSaysNothing", quit(SIGTERM), FALSO, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FallosPcAvisos, ALineWaitedForOrLetGoSaysHowToEndIt) {
    pc_report r = line(PC_LINE_WAITED_FOR, 0, "/dev/pts/3");
    EXPECT_STREQ(fallos_aviso(&r),
                 "COM1 perdido, esperando a que vuelva (CONTROL S termina): /dev/pts/3");
    // Same port and device, new kind: the kind alone selects the wording.
    r.kind = PC_LINE_LET_GO;
    EXPECT_STREQ(fallos_aviso(&r),
                 "COM1 detenido, no acepta datos: lo enviado se pierde (CONTROL S termina): "
                 "/dev/pts/3");
    r.kind = PC_LINE_LOST;
    // The answer must be an empty string; EXPECT_STREQ would fail on a null pointer.
    EXPECT_STREQ(fallos_aviso(&r), "") << "a failure is no notice";
}

TEST(FallosPcAvisos, ATerminalTooSmallIsToldItsSizeAndTheSizeNeeded) {
    // No port or device is set, as this notice concerns the screen alone.
    pc_report r{};
    r.kind = PC_TERMINAL_SMALL;
    r.columns = 70;
    r.rows = 20;
    EXPECT_STREQ(fallos_aviso(&r),
                 "El terminal es demasiado pequeño: orbita necesita 80 x 24 y ahora mide 70 x "
                 "20. Agrándelo, por favor.");
}

// Case is ignored, but the whole word must match: "YES" and "True" turn it on, "yess" does not.
// Unset, empty and unknown values all count as no.
TEST(VariableDiceSi, OnlyAYesTurnsItOn) {
    const struct {
        const char* value;  // nullptr: not set
        logico on;
    } rows[] = {{nullptr, FALSO},    {"", FALSO},         {"0", FALSO},       {"no", FALSO},
                {"false", FALSO},    {"1", VERDADERO},    {"yes", VERDADERO}, {"YES", VERDADERO},
                {"true", VERDADERO}, {"True", VERDADERO}, {"yess", FALSO}};
    for (const auto& row : rows) {
        EXPECT_EQ(variable_dice_si(row.value), row.on) << (row.value ? row.value : "unset");
    }
}

}  // namespace
