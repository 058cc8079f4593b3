// The load read back: against orbita-board, an image that arrived whole is said to
// match; a board whose memory answers one byte changed names that byte's address.
#include <gtest/gtest.h>

#include <string>

#include "banco.h"
#include "board.h"
#include "orbita.h"
#include "transmit.h"

namespace {

class Verify : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
    }
    // An image longer than one block read back, every byte value in it.
    void carga(board::Options options = {}) {
        std::string contenido;
        for (int i = 0; i < 5000; ++i) contenido += static_cast<char>(i * 7);
        escribe_fichero("app.bin", contenido);
        placa_simulada(options);
        envia_binario("app.bin", 0x8000);
    }
};

TEST_F(Verify, AnImageLoadedWholeReadsBackEqual) {
    carga();
    EXPECT_EQ(verifica_carga(0x8000, 5000), 0);
    EXPECT_NE(pantalla().find("La carga ha sido verificada: 5000 bytes iguales en la placa."),
              std::string::npos)
        << pantalla();
}

TEST_F(Verify, TheFirstByteThatDiffersIsNamedByItsAddress) {
    board::Options options;
    options.faults.corrupt_bank = 1;  // 0x8800 on
    options.faults.corrupt_offset = 0x10;
    carga(options);
    const auto esperado = static_cast<uint8_t>(0x810 * 7);
    EXPECT_EQ(verifica_carga(0x8000, 5000), -1);
    EXPECT_NE(pantalla().find("ERROR: la carga difiere en 34832 - $8810: placa $" +
                              banco::hex(static_cast<uint8_t>(~esperado), 2) + ", fichero $" +
                              banco::hex(esperado, 2)),
              std::string::npos)
        << pantalla();
}

TEST_F(Verify, ABoardThatDoesNotAnswerTheReadFailsIt) {
    board::Options options;
    options.faults.drop_read_bytes = 1;
    carga(options);
    EXPECT_EQ(verifica_carga(0x8000, 5000), -1);
    EXPECT_NE(pantalla().find("ERROR: no pudo leerse la memoria de la placa en 32768 - $8000"),
              std::string::npos)
        << pantalla();
}

}  // namespace
