// The board's Forth against the test files of its core words (tests/cpu/forth/), as a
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
    const char* const errors[] = {" ?", " underflow", " overflow", " division by zero",
                                  " dictionary full"};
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

class S51CoreWordsSlow : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        std::string name = std::string("cpu_nucleo_") + GetParam();
        folder_ = e2e::fresh_folder(name);
        for (const auto& entry : fs::directory_iterator(kForthFiles))
            fs::copy_file(entry.path(), folder_ / entry.path().filename());
        placa_ = std::make_unique<cpu::PlacaCpu>(folder_);
    }
    fs::path folder_;
    std::unique_ptr<cpu::PlacaCpu> placa_;
};

TEST_P(S51CoreWordsSlow, EveryTestOfTheFilePasses) {
    const std::string file = GetParam();
    e2e::Session s("ORBITA_NO_RECONNECT=1 ORBITA_COM1=" + e2e::quote(placa_->device()) + " " +
                       e2e::quote(e2e::binary("orbita").string()) + " --log sesion.log",
                   folder_);
    ASSERT_TRUE(s.wait_for(e2e::kPortMenuHelp)) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for(e2e::kActionMenuHelp)) << s.screen();
    s.literal("o");
    ASSERT_TRUE(s.wait_for("ORBITA 535 eFORTH 1.0 en ROM")) << s.screen();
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

INSTANTIATE_TEST_SUITE_P(Files, S51CoreWordsSlow,
                         ::testing::Values("stack.fth", "arithmetic.fth", "numbers.fth",
                                           "memory.fth", "control.fth", "defining.fth",
                                           "source.fth", "files.fth"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
