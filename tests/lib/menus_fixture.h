// A headless PC for the library's screen tests: the screen model alone, keys typed by
// the test, a clock that ticks only by hand, standard output off the console. Helpers
// read the screen back as text and colours and build option lists.
#ifndef TESTS_LIB_MENUS_FIXTURE_H
#define TESTS_LIB_MENUS_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "libreria.h"
#include "pc/core/machine.h"
#include "pc/video/text_screen.h"

namespace kit {

// Keys as Tec_Pulsada gives them: below 0x100 an ordinary key, from 0x100 an extended
// key (the console delivers 0, then the code less 0x100). Typed before the call that
// reads them.
void pulsa(std::initializer_list<unsigned> teclas);

// Runs en_espera(n) on the program's thread each time the program is about to sleep
// waiting for a key, n counting the waits from 0: it may look at the screen as the
// program left it then, and must type the key that lets the program go on. Ends with
// the test (not for calls that wait with delay(), which sleeps too).
void al_esperar(std::function<void(int)> en_espera);

inline const pc::video::Cell& celda(int columna, int fila) {
    return pc::video::text_screen().at(columna, fila);
}
inline int tinta(int columna, int fila) {
    return celda(columna, fila).attribute & 0x0F;
}
inline int papel(int columna, int fila) {
    return (celda(columna, fila).attribute >> 4) & 0x07;
}

// The characters of row fila, columns c1 to c2 included.
inline std::string texto(int fila, int c1, int c2) {
    std::string s;
    for (int c = c1; c <= c2; c++) s += static_cast<char>(celda(c, fila).character);
    return s;
}

// Every cell of the screen set to one character and attribute, so that what a call
// leaves alone can be told from what it drew or blanked.
inline void llena(uint8_t caracter_, uint8_t atributo) {
    for (auto& c : pc::video::text_screen().cells) c = pc::video::Cell{caracter_, atributo};
}

// An option list that owns its texts: lista() is the null-ended array the menus take.
class Opciones {
  public:
    Opciones(std::initializer_list<std::string> textos) : textos_(textos) {}
    explicit Opciones(std::vector<std::string> textos) : textos_(std::move(textos)) {}
    cadena* lista() {
        punteros_.clear();
        for (auto& t : textos_) punteros_.push_back(reinterpret_cast<cadena>(t.data()));
        punteros_.push_back(nullptr);
        return punteros_.data();
    }

  private:
    std::vector<std::string> textos_;
    std::vector<cadena> punteros_;
};

class Pantalla : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace kit

#endif
