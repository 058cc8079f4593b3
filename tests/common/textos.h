// What the program shows that the end-to-end tests wait for, as the pane shows it
// (UTF-8), and a row without its trailing blanks.
#ifndef TESTS_COMMON_TEXTOS_H
#define TESTS_COMMON_TEXTOS_H

#include <cstdio>
#include <string>

namespace e2e {

inline constexpr const char* kAyudaPuertos = "Elige una opción con IZQUIERDA y DERECHA";
inline constexpr const char* kAyudaAcciones = "Elige una opción con ARRIBA y ABAJO";
inline constexpr const char* kTerminal = "**** Pulse CONTROL S para salir del terminal *****";

// The RAM test's line for bank k (0 to 15) that passed, with its line end.
inline std::string banco_bien(unsigned k) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "Probando-RAM: Direcciones $%04x - $%04x, Estado: OK - Banco de memoria "
                  "correcto\n",
                  0x8000 + k * 0x800, 0x8000 + k * 0x800 + 0x7FF);
    return line;
}

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace e2e

#endif
