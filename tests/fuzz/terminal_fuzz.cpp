// The fuzz target for the byte stream from the board: the terminal and the services
// the board asks for (source files, nested; image uploads; the end request), fed
// whatever the input says the board sends.
//
// The input: its first byte is the board's manner, the rest is what it sends.
//   bits 0-3  0 to 11: the board stays silent for this many ticks while the PC waits
//             before it sends on (at 11 every wait for a byte runs out first). Once
//             the input is used up it sends ESC 3 over and over: that ends the
//             terminal from wherever it is (inside an image's data it is data, and
//             fills it).
//             12 to 15: silent for 0 to 3 ticks (the value less 12), and once the
//             input is used up the board stops for good, wherever it was in a
//             request: it neither sends nor reads, every byte the PC sends refused
//             (its transmitter held until the PC gives the line up). The user then
//             types Control-S: at 12 and 13 after kEspera
//             ticks, when every request must have ended by itself and the terminal's
//             own loop takes the key (it is sent to the board); at 14 and 15 three
//             ticks into the silence, and the run must end before the next tick.
//   bits 4-5  bytes it sends for each byte the PC sends: 0 (it sends only while the PC
//             waits), 1 (an echo), 2; 3: all it has, at once (the ring fills)
//   bits 6-7  what the user types at the file-name prompt (kNombres)
//
// Each run has a fresh PC (headless console, hand clock, COM1 on a board held in
// memory) and ends with the checks: every source file closed, no descriptor left
// open, no run longer than kTicsMaximos, and the folder holding its source files
// unchanged and at most the file named at the prompt, which is removed again.
//
// ORBITA_FUZZ_TRAZA set: every byte on the line is written to standard error, ">" from
// the PC and "<" from the board, to follow what an input does.
//
// Built with -fsanitize=fuzzer it is the libFuzzer target; without it, the corpus
// replay (corpus_replay.cpp) calls the same entry point for each file.
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "orbita.h"
#include "pc/chips/serial_line.h"
#include "pc/console/keyboard.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/host/events.h"
#include "pc/serial/serial.h"
#include "pc/video/text_screen.h"
#include "transmit.h"
#include "transmit_anillo.h"

namespace fs = std::filesystem;

namespace {

// The working folder's source files: the names are short, for the fuzzer to hit.
const std::map<std::string, std::string> kFuentes = {
    {"a.f", "1 2 + .\n.\n"},
    {"b.f", "VARIABLE X\r\n3 X !\r\n\x1a no enviado\r\n"},
    {"e.f", ""},
    {"sub/c.f", ": CUADRADO DUP * ;\n7 CUADRADO .\n"},
};
// "sub" itself is a folder: not an ordinary file, so not found.

// What the user types at the prompt (and when asked again: each image asks once or
// twice), and the file it names in the folder (none for an empty name, a name
// refused or a device).
struct Nombre {
    std::string tecleado;
    std::string fichero;
    std::string de_nuevo;
};
const Nombre kNombres[4] = {
    {"imagen.bin\r", "imagen.bin", "imagen.bin\r"},
    {"\r", "", "\r"},
    {std::string(140, 'x') + "\r", "", "\x1b"},  // too long, asked again, Esc
    {"/dev/full\r", "", "/dev/full\r"},
};

// A hang is a fault: no input comes near this many ticks (a board silent in an image
// once held the program for 65535 time-outs, 720000 ticks).
constexpr unsigned long kTicsMaximos = 4'000'000;

// A board that stopped: by this many ticks every request has ended by its own bounds
// (five echo time-outs, the waits after the CRs still to send in each open file, the
// line that takes nothing given up after 91 ticks).
constexpr unsigned long kEspera = 1000;
constexpr unsigned kPrimeraParada = 12;  // bits 0-3 from here on: the board stops
constexpr uint8_t kControlS = 0x13;

constexpr uint8_t kCola[2] = {0x1B, 0x03};  // the end request, once the input is spent
constexpr size_t kRafagaCola = 64;          // tail bytes sent at a time

[[noreturn]] void falla(const std::string& que) {
    fprintf(stderr, "terminal_fuzz: %s\n", que.c_str());
    abort();
}

bool usuario_en_linea();

// The board, on the program's own thread: bytes go on the line when the PC sends one
// and when the processor would sleep, which is the only time that passes.
class BoardProcess final : public pc::chips::SerialLine {
  public:
    void empieza(const uint8_t* datos, size_t tam, size_t eco, unsigned silencio) {
        datos_ = datos;
        tam_ = tam;
        pos_ = 0;
        eco_ = eco;
        para_ = silencio >= kPrimeraParada;
        silencio_ = para_ ? silencio - kPrimeraParada : silencio;
        salir_tras_ = silencio >= kPrimeraParada + 2 ? 3 : kEspera;
        callado_ = 0;
        tics_ = 0;
        parada_ = 0;
        tecleado_ = 0;
        control_s_enviado_ = false;
        linea_.clear();
        leidos_ = 0;
    }
    bool send(uint8_t byte) override {
        if (traza_) fprintf(stderr, ">%02X ", byte);
        if (byte == kControlS && tecleado_ != 0) control_s_enviado_ = true;
        if (para_ && pos_ == tam_) return false;  // stopped dead: it reads nothing either
        suelta(eco_);
        return true;
    }
    // The run has ended: what the stop and the user's Control-S demand.
    void comprueba_final() const {
        if (tecleado_ == 0) return;
        if (salir_tras_ == kEspera && !control_s_enviado_)
            falla("a request still ran " + std::to_string(kEspera) +
                  " ticks after the board stopped");
        if (salir_tras_ != kEspera && tics_ != tecleado_)
            falla("Control-S took " + std::to_string(tics_ - tecleado_) + " ticks");
    }
    std::optional<Received> receive() override {
        if (leidos_ == linea_.size()) return std::nullopt;
        const Received received{linea_[leidos_++], 0};
        if (leidos_ == linea_.size()) {
            linea_.clear();
            leidos_ = 0;
        }
        if (traza_) fprintf(stderr, "<%02X ", received.data);
        return received;
    }
    void set_format(const pc::chips::LineSettings&) override {}
    void set_modem_control(bool, bool) override {}

    // The processor is about to sleep: a tick passes, and once the board has been
    // silent long enough it sends on.
    void al_reposo() {
        // A wait of real milliseconds (delay) is no time of the hand clock.
        if (pc::cpu::in_timed_wait()) return;
        if (para_ && pos_ == tam_) {
            // Stopped: the user gets out, once, at the chosen tick of the silence, and
            // not while the file-name prompt reads its line (there the key takes no part).
            if (parada_ == 0) parada_ = tics_ + 1;
            if (tecleado_ == 0 && tics_ - parada_ + 1 >= salir_tras_ && !usuario_en_linea()) {
                tecleado_ = tics_;
                pc::keyboard::type_keys(std::string(1, static_cast<char>(kControlS)));
                return;
            }
        }
        if (++tics_ > kTicsMaximos) falla("the run never ends");
        pc::clock::tick();
        if (++callado_ > silencio_) {
            callado_ = 0;
            suelta(eco_ + 1);
        }
        pc::cpu::attention();
    }

  private:
    // The input's bytes, or whole end requests once it is spent: the line never
    // falls silent between the two bytes of one, so that the terminal, draining
    // what waits, finds the ring empty after the last and stops.
    void suelta(size_t cuantos) {
        if (cuantos == 0) return;
        if (para_ && pos_ == tam_) return;
        if (pos_ < tam_) {
            for (size_t i = 0; i < cuantos && pos_ < tam_; ++i) linea_.push_back(datos_[pos_++]);
        } else {
            for (size_t i = 0; i < kRafagaCola / 2; ++i)
                linea_.insert(linea_.end(), std::begin(kCola), std::end(kCola));
        }
        pc::cpu::attention();
    }

    const uint8_t* datos_ = nullptr;
    size_t tam_ = 0;
    size_t pos_ = 0;
    size_t eco_ = 0;
    unsigned silencio_ = 0;
    unsigned callado_ = 0;
    unsigned long tics_ = 0;
    bool para_ = false;               // it stops for good once the input is used up
    unsigned long salir_tras_ = 0;    // ticks into the stop when the user types Control-S
    unsigned long parada_ = 0;        // 1 + the tick the stop began at; 0 before
    unsigned long tecleado_ = 0;      // the tick Control-S was typed at; 0 before
    bool control_s_enviado_ = false;  // the terminal's loop sent it to the board
    std::vector<uint8_t> linea_;      // on the line, not yet taken by the UART from leidos_ on
    size_t leidos_ = 0;
    const bool traza_ = getenv("ORBITA_FUZZ_TRAZA") != nullptr;  // the line's bytes on stderr
};

BoardProcess placa;

// Standard input in front of the console's: the user types the name when the program
// reads a line, and only then (keys typed earlier would go to the board).
struct Usuario {
    FILE* consola = nullptr;
    const Nombre* nombre = nullptr;
    bool en_linea = false;  // the name was typed and its line is being read
    bool preguntado = false;
    unsigned lineas = 0;  // lines typed
};
Usuario usuario;

bool usuario_en_linea() {
    return usuario.en_linea;
}

ssize_t lee_usuario(void*, char* bytes, size_t size) {
    size_t n = 0;
    if (!usuario.en_linea) {
        pc::keyboard::type_keys(usuario.lineas++ % 2 == 0 ? usuario.nombre->tecleado
                                                          : usuario.nombre->de_nuevo);
        usuario.en_linea = true;
        usuario.preguntado = true;
    }
    while (n < size) {
        const int c = getc(usuario.consola);
        if (c == EOF) {  // Esc cancelled the line
            clearerr(usuario.consola);
            usuario.en_linea = false;
            break;
        }
        bytes[n++] = static_cast<char>(c);
        if (c == '\n') {
            usuario.en_linea = false;
            break;
        }
    }
    return static_cast<ssize_t>(n);
}

std::string lee(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

size_t descriptores() {
    size_t total = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++total;
    return total;
}

fs::path carpeta;
fs::path fuera;  // the process's own folder, given back after each run

void borra_carpeta() {
    std::error_code error;
    fs::remove_all(carpeta, error);
}

// The folder, made once per process; during a run it is the current folder, as the
// program opens names relative to it.
void prepara_carpeta() {
    if (!carpeta.empty()) return;
    std::string plantilla = (fs::temp_directory_path() / "orbita-fuzz-XXXXXX").string();
    if (mkdtemp(plantilla.data()) == nullptr) falla("no temporary folder");
    carpeta = plantilla;
    fs::create_directory(carpeta / "sub");
    for (const auto& [nombre, contenido] : kFuentes) {
        std::ofstream(carpeta / nombre, std::ios::binary) << contenido;
    }
    fuera = fs::current_path();
    atexit(borra_carpeta);
}

// The source files as they were, and at most the one named at the prompt.
void comprueba_carpeta(const Nombre& nombre) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(carpeta, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string relativo = it->path().lexically_relative(carpeta).string();
        if (it->is_directory()) {
            if (relativo != "sub") falla("a folder was made: " + relativo);
            continue;
        }
        const auto fuente = kFuentes.find(relativo);
        if (fuente != kFuentes.end()) {
            if (lee(it->path()) != fuente->second) falla("a source file changed: " + relativo);
        } else if (!usuario.preguntado || relativo != nombre.fichero) {
            falla("a file was written that nobody named: " + relativo);
        }
    }
    for (const auto& fuente : kFuentes) {
        if (!fs::exists(carpeta / fuente.first)) falla("a source file went: " + fuente.first);
    }
    if (!nombre.fichero.empty()) fs::remove(carpeta / nombre.fichero, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepara_carpeta();
    const uint8_t manera = size ? data[0] : 0;
    const Nombre& nombre = kNombres[manera >> 6];
    // The host's one wait keeps its set of descriptors for the whole process, made at
    // the first wait of real time (a delay): made before the count.
    pc::host::events::wait(std::chrono::steady_clock::now());
    const size_t antes = descriptores();
    fs::current_path(carpeta);

    pc::Config config;
    config.console = pc::ConsoleKind::headless;
    config.clock = pc::ClockKind::manual;
    config.paced_line = false;
    pc::power_on(config);
    pc::video::clear_for_mode(3);  // the screen model outlives a power cycle
    const size_t eco = (manera >> 4) & 3;
    placa.empieza(size ? data + 1 : data, size ? size - 1 : 0, eco == 3 ? SIZE_MAX - 1 : eco,
                  manera & 0x0F);
    pc::serial::attach(1, &placa);
    pc::cpu::set_idle([] { placa.al_reposo(); });

    cookie_io_functions_t funciones{};
    funciones.read = lee_usuario;
    usuario = Usuario{stdin, &nombre, false, false, 0};
    FILE* entrada = fopencookie(nullptr, "r", funciones);
    if (entrada == nullptr) falla("no standard input");
    setvbuf(entrada, nullptr, _IONBF, 0);
    stdin = entrada;

    // The program as it is when it starts: the ring empty from its start, no source
    // file open, the terminal not running.
    ser_rinx = 0;
    ser_routx = 0;
    fuentes.INPUT_SOURCE = 0;
    fin_terminal = 0;
    buf_load_file[0] = '\0';

    InitCom(1, 9600);
    terminal_eforth();
    placa.comprueba_final();
    const contador abiertos = fuentes.INPUT_SOURCE;
    termina_rs232c();

    stdin = usuario.consola;
    fclose(entrada);
    pc::power_off();

    fs::current_path(fuera);
    if (abiertos != 0) falla("the terminal ended with source files open");
    if (descriptores() != antes) falla("a descriptor was left open");
    comprueba_carpeta(nombre);
    return 0;
}
