// What the program shows that the end-to-end tests wait for, as the pane shows it
// (UTF-8), and a row without its trailing blanks.
#ifndef TESTS_COMMON_TEXTS_H
#define TESTS_COMMON_TEXTS_H

#include <string>

namespace e2e {

inline constexpr const char* kPortMenuHelp = "Elige una opción con IZQUIERDA y DERECHA";
inline constexpr const char* kActionMenuHelp = "Elige una opción con ARRIBA y ABAJO";
inline constexpr const char* kTerminal = "**** Pulse CONTROL S para salir del terminal *****";

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace e2e

#endif
