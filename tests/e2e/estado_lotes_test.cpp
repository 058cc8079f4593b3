// The status of an orbita --batch session: 1 for anything not done or not seen, the
// time limit holding over every wait, and nothing reaching the board that the user did
// not send. The built orbita against orbita-board, whose trace shows what it received.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "folder.h"
#include "orbita_lotes.h"
#include "tmux_session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Flujos;
using e2e::Orbita;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The board has answered every line before the final silence begins.
const char* const kSilencioCorto = "0.2";

class BatchStatus : public e2e::InFolder {
  protected:
    void SetUp() override {
        InFolder::SetUp();
        file("bien.f", ": DOBLE 2 * ;\n21 DOBLE .\n");
        file("mal.f", "1 2 +\nNADA\n3 .\n");
    }
    // The bytes the board received, from its trace ("< 0D" a line).
    std::string recibido() {
        std::istringstream traza(read("traza"));
        std::string linea, bytes;
        while (std::getline(traza, linea))
            if (linea.starts_with("< "))
                bytes += static_cast<char>(std::stoi(linea.substr(2), nullptr, 16));
        return bytes;
    }
    // What the board received from its first CR on: the source files' bytes.
    std::string enviado() {
        const std::string bytes = recibido();
        const size_t cr = bytes.find('\r');
        return cr == std::string::npos ? "" : bytes.substr(cr);
    }
};

struct NoHecho {
    const char* nombre;
    std::vector<std::string> placa;  // orbita-board's options
    std::vector<std::string> orden;  // orbita's after --batch rom; the device after them
    Flujos flujos;
    const char* dicho;  // on standard error
};

class NotDoneOrNotSeen : public BatchStatus, public ::testing::WithParamInterface<NoHecho> {};

// Each ends with 1 and says why; none waits (the limit is a net: a FIFO opened for
// reading waits for a writer for ever).
TEST_P(NotDoneOrNotSeen, EndsWithOneAndSaysWhy) {
    const NoHecho& n = GetParam();
    ASSERT_EQ(mkfifo((folder_ / "tubo").c_str(), 0644), 0);
    fs::create_directory(folder_ / "carpeta");
    file("pide.f", "INCLUDE nada.f\n2 .\n");
    file("fuera.f", "INCLUDE /etc/passwd\n");
    file("sube.f", "32768 3 UPLOAD\n");
    e2e::BoardProcess placa(n.placa);
    std::vector<std::string> orden{"--batch", "rom"};
    orden.insert(orden.end(), n.orden.begin(), n.orden.end());
    orden.insert(orden.end(), {"--idle", kSilencioCorto, placa.device()});
    Orbita orbita(folder_, orden, n.flujos);
    EXPECT_EQ(orbita.status(30s), 1) << orbita.errores();
    EXPECT_THAT(orbita.errores(), HasSubstr(n.dicho));
}

INSTANTIATE_TEST_SUITE_P(
    Batch, NotDoneOrNotSeen,
    ::testing::Values(
        NoHecho{"SendAFifo",
                {},
                {"--send", "tubo", "--send", "bien.f"},
                {},
                "tubo  no se env\xC3\xAD"
                "a: no es un fichero ordinario."},
        NoHecho{"SendAFolder",
                {},
                {"--send", "carpeta"},
                {},
                "carpeta  no se env\xC3\xAD"
                "a: es una carpeta."},
        NoHecho{"SendADevice",
                {},
                {"--send", "/dev/zero"},
                {},
                "/dev/zero  no se env\xC3\xAD"
                "a: no es un fichero ordinario."},
        NoHecho{"AskedForAndMissing",
                {},
                {"--send", "pide.f"},
                {},
                "nada.f no encontrado (pedido en pide.f, l\xC3\xADnea 1)"},
        NoHecho{"AskedForAndRefused", {}, {"--send", "fuera.f"}, {}, "/etc/passwd no permitido"},
        NoHecho{"ImageWithAWrongSum",
                {"--upload-wrong-sum"},
                {"--send", "sube.f"},
                {},
                "Error en la transmisi\xC3\xB3n"},
        // The monitor's 6 bytes, the leading CR, then the board dies inside the line.
        NoHecho{"GivenUp",
                {"--silent-after", "9"},
                {"--send", "bien.f"},
                {},
                "La placa no contesta: se deja de enviar bien.f"},
        NoHecho{"LogLosesLines",
                {},
                {"--send", "bien.f", "--log", "/dev/full"},
                {},
                "orbita: el registro /dev/full no pudo escribirse: no queda sitio en el disco"},
        NoHecho{"OutputLosesLines",
                {},
                {"--send", "bien.f"},
                Flujos::salida_a("/dev/full"),
                "orbita: la salida est\xC3\xA1ndar no pudo escribirse: no queda sitio en el "
                "disco"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// After the first error nothing more goes: neither the rest of the file, nor a later
// --send, nor standard input.
TEST_F(BatchStatus, StopOnErrorStopsTheWholeSession) {
    file("luego.f", "7 7 * .\n");
    e2e::BoardProcess placa({"--trace"}, folder_ / "traza");
    Orbita orbita(folder_,
                  {"--batch", "rom", "--stop-on-error", "--send", "bien.f", "--send", "mal.f",
                   "--send", "luego.f", "--idle", kSilencioCorto, placa.device()},
                  "8 8 * .\n");
    EXPECT_EQ(orbita.status(), 1) << orbita.errores();
    EXPECT_EQ(enviado(), "\r: DOBLE 2 * ;\r21 DOBLE .\r\r1 2 +\rNADA\r");
    EXPECT_THAT(orbita.errores(), HasSubstr("mal.f, l\xC3\xADnea 2, nivel 1: NADA ?"));
    EXPECT_THAT(orbita.errores(), HasSubstr("No se env\xC3\xAD"
                                            "a nada m\xC3\xA1s (--stop-on-error)"));
}

// A standard input that stays open and says nothing is waited for in the program's
// one wait, which the time limit ends, fraction and all.
TEST_F(BatchStatus, TheTimeLimitHoldsOverASilentStandardInput) {
    e2e::BoardProcess placa;
    Orbita orbita(folder_,
                  {"--batch", "rom", "--send", "bien.f", "--timeout", "1.5", placa.device()},
                  Flujos::abierta());
    EXPECT_EQ(orbita.status(30s), 1) << orbita.errores();
    EXPECT_THAT(orbita.errores(), HasSubstr("Tiempo agotado: la sesi\xC3\xB3n pasa de 1.5 s"));
    EXPECT_THAT(orbita.salida(), HasSubstr("21 DOBLE .42  ok")) << "the file went first";
}

// An empty standard input sends nothing, not even the CR a file begins with; a line
// on it goes as a file's.
TEST_F(BatchStatus, AnEmptyStandardInputSendsNothing) {
    {
        e2e::BoardProcess placa({"--trace"}, folder_ / "traza");
        Orbita orbita(folder_, {"--batch", "rom", "--send", "bien.f", "--idle", kSilencioCorto,
                                placa.device()});
        EXPECT_EQ(orbita.status(), 0) << orbita.errores();
    }
    EXPECT_EQ(enviado(), "\r: DOBLE 2 * ;\r21 DOBLE .\r");
    e2e::BoardProcess placa({"--trace"}, folder_ / "traza");
    Orbita orbita(folder_, {"--batch", "rom", "--idle", kSilencioCorto, placa.device()},
                  "1 2 + .\n");
    EXPECT_EQ(orbita.status(), 0) << orbita.errores();
    EXPECT_EQ(enviado(), "\r1 2 + .\r");
}

// A closed standard stream is not left for the device to take: what the program
// writes there would go to the board (and what it reads come from it).
TEST_F(BatchStatus, AClosedStandardStreamGetsNothingToTheBoard) {
    for (const int fd : {0, 1, 2}) {
        SCOPED_TRACE(fd);
        const Flujos f = Flujos::cerrado(fd);
        e2e::BoardProcess placa({"--trace"}, folder_ / "traza");
        Orbita orbita(
            folder_,
            {"--batch", "rom", "--send", "bien.f", "--idle", kSilencioCorto, placa.device()}, f);
        EXPECT_EQ(orbita.status(30s), 0) << orbita.errores();
        placa.stop();
        EXPECT_EQ(enviado(), "\r: DOBLE 2 * ;\r21 DOBLE .\r");
    }
}

// A binary that cannot be read is found before the reset: the board receives nothing.
TEST_F(BatchStatus, AMissingOrUnreadableBinaryKeepsTheBoard) {
    fs::create_directory(folder_ / "carpeta.bin");
    for (const char* accion : {"app=nada.bin", "app=carpeta.bin", "ram"}) {
        SCOPED_TRACE(accion);
        e2e::BoardProcess placa({"--trace"}, folder_ / "traza");
        Orbita orbita(folder_, {"--batch", accion, "--send", "bien.f", placa.device()});
        EXPECT_EQ(orbita.status(), 1) << orbita.errores();
        placa.stop();
        EXPECT_THAT(orbita.errores(), HasSubstr("No pudo abrirse el fichero binario"));
        EXPECT_EQ(recibido(), "");
    }
}

// A path longer than the names the board asks for is the user's own: sent, and its
// errors located by its end.
TEST_F(BatchStatus, ASendPathMayBeLong) {
    fs::path lejos = folder_;
    for (int i = 0; i < 6; ++i) lejos /= "una_carpeta_de_trabajo_" + std::to_string(i);
    fs::create_directories(lejos);
    fs::copy_file(folder_ / "mal.f", lejos / "mal.f");
    ASSERT_GT(lejos.string().size(), 150u);
    e2e::BoardProcess placa;
    Orbita orbita(folder_, {"--batch", "rom", "--send", (lejos / "mal.f").string(), "--idle",
                            kSilencioCorto, placa.device()});
    EXPECT_EQ(orbita.status(), 1) << orbita.errores();
    EXPECT_THAT(orbita.errores(), HasSubstr("_5/mal.f, l\xC3\xADnea 2, nivel 1: NADA ?"));
    EXPECT_THAT(orbita.salida(), HasSubstr("1 2 + ok"));
}

}  // namespace
