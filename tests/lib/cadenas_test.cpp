// Case tables and the string helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "libreria.h"

namespace {

// Reinterprets the literal's bytes as the library's character type. Nothing is copied, so the
// result lives only as long as the string passed in.
const caracter* T(const char* s) {
    return reinterpret_cast<const caracter*>(s);
}

// The entries that differ from the code itself; every other code maps to itself.
std::map<int, int> mayusculas() {
    std::map<int, int> m;
    for (int c = 'a'; c <= 'z'; c++) m[c] = c - 0x20;
    // Several codes share one capital, so the accent is lost: 0x83, 0x85 and 0xA0 all give 0x41. A
    // code with no pair here, such as 0x98, counts as its own capital.
    const int acentos[][2] = {{0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41},
                              {0x86, 0x8F}, {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45},
                              {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92}, {0x93, 0x4F},
                              {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0xA0, 0x41},
                              {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5}};
    // These keys start at 0x81, above 'z' (0x7A), so no pair overwrites an entry from the loop
    // over the plain letters.
    for (auto& a : acentos) m[a[0]] = a[1];
    return m;
}

std::map<int, int> minusculas() {
    std::map<int, int> m;
    for (int c = 'A'; c <= 'Z'; c++) m[c] = c + 0x20;
    // These eight pairs are the exact inverse of those in mayusculas() whose capital lies above
    // 0x7F. Capitals that became plain letters are left to the loop: 0x41 goes to 0x61, not back
    // to 0xA0.
    const int acentos[][2] = {{0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82},
                              {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81}, {0xA5, 0xA4}};
    for (auto& a : acentos) m[a[0]] = a[1];
    return m;
}

TEST(CaseTables, EveryEntryOfBothTables) {
    const auto mayus = mayusculas();
    const auto minus = minusculas();
    for (int c = 0; c < 256; c++) {
        // A const map has no operator[], and at() throws on a missing key, so count() is asked
        // first and the code itself stands in for a missing entry.
        const int m = mayus.count(c) ? mayus.at(c) : c;
        const int n = minus.count(c) ? minus.at(c) : c;
        // The table and the function are both held to the same expected value, so neither can
        // drift from the other unnoticed.
        EXPECT_EQ(Car_Mayus_[c], m) << "Car_Mayus_ of 0x" << std::hex << c;
        EXPECT_EQ(Car_Mayus(static_cast<caracter>(c)), m) << "Car_Mayus of 0x" << std::hex << c;
        EXPECT_EQ(Car_Minus_[c], n) << "Car_Minus_ of 0x" << std::hex << c;
        EXPECT_EQ(Car_Minus(static_cast<caracter>(c)), n) << "Car_Minus of 0x" << std::hex << c;
    }
}

// The menus' shortcut matching relies on these two for every code.
TEST(CaseTables, FoldingIsStableForAllCodes) {
    for (int i = 0; i < 256; i++) {
        const caracter c = static_cast<caracter>(i);
        // Going through the small letter must not change the capital. 0x80 becomes 0x87 and then
        // 0x80 again, while 0xA0 has no smaller form and goes straight to 'A'.
        EXPECT_EQ(Car_Mayus(Car_Minus(c)), Car_Mayus(c)) << std::hex << i;
        EXPECT_EQ(Car_Mayus(Car_Mayus(c)), Car_Mayus(c)) << std::hex << i;
    }
}

TEST(CaseTables, SpanishLettersAndAccentsLost) {
    EXPECT_EQ(Car_Mayus(0xA0), 'A');   // á
    EXPECT_EQ(Car_Mayus(0x85), 'A');   // à
    EXPECT_EQ(Car_Mayus(0x83), 'A');   // â
    EXPECT_EQ(Car_Minus('A'), 'a');    // not the accented letter back
    EXPECT_EQ(Car_Mayus(0xA4), 0xA5);  // ñ -> Ñ
    EXPECT_EQ(Car_Minus(0xA5), 0xA4);  // Ñ -> ñ
    EXPECT_EQ(Car_Mayus(0x98), 0x98);  // ÿ has no capital
    // Digits, punctuation and box-drawing codes must come through both functions unchanged.
    for (int c : {int('0'), int('9'), int('>'), int('.'), 0xB3, 0xC4, 0xC9, 0xDB}) {
        EXPECT_EQ(Car_Mayus(c), c);
        EXPECT_EQ(Car_Minus(c), c);
    }
}

// The result is the position of the first match counted from 1, with 0 for absent: '>' in "a>b>c"
// gives 2. Looking for NUL gives 0 too, so the terminator is never reported as a match.
TEST(CadCarPertenece, Cases) {
    struct Caso {
        const char* cadena;
        char c;
        int esperado;
    } casos[] = {
        {">Salida", '>', 1},
        {">Salida", 'a', 3},
        {">Salida", 'x', 0},
        {"", 'a', 0},
        {"", '\0', 0},
        {"abc", '\0', 0},
        {"a>b>c", '>', 2},
        {"COM>1", '1', 5},
        {">Salida", 's', 0},                       // case-sensitive
        {"\xA4\xA4", static_cast<char>(0xA4), 1},  // bytes above 127 compare as themselves
    };
    // The searched character is passed as a signed byte, so 0xA4 arrives as -92 and must still
    // match the same byte in the string.
    for (auto& k : casos)
        EXPECT_EQ(Cad_CarPertenece(T(k.cadena), static_cast<int8_t>(k.c)), k.esperado)
            << '"' << k.cadena << "\" '" << k.c << "'";
}

TEST(CadCrea, EmptyStringWithRoom) {
    // Length 0 still gives a real block holding just the NUL, which the caller has to free.
    cadena s = Cad_Crea(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], 0);
    free(s);
    s = Cad_Crea(100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], 0);
    memset(s, 'x', 100);  // room for 100 characters and the NUL
    s[100] = 0;
    free(s);
    // A negative length gives null, so there is nothing to free here.
    EXPECT_EQ(Cad_Crea(-1), nullptr);
}

TEST(CadUne, JoinsWithoutSeparators) {
    // This null pointer marks the end of the arguments in each call below. Giving it a type keeps
    // it a full pointer in a variable argument list, where a bare 0 would be passed as an int.
    const caracter* nulo = nullptr;
    struct Caso {
        cadena hecha;
        const char* esperado;
    } casos[] = {
        {Cad_Une(T("solo"), nulo), "solo"},
        {Cad_Une(T(""), T(""), T(""), nulo), ""},
        {Cad_Une(T("ab"), T("cd"), T(""), T("e"), nulo), "abcde"},
        {Cad_Une(T("PC Terminal ORBITA eFORTH"), T("   [ v "), T("0.01"), T(" ]          "),
                 T("Autor"), T(", "), T("1999"), nulo),
         "PC Terminal ORBITA eFORTH   [ v 0.01 ]          Autor, 1999"},
    };
    // The joined strings were created while the table was being filled, and each belongs to the
    // test, so it is freed once compared.
    for (auto& k : casos) {
        ASSERT_NE(k.hecha, nullptr);
        EXPECT_STREQ(reinterpret_cast<char*>(k.hecha), k.esperado);
        free(k.hecha);
    }
    // a new copy, not the argument itself
    caracter original[] = "copia";
    cadena copia = Cad_Une(original, nulo);
    EXPECT_NE(copia, original);
    free(copia);
}

TEST(CadUne, TotalBeyondTheCountGivesNull) {
    // One string of 20000 fits a signed 16-bit count, whose maximum is 32767, but the two together
    // make 40000. The same pointer is passed twice, so one buffer is enough.
    std::string grande(20000, 'x');
    const caracter* g = T(grande.c_str());
    EXPECT_EQ(Cad_Une(g, g, static_cast<const caracter*>(nullptr)), nullptr);
}

}  // namespace
