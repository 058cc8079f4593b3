// Figures for the terminal's keyboard under a flood.
//
//   BM_ControlSBajoInundacion: 1 MiB from the board waits on COM1 (a line held in
//     memory, so the bytes come as fast as the program takes them, faster than any
//     screen), and Control-S has been typed. The time until the terminal has ended is
//     how long a key waits for the loop to look at the keyboard: one go of the loop's
//     drain and the ring it finds full. Headless: the renderer's frame, written at
//     most every 20 ms, comes on top of it on a real terminal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "in_process_line.h"
#include "orbita.h"
#include "pc/console/keyboard.h"
#include "pc/core/machine.h"
#include "pc/serial/serial.h"
#include "pc/video/text_screen.h"
#include "transmit.h"

namespace {

constexpr size_t kInundacion = 1 << 20;

void BM_ControlSBajoInundacion(benchmark::State& state) {
    double quedan = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pc::Config config;
        config.console = pc::ConsoleKind::headless;
        config.clock = pc::ClockKind::manual;
        config.paced_line = false;
        pc::power_on(config);
        kit::InProcessLine linea;
        pc::serial::attach(1, &linea);
        InitCom(1, 9600);
        linea.push(std::vector<uint8_t>(kInundacion, 'x'));
        pc::keyboard::type_keys("\x13");
        state.ResumeTiming();

        terminal_eforth();

        state.PauseTiming();
        quedan += static_cast<double>(linea.waiting());
        termina_rs232c();
        pc::power_off();
        state.ResumeTiming();
    }
    state.counters["bytes_left"] = benchmark::Counter(quedan, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ControlSBajoInundacion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
