// The board's Forth against the test files of its core words (tests/cpu/forth/), as a
// user runs them: the built orbita in tmux on the CPU-level board, the ROM's Forth
// asking for the file with INCLUDE and the PC sending it. Each file loads the harness
// (tester.fth) with REQUIRE and ends with RESUMEN: "PRUEBAS n FALLOS m". The session's
// log (--log) holds what the board said: a test that failed is a line of its own
// there ("FALLO (...): " and the test), an error the line's answer (" NAME ?").
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "placa_cpu.h"
#include "sesion_tmux.h"
#include "textos.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kForthFiles = fs::path(ORBITA_SOURCE_DIR) / "tests" / "cpu" / "forth";

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tests a file holds: its lines that open one.
int tests_in(const std::string& text) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("T{", 0) == 0) ++count;
    return count;
}

// The log's lines that tell of a fault: a test that failed, or a line whose answer
// is an error's.
std::string faults(const std::string& log) {
    const std::regex error(" (\\?|underflow|overflow|division by zero|dictionary full)$");
    std::istringstream lines(log);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("FALLO", 0) == 0 || std::regex_search(line, error)) found += line + "\n";
    }
    return found;
}

class S51NucleoLento : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        std::string name = std::string("cpu_nucleo_") + GetParam();
        folder_ = e2e::fresh_folder(name);
        for (const auto& entry : fs::directory_iterator(kForthFiles))
            fs::copy_file(entry.path(), folder_ / entry.path().filename());
        placa_ = std::make_unique<cpu::PlacaCpu>();
    }
    fs::path folder_;
    std::unique_ptr<cpu::PlacaCpu> placa_;
};

TEST_P(S51NucleoLento, EveryTestOfTheFilePasses) {
    const std::string file = GetParam();
    e2e::Sesion s("ORBITA_NO_RECONNECT=1 ORBITA_COM1=" + e2e::quote(placa_->device()) + " " +
                      e2e::quote(e2e::binary("orbita").string()) + " --log sesion.log",
                  folder_);
    ASSERT_TRUE(s.wait_for(e2e::kAyudaPuertos)) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for(e2e::kAyudaAcciones)) << s.screen();
    s.literal("o");
    ASSERT_TRUE(s.wait_for("ORBITA 535 eFORTH 1.0 en ROM")) << s.screen();
    s.literal("INCLUDE " + file);
    s.keys("Enter");
    const std::regex summary("PRUEBAS [0-9]+ FALLOS [0-9]+");
    ASSERT_TRUE(s.wait_until(
        [&](const std::string& screen) { return std::regex_search(screen, summary); }, 600s))
        << s.screen();
    s.literal("BYE");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_until([&](const std::string&) { return s.ended(); })) << s.screen();

    const std::string log = contents(folder_ / "sesion.log");
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(log, counts, std::regex("PRUEBAS ([0-9]+) FALLOS ([0-9]+)")))
        << log;
    EXPECT_EQ(faults(log), "") << "what the board said of " << file;
    EXPECT_EQ(std::stoi(counts[2]), 0) << counts[0];
    EXPECT_EQ(std::stoi(counts[1]), tests_in(contents(kForthFiles / file)))
        << "every test of " << file << " ran";
}

INSTANTIATE_TEST_SUITE_P(Ficheros, S51NucleoLento,
                         ::testing::Values("stack.fth", "arithmetic.fth", "numbers.fth",
                                           "memory.fth", "control.fth", "defining.fth",
                                           "source.fth", "files.fth"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
