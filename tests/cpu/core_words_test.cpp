// The board's Forth against the test files of its word sets (tests/cpu/forth/), as a
// user runs them: the built orbita in tmux on the CPU-level board, the ROM's Forth
// asking for the file with INCLUDE and the PC sending it. Each file loads the harness
// (tester.fth) with REQUIRE and ends with RESUMEN: "PRUEBAS n FALLOS m". The session's
// log (--log) holds what the board said: a test that failed is a line of its own
// there ("FALLO (...): " and the test), an error the line's answer (" NAME ?").
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "placa_cpu.h"
#include "tmux_session.h"
#include "texts.h"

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

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The log's lines that tell of a fault: a test that failed, or a line whose answer
// is an error's.
std::string faults(const std::string& log) {
    const char* const errors[] = {" ?",
                                  " underflow",
                                  " overflow",
                                  " division by zero",
                                  " dictionary full",
                                  " compile only",
                                  " name too long",
                                  " line too long"};
    std::istringstream lines(log);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool error = line.rfind("FALLO", 0) == 0;
        for (const char* e : errors) error = error || ends_with(line, e);
        if (error) found += line + "\n";
    }
    return found;
}

// The harness's closing words, "PRUEBAS n FALLOS m": n and m, if the text holds them.
std::optional<std::pair<int, int>> summary(const std::string& text) {
    for (size_t at = text.find("PRUEBAS "); at != std::string::npos;
         at = text.find("PRUEBAS ", at + 1)) {
        size_t next = at + 8;
        const size_t tests_end = text.find_first_not_of("0123456789", next);
        if (tests_end == next || tests_end == std::string::npos) continue;
        const int tests = std::stoi(text.substr(next, tests_end - next));
        if (text.compare(tests_end, 8, " FALLOS ") != 0) continue;
        next = tests_end + 8;
        const size_t failed_end = text.find_first_not_of("0123456789", next);
        if (failed_end == next) continue;
        return std::make_pair(tests, std::stoi(text.substr(next, failed_end - next)));
    }
    return std::nullopt;
}

// A file, the Forth it runs on (the ROM's, or eforth.bin loaded into the RAM), and the
// file of the library (lib/, beside the images) that the session REQUIREs first: what
// the RAM's image leaves out, which on the ROM's Forth defines nothing.
struct Run {
    const char* file;
    bool ram;
    const char* library;
};

void PrintTo(const Run& run, std::ostream* out) {
    *out << run.file << (run.ram ? " on the RAM's Forth" : "");
    if (run.library) *out << " after lib/" << run.library;
}

class S51CoreWordsSlow : public ::testing::TestWithParam<Run> {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        std::string name =
            std::string("cpu_nucleo_") + (GetParam().ram ? "ram_" : "") + GetParam().file;
        folder_ = e2e::fresh_folder(name);
        for (const auto& entry : fs::directory_iterator(kForthFiles))
            fs::copy_file(entry.path(), folder_ / entry.path().filename());
        fs::copy(cpu::firmware("lib"), folder_ / "lib");
        if (GetParam().ram) fs::copy_file(cpu::firmware("eforth.bin"), folder_ / "eforth.bin");
        placa_ = std::make_unique<cpu::PlacaCpu>(folder_);
    }
    fs::path folder_;
    std::unique_ptr<cpu::PlacaCpu> placa_;
};

TEST_P(S51CoreWordsSlow, EveryTestOfTheFilePasses) {
    const std::string file = GetParam().file;
    e2e::Session s("ORBITA_NO_RECONNECT=1 ORBITA_COM1=" + e2e::quote(placa_->device()) + " " +
                       e2e::quote(e2e::binary("orbita").string()) + " --log sesion.log",
                   folder_);
    ASSERT_TRUE(s.wait_for(e2e::kPortMenuHelp)) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for(e2e::kActionMenuHelp)) << s.screen();
    s.literal(GetParam().ram ? "a" : "o");
    ASSERT_TRUE(s.wait_for(
        GetParam().ram ? "ORBITA 535 eFORTH 1.0 en RAM" : "ORBITA 535 eFORTH 1.0 en ROM", 300s))
        << s.screen();
    if (const char* library = GetParam().library) {
        s.literal(std::string("REQUIRE lib/") + library);
        s.keys("Enter");
        const std::string ended = std::string("[fin del fichero fuente lib/") + library;
        ASSERT_TRUE(s.wait_until(
            [&](const std::string&) {
                return contents(folder_ / "sesion.log").find(ended) != std::string::npos;
            },
            300s))
            << s.screen();
    }
    s.literal("INCLUDE " + file);
    s.keys("Enter");
    ASSERT_TRUE(
        s.wait_until([&](const std::string& screen) { return summary(screen).has_value(); }, 600s))
        << s.screen();
    s.literal("BYE");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_until([&](const std::string&) { return s.ended(); })) << s.screen();

    const std::string log = contents(folder_ / "sesion.log");
    const auto counts = summary(log);
    ASSERT_TRUE(counts) << log;
    EXPECT_EQ(faults(log), "") << "what the board said of " << file;
    EXPECT_EQ(counts->second, 0) << "failed";
    EXPECT_EQ(counts->first, tests_in(contents(kForthFiles / file)))
        << "every test of " << file << " ran";
}

std::string run_name(const ::testing::TestParamInfo<Run>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    return info.param.ram ? name + "_ram" : name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, S51CoreWordsSlow,
    ::testing::Values(Run{"stack.fth", false, nullptr}, Run{"arithmetic.fth", false, nullptr},
                      Run{"numbers.fth", false, nullptr}, Run{"memory.fth", false, nullptr},
                      Run{"control.fth", false, nullptr}, Run{"defining.fth", false, nullptr},
                      Run{"source.fth", false, nullptr}, Run{"files.fth", false, nullptr},
                      Run{"exception.fth", false, nullptr}, Run{"double.fth", false, "double.fth"},
                      Run{"string.fth", false, "string.fth"}, Run{"tools.fth", false, "tools.fth"},
                      Run{"facility.fth", false, "facility.fth"}, Run{"locals.fth", false, nullptr},
                      Run{"heap.fth", false, "memory.fth"}),
    run_name);

// The word sets the RAM's image leaves to the library.
INSTANTIATE_TEST_SUITE_P(Library, S51CoreWordsSlow,
                         ::testing::Values(Run{"exception.fth", true, nullptr},
                                           Run{"double.fth", true, "double.fth"},
                                           Run{"string.fth", true, "string.fth"},
                                           Run{"tools.fth", true, "tools.fth"},
                                           Run{"facility.fth", true, "facility.fth"},
                                           Run{"heap.fth", true, "memory.fth"}),
                         run_name);

}  // namespace
