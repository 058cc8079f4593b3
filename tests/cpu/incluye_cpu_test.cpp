// The firmware's REQUIRE and REQUIRED through orbita --batch: the PC sends one file
// once, whatever its spelling, and finds a name in a folder of --path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "placa_cpu.h"
#include "tmux_session.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class S51Require : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        folder_ =
            e2e::fresh_folder(std::string("cpu_incluye_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The temporary stream closes at the end of its statement, so the text is on disk before a
    // command reads it; binary mode keeps each \n as given.
    void put(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that is missing reads as an empty string, so this can also serve in a failure
    // message.
    std::string contents(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder_;
};

TEST_F(S51Require, RequireAndRequiredSendOneFileOnceAndAPathFolderIsLookedIn) {
    // A sibling of folder_, not a child, so that util.fth is reached through --path. Cleared here
    // too, since a failed ASSERT returns before the removal at the end.
    const fs::path comun = folder_.string() + "-comun";
    fs::remove_all(comun);
    put(comun / "util.fth", ": UTIL 7 ;\n");
    put(folder_ / "lib/check.fth", ": CHECK 5 ;\n");
    // Three spellings of one file, then a name found only in the --path folder: UTIL leaves 7,
    // CHECK 5, and the sum printed is 12.
    put(folder_ / "main.fth",
        "REQUIRE lib/check.fth\nREQUIRE ./lib/check.fth\nS\" lib/../lib/check.fth\" REQUIRED\n"
        "INCLUDE util.fth\nUTIL CHECK + .\n");
    // The echo puts the exit status on the shell's own output, which stoi reads below; the cd
    // makes salida, errores and sesion.log land in folder_.
    const std::string command =
        "cd " + e2e::quote(folder_.string()) + " && " +
        e2e::quote(e2e::binary("orbita-board").string()) + " --cpu --run -- " +
        e2e::quote(e2e::binary("orbita").string()) + " --batch rom --idle 0.2 --log sesion.log" +
        " --path " + e2e::quote(comun.string()) + " --send main.fth >salida 2>errores; echo $?";
    EXPECT_EQ(std::stoi(e2e::run(command)), 0) << contents("errores");
    EXPECT_THAT(contents("salida"), HasSubstr("UTIL CHECK + .12  ok"));
    const std::string log = contents("sesion.log");
    const std::string marca = "[envío del fichero fuente lib/check.fth, nivel 2]";
    ASSERT_NE(log.find(marca), std::string::npos) << log;
    // Searching from one past the first match finds a second send, if there was one.
    EXPECT_EQ(log.find(marca, log.find(marca) + 1), std::string::npos) << log;
    EXPECT_THAT(log, HasSubstr("[lib/../lib/check.fth ya se envió: no se envía otra vez]"));
    fs::remove_all(comun);
}

}  // namespace
