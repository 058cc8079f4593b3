// A Forth project's files as a batch run sends them: includes found beside the file
// that names them and in --path, REQUIRE by two spellings of one file sent once, and
// every error of the run on standard error in the GNU form, with its include chain.
// The built orbita against orbita-board, each a process of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "folder.h"
#include "tmux_session.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class Includes : public e2e::InFolder {
  protected:
    void put(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string contents(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // orbita --batch rom with these options against a fresh orbita-board; its status.
    int run(const std::string& options) {
        e2e::BoardProcess placa;
        const std::string command =
            "cd " + e2e::quote(folder_.string()) + " && " +
            e2e::quote(e2e::binary("orbita").string()) + " --batch rom --idle 0.2 " + options +
            " " + e2e::quote(placa.device()) + " </dev/null >salida 2>errores; echo $?";
        return std::stoi(e2e::run(command));
    }
};

TEST_F(Includes, EveryErrorOfABatchRunIsOnStandardErrorInTheGnuFormWithItsChain) {
    put(folder_ / "ci.fth", "INCLUDE lib/ring.fth\nNADA1\nINCLUDE lib/nothere.fth\n");
    put(folder_ / "lib/ring.fth", "INCLUDE check.fth\nNADA2\n");
    put(folder_ / "lib/check.fth", "NADA3\n");
    EXPECT_EQ(run("--send ci.fth"), 1) << contents("errores");
    const std::string errores = contents("errores");
    size_t desde = 0;
    for (const std::string linea :
         {"lib/check.fth:1: error: NADA3 ?\n"
          "lib/ring.fth:1: note: incluido desde aquí\n"
          "ci.fth:1: note: incluido desde aquí\n",
          "lib/ring.fth:2: error: NADA2 ?\n"
          "ci.fth:1: note: incluido desde aquí\n",
          "ci.fth:2: error: NADA1 ?\n",
          "lib/nothere.fth no encontrado (pedido en ci.fth, línea 3)\n"
          "ci.fth:3: error: lib/nothere.fth no encontrado\n",
          "La placa señaló errores en 4 líneas; la primera: lib/check.fth, línea 1, nivel 3: "
          "NADA3 ?"}) {
        const size_t en = errores.find(linea, desde);
        ASSERT_NE(en, std::string::npos) << linea << " after byte " << desde << " of\n" << errores;
        desde = en + linea.size();
    }
}

// A folder of --path outside the working folder (its name beyond ASCII) is looked in,
// and its files may be read; REQUIRE sends one file once, whatever its spelling.
TEST_F(Includes, APathFolderIsLookedInAndRequireSendsAFileOnce) {
    const fs::path comun = folder_.string() + "-común";  // a name beyond ASCII
    fs::remove_all(comun);
    put(comun / "util.fth", ": UTIL 7 ;\n");
    put(folder_ / "main.fth",
        "REQUIRE lib/check.fth\nREQUIRE ./lib/check.fth\nREQUIRE lib/../lib/check.fth\n"
        "INCLUDE util.fth\nUTIL CHECK + .\n");
    put(folder_ / "lib/check.fth", ": CHECK 5 ;\n");
    EXPECT_EQ(run("--log sesion.log --path " + e2e::quote(comun.string()) + " --send main.fth"), 0)
        << contents("errores");
    EXPECT_THAT(contents("salida"), HasSubstr("UTIL CHECK + .12  ok"));
    const std::string log = contents("sesion.log");
    const std::string marca = "[envío del fichero fuente lib/check.fth, nivel 2]";
    ASSERT_NE(log.find(marca), std::string::npos) << log;
    EXPECT_EQ(log.find(marca, log.find(marca) + 1), std::string::npos) << log;
    EXPECT_THAT(log, HasSubstr("[lib/check.fth ya se envió: no se envía otra vez]"));
    EXPECT_THAT(log, HasSubstr("[envío del fichero fuente " + (comun / "util.fth").string()));
    fs::remove_all(comun);
}

}  // namespace
