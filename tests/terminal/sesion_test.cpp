// A whole session against orbita-board over a pty: reset, load and start, the
// terminal, a nested include, an image upload, and the board's end request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "banco.h"
#include "board.h"
#include "orbita.h"
#include "transmit.h"

namespace {

using ::testing::HasSubstr;

// True only if the board took a line with exactly this text and accepted it; a line that ended in
// an error doesn't count, so a wait on it keeps waiting.
bool interpretada(const board::Board& placa, const std::string& texto) {
    const auto lineas = placa.lines();
    return std::any_of(lineas.begin(), lineas.end(),
                       [&](const board::InterpretedLine& l) { return l.text == texto && l.ok; });
}

// Takes the first line with this text; the fallback text makes a comparison fail legibly when the
// line never reached the board.
std::string salida(const board::Board& placa, const std::string& texto) {
    for (const auto& l : placa.lines())
        if (l.text == texto) return l.output;
    return "(no interpretada)";
}

class Session : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
    }
};

TEST_F(Session, ResetLoadRunIncludeUploadAndEnd) {
    std::string eforth;
    // 13 is odd, so the low byte runs 5, 18, 31... through all 256 values before repeating: 300
    // bytes put every control code on the line.
    for (int i = 0; i < 300; ++i) eforth.push_back(static_cast<char>((i * 13 + 5) & 0xFF));
    escribe_fichero("eforth.bin", eforth);
    escribe_fichero("a.f", "INCLUDE b.f\r\n: DOBLE DUP + ;\r\n");
    escribe_fichero("b.f", "1 2 + .\n");
    board::Board& placa = placa_simulada();

    // Each text is typed once its condition holds, so every condition waits for the effect of the
    // step before it.
    teclea("INCLUDE a.f\r", [&] { return placa.mode() == board::Mode::forth; });
    teclea("21 DOBLE .\r",
           [&] { return fuentes.INPUT_SOURCE == 0 && interpretada(placa, ": DOBLE DUP + ;"); });
    teclea("$8000 300 UPLOAD\r", [&] { return interpretada(placa, "21 DOBLE ."); });
    teclea("copia.bin\r",
           [&] { return pantalla().find("Introduzca el nombre") != std::string::npos; });
    // Until the file exists, file_size sets the error code and returns the largest value instead
    // of throwing, so BYE waits for all 300 bytes.
    teclea("BYE\r", [&] {
        std::error_code error;
        return std::filesystem::file_size(carpeta() / "copia.bin", error) == eforth.size();
    });

    snprintf(fich, sizeof fich, "eforth.bin");
    ejecuta_eforth();

    EXPECT_EQ(placa.memory(0x8000, eforth.size()), banco::bytes(eforth));
    EXPECT_EQ(placa.inspect([](const board::Machine& m) { return m.start_address(); }), 0x8100);
    // This line is only in b.f, which a.f includes, so its output shows the nested file was sent.
    EXPECT_EQ(salida(placa, "1 2 + ."), "3 ");
    EXPECT_EQ(salida(placa, "21 DOBLE ."), "42 ");
    EXPECT_EQ(lee_fichero("copia.bin"), eforth);
    EXPECT_TRUE(interpretada(placa, "BYE"));
    EXPECT_EQ(fin_terminal, 0);
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
    const std::string texto = pantalla();
    EXPECT_THAT(texto, HasSubstr("**** Pulse CONTROL S para salir del terminal *****"));
    EXPECT_THAT(texto, HasSubstr("copia.bin"));
}

}  // namespace
