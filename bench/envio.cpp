// Figures for source files sent to orbita-board's eForth stand-in with the board holding
// the line to 9600 baud and the PC's real clock: the time of the whole transfer against
// the line's own bound, each byte of the file there and back (its echo) and each byte
// of the board's answers once: (file × 2 + answers) × 10 / 9600 s.
//
//   BM_EnvioOk: 1000 lines of 26 characters (27 KB), each answered " ok" CR LF;
//     BM_EnvioOkVentana16 the same with 16 bytes out before their echoes.
//   BM_EnvioDefinicion: the same lines inside one colon definition, each answered by a
//     bare CR LF (--bare-in-definition): the bound plus one pause of silence a line;
//     pausa_ms is what each line took beyond the bound.
//   BM_EnvioRespuestaLarga: a line whose answer is 660 bytes and " ok".
//
// Each transfer runs in a child process (the PC's machine is powered on once there).
// ORBITA_BENCH_LINEAS sets the number of lines (1000).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "board.h"
#include "carpeta.h"
#include "orbita.h"
#include "pc/core/machine.h"
#include "transmit.h"

namespace {

int lineas() {
    const char* n = getenv("ORBITA_BENCH_LINEAS");
    return n && atoi(n) > 0 ? atoi(n) : 1000;
}

// The file is sent as a leading CR and its lines, each ended by one CR.
double cota_s(const std::string& texto, size_t respuestas) {
    return ((1.0 + static_cast<double>(texto.size())) * 2.0 + static_cast<double>(respuestas)) *
           10.0 / 9600.0;
}

// The seconds envia_fichero took for a.f, in a child: the board started, its eForth
// greeted and waiting, then asked for the file.
double envio_en_hijo(const board::Options& options, contador ventana) {
    int tubo[2];
    if (::pipe(tubo) != 0) throw std::runtime_error("pipe");
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        ::close(tubo[0]);
        auto placa = board::Board::start(options);
        pc::Config config;
        config.console = pc::ConsoleKind::headless;
        config.clock = pc::ClockKind::real;
        config.paced_line = true;
        config.com1_device = placa->path();
        config.com2_device = placa->path();
        pc::power_on(config);
        InitCom(1, 9600);
        ventana_eco = ventana;
        for (const uint16_t byte : {0x86, 0x81, 0x00, 0x81}) envia_rs232c(byte);
        placa->wait_mode(board::Mode::forth);
        placa->wait_until([](const board::Machine& m) { return !m.has_output(); });
        while (recibe_rs232c() != -1) {
        }
        const auto inicio = std::chrono::steady_clock::now();
        placa->send({0x1B, 2, 3, 'a', '.', 'f'});
        if (recibe_rs232c() == 0x1B) controlador_ficheros();
        const std::chrono::duration<double> tiempo = std::chrono::steady_clock::now() - inicio;
        const double segundos = tiempo.count();
        [[maybe_unused]] const auto n = ::write(tubo[1], &segundos, sizeof segundos);
        _exit(0);  // no destructors: the board's and the PC's threads are still running
    }
    ::close(tubo[1]);
    double segundos = 0;
    if (::read(tubo[0], &segundos, sizeof segundos) != sizeof segundos) segundos = 0;
    ::close(tubo[0]);
    ::waitpid(hijo, nullptr, 0);
    return segundos;
}

const std::string kLinea = "1 2 + DROP 3 4 * DROP ( x)";  // 26 characters

void mide(benchmark::State& state, const std::string& texto, size_t respuestas,
          const board::Options& options, int pausas, contador ventana = 1) {
    Carpeta carpeta;
    carpeta.escribe("a.f", texto);
    const double cota = cota_s(texto, respuestas);
    double total_s = 0;
    for (auto _ : state) {
        const double s = envio_en_hijo(options, ventana);
        state.SetIterationTime(s);
        total_s += s;
    }
    const double media_s = total_s / static_cast<double>(state.iterations());
    state.counters["cota_s"] = cota;
    state.counters["relacion"] = media_s / cota;
    if (pausas > 0) state.counters["pausa_ms"] = (media_s - cota) * 1000.0 / pausas;
}

board::Options a_9600() {
    board::Options options;
    options.bytes_per_second = board::bytes_per_second_9600;
    return options;
}

void BM_EnvioOk(benchmark::State& state) {
    std::string texto;
    for (int i = 0; i < lineas(); ++i) texto += kLinea + "\n";
    // " ok" CR LF for the leading CR and for every line.
    mide(state, texto, 5u * (static_cast<size_t>(lineas()) + 1), a_9600(), 0);
}
BENCHMARK(BM_EnvioOk)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same with --window 16: the bytes of a line go out before their echoes.
void BM_EnvioOkVentana16(benchmark::State& state) {
    std::string texto;
    for (int i = 0; i < lineas(); ++i) texto += kLinea + "\n";
    mide(state, texto, 5u * (static_cast<size_t>(lineas()) + 1), a_9600(), 0, 16);
}
BENCHMARK(BM_EnvioOkVentana16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_EnvioDefinicion(benchmark::State& state) {
    std::string texto = ": GRANDE\n";
    for (int i = 2; i < lineas(); ++i) texto += kLinea + "\n";
    texto += ";\n";
    board::Options options = a_9600();
    options.faults.bare_in_definition = true;
    // The leading CR and ";" are answered " ok" CR LF, every other line CR LF.
    const size_t n = static_cast<size_t>(lineas());
    mide(state, texto, 5u * 2 + 2u * (n - 1), options, lineas() - 1);
}
BENCHMARK(BM_EnvioDefinicion)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_EnvioRespuestaLarga(benchmark::State& state) {
    const std::string sesenta(59, 'x');
    std::string texto = ": W .\" " + sesenta + " \" ;\n";
    texto += "W W W W W W W W W W W\n";
    // The leading CR and the definition " ok" CR LF; then 11 × 60 bytes and " ok" CR LF.
    mide(state, texto, 5u * 2 + 660 + 5, a_9600(), 0);
}
BENCHMARK(BM_EnvioRespuestaLarga)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
