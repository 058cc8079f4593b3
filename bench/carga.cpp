// Figures for the board operations against orbita-board.
//
//   BM_Carga9600: an image of 32767 bytes loaded at 0x8000 with the board holding the
//     line to 9600 baud (960 bytes a second) and the PC's real clock; the figure is the
//     time against the line's own bound (32773 bytes of ten bits at 9600 baud, 34.14 s).
//   BM_EcoPorByte: host time per echoed byte of a source file sent to the board's
//     eForth stand-in on an unheld pty. The clock is ticked by hand whenever the line
//     is quiet, so the pacing pauses cost no waiting and the figure is the host's work.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "board.h"
#include "carpeta.h"
#include "orbita.h"
#include "pc/core/bus.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "transmit.h"
#include "transmit_anillo.h"

namespace {

constexpr size_t kImagen = 0x7FFF;

void enciende(const std::string& dispositivo, pc::ClockKind reloj) {
    pc::Config config;
    config.console = pc::ConsoleKind::headless;
    config.clock = reloj;
    // With the clock ticked by hand the host's own work is measured: the line's pace
    // is left out with it.
    config.paced_line = reloj == pc::ClockKind::real;
    config.com1_device = dispositivo;
    config.com2_device = dispositivo;
    pc::power_on(config);
    InitCom(1, 9600);
}

// The load runs in a child process: a load the board does not confirm ends the
// program (exit status 0), and the child reports how long it took either way.
struct Resultado {
    int confirmada = 0;
    double segundos = 0;
};
int tubo_resultado = -1;
std::chrono::steady_clock::time_point inicio_carga;

void informa(int confirmada) {
    const std::chrono::duration<double> tiempo = std::chrono::steady_clock::now() - inicio_carga;
    const Resultado resultado{confirmada, tiempo.count()};
    [[maybe_unused]] const auto n = ::write(tubo_resultado, &resultado, sizeof resultado);
    _exit(0);  // no destructors: the board's and the PC's threads are still running
}

void informa_fallo() {
    informa(0);
}

Resultado carga_en_hijo(const board::Options& options) {
    int tubo[2];
    if (::pipe(tubo) != 0) throw std::runtime_error("pipe");
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        ::close(tubo[0]);
        tubo_resultado = tubo[1];
        auto placa = board::Board::start(options);
        enciende(placa->path(), pc::ClockKind::real);
        std::atexit(informa_fallo);
        inicio_carga = std::chrono::steady_clock::now();
        envia_binario("imagen.bin", 0x8000);
        informa(1);
    }
    ::close(tubo[1]);
    Resultado resultado;
    if (::read(tubo[0], &resultado, sizeof resultado) != sizeof resultado) resultado = {};
    ::close(tubo[0]);
    ::waitpid(hijo, nullptr, 0);
    return resultado;
}

void BM_Carga9600(benchmark::State& state) {
    Carpeta carpeta;
    std::string imagen(kImagen, '\0');
    for (size_t i = 0; i < imagen.size(); ++i) imagen[i] = static_cast<char>(i * 31);
    carpeta.escribe("imagen.bin", imagen);
    board::Options options;
    options.bytes_per_second = board::bytes_per_second_9600;
    const double cota_s = (5.0 + kImagen + 1.0) * 10.0 / 9600.0;
    double total_s = 0;
    bool confirmadas = true;
    for (auto _ : state) {
        const Resultado resultado = carga_en_hijo(options);
        state.SetIterationTime(resultado.segundos);
        total_s += resultado.segundos;
        confirmadas = confirmadas && resultado.confirmada;
    }
    state.counters["cota_s"] = cota_s;
    state.counters["relacion"] = total_s / static_cast<double>(state.iterations()) / cota_s;
    state.counters["confirmada"] = confirmadas ? 1 : 0;
    if (!confirmadas) state.SetLabel("the board did not confirm the load in time");
}
BENCHMARK(BM_Carga9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Counts the bytes the PC hands to its UART and, from the ring, those it took in,
// to tell when the line is quiet.
struct Cuentas {
    bool dlab = false;
    size_t enviados = 0;
    size_t recibidos = 0;
    uint16_t rinx = 0;
    void observa() {
        recibidos += static_cast<uint16_t>(ser_rinx - rinx) & 0x1FF;
        rinx = ser_rinx;
    }
};

void BM_EcoPorByte(benchmark::State& state) {
    Carpeta carpeta;
    std::string linea;
    for (int i = 0; i < 8; ++i) linea += "1 DROP ";
    std::string texto;
    for (int i = 0; i < 50; ++i) texto += linea + "\n";
    carpeta.escribe("a.f", texto);

    auto placa = board::Board::start();
    enciende(placa->path(), pc::ClockKind::manual);
    Cuentas cuentas;
    cuentas.rinx = ser_rinx;
    pc::bus::set_trace([&cuentas](const pc::bus::PortAccess& access) {
        if (access.write && access.port == 0x3FB) cuentas.dlab = (access.value & 0x80) != 0;
        if (access.write && access.port == 0x3F8 && !cuentas.dlab) ++cuentas.enviados;
        cuentas.observa();
    });
    auto quieta = [&] {
        cuentas.observa();
        return placa->inspect([&](const board::Machine& m) {
            return m.received_count() == cuentas.enviados && !m.has_output() &&
                   m.sent_count() == cuentas.recibidos;
        });
    };
    // The board says nothing when it has noted what it sent: wake the processor now
    // and then to look again.
    std::atomic<bool> parar{false};
    std::thread despertador([&parar] {
        while (!parar.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pc::cpu::attention();
        }
    });
    pc::cpu::set_idle([&] {
        if (pc::cpu::in_timed_wait() || !quieta()) return;
        pc::clock::tick();
        pc::cpu::attention();  // the wait that called us must see the tick
    });

    // The board's eForth stand-in starts at 0x8100.
    envia_rs232c(0x86);
    envia_rs232c(0x81);
    envia_rs232c(0x00);
    envia_rs232c(0x81);
    recibe_rs232c();
    pc::cpu::wait_until(quieta);  // its greeting is in
    vacia_rs232c();

    size_t bytes = 0;
    for (auto _ : state) {
        placa->send({3, 'a', '.', 'f'});
        fuentes.INPUT_SOURCE = 0;
        envia_fichero();
        bytes += texto.size() + 1;
    }
    state.counters["s_por_byte"] = benchmark::Counter(
        static_cast<double>(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    parar = true;
    despertador.join();
    termina_rs232c();
    pc::power_off();
    placa->stop();
}
BENCHMARK(BM_EcoPorByte)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
