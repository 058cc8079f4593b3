// --strip: what it saves on the project's Forth test files and on the demo, in bytes
// and lines sent, and in the time the test files take on the CPU-level board
// (orbita-board --cpu --run -- orbita --batch rom --send ..., with and without it).
//
//   build/bench/bench_despoja
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "despoja.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = ORBITA_SOURCE_DIR;
const fs::path kBuild = fs::read_symlink("/proc/self/exe").parent_path().parent_path();

std::vector<fs::path> files(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) found.push_back(entry.path());
    return found;
}

// The bytes and lines a file sends (each line and its CR), stripped or not.
void count(const fs::path& file, bool strip, double& bytes, double& lines) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string out(line.size(), '\0');
        const size_t n = strip ? despoja_linea(line.data(), line.size(), out.data()) : line.size();
        if (strip && n == 0) continue;
        bytes += static_cast<double>(n + 1);
        lines += 1;
    }
}

void BM_BytesSent(benchmark::State& state, const fs::path& folder, const char* extension) {
    double bytes = 0, lines = 0;
    for (auto _ : state) {
        bytes = lines = 0;
        for (const auto& f : files(folder, extension)) count(f, state.range(0) != 0, bytes, lines);
    }
    state.counters["bytes"] = bytes;
    state.counters["lines"] = lines;
}
BENCHMARK_CAPTURE(BM_BytesSent, tests_cpu_forth, kSource / "tests/cpu/forth", ".fth")
    ->ArgName("strip")
    ->Arg(0)
    ->Arg(1);
BENCHMARK_CAPTURE(BM_BytesSent, demo, kSource / "demo", ".f")->ArgName("strip")->Arg(0)->Arg(1);

// The processor time of the children waited for so far (the simulator takes a whole
// core while it runs, so its time is the board's, whatever else the machine does).
double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The Forth test files on the CPU-level board, one batch, from the ROM's Forth:
// the wall time, and the processor time of the simulator and orbita, which a loaded
// machine does not stretch as it stretches the wall's.
void BM_CoreTestsOnTheCpuBoard(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("bench-despoja-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The libraries some test files need first, then every test file.
    std::string sends;
    fs::create_directories(folder / "lib");
    for (const auto& f : files(kSource / "firmware/lib", ".fth")) {
        fs::copy_file(f, folder / "lib" / f.filename(), fs::copy_options::overwrite_existing);
        sends += " --send lib/" + f.filename().string();
    }
    for (const auto& f : files(kSource / "tests/cpu/forth", ".fth")) {
        fs::copy_file(f, folder / f.filename(), fs::copy_options::overwrite_existing);
        const std::string name = f.filename().string();
        if (name != "tester.fth" && name != "counted.fth" && name != "twice.fth")
            sends += " --send " + name;
    }
    const std::string command = "cd '" + folder.string() + "' && '" +
                                (kBuild / "orbita-board").string() + "' --cpu --run -- '" +
                                (kBuild / "orbita").string() + "' --batch rom" +
                                (state.range(0) ? " --strip" : "") + sends + " > salida.txt 2>&1";
    double cpu = 0;
    for (auto _ : state) {
        const double cpu_before = children_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        cpu += children_cpu_seconds() - cpu_before;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::ifstream out(folder / "salida.txt");
        const std::string text((std::istreambuf_iterator<char>(out)), {});
        // Each file ends with "PRUEBAS n FALLOS 0"; a test that fails is a line "FALLO (...".
        if (status != 0 || text.find(" FALLOS 0") == std::string::npos ||
            text.find("\nFALLO (") != std::string::npos)
            state.SkipWithError("the tests did not all pass");
        state.SetIterationTime(took.count());
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}
BENCHMARK(BM_CoreTestsOnTheCpuBoard)
    ->ArgName("strip")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
