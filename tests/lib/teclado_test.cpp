// Keys read as 16-bit codes, key lists, and the beep of a refused key.
#include <gtest/gtest.h>

#include "libreria.h"
#include "menus_fixture.h"
#include "pc/facade/speaker.h"

namespace {

using kit::pulsa;

TEST(TecPertenece, Cases) {
    const tecla lista[] = {0x148, 0x150, 0x0D, 0x1B, 0};
    const tecla vacia[] = {0};
    EXPECT_EQ(Tec_Pertenece(0x148, lista), 0x148);
    EXPECT_EQ(Tec_Pertenece(0x1B, lista), 0x1B);  // the last entry counts
    EXPECT_EQ(Tec_Pertenece(0x41, lista), 0);
    EXPECT_EQ(Tec_Pertenece(0x48, lista), 0);  // a scan code alone is not the extended key
    EXPECT_EQ(Tec_Pertenece(0x0D, vacia), 0);
    const tecla duplicados[] = {'a', 'a', 'A', 0};
    EXPECT_EQ(Tec_Pertenece('A', duplicados), 'A');
}

using Keyboard = kit::Pantalla;

TEST_F(Keyboard, OrdinaryAndExtendedKeys) {
    struct Caso {
        unsigned pulsada;
        tecla esperada;
    } casos[] = {
        {'a', 0x61},    {'A', 0x41},  {0x0D, 0x0D},
        {0x1B, 0x1B},   {0xA4, 0xA4},  // ñ, a code above 127, stays positive
        {0x148, 0x148},                // Up: 0 then 0x48
        {0x151, 0x151},                // Page Down: 0 then 0x51
        {0x103, 0x103},  // Control-Space: 0 then 3 (no key of this keyboard sends 0 then 0)
    };
    for (auto& k : casos) {
        pulsa({k.pulsada});
        EXPECT_EQ(Tec_Pulsada(), k.esperada) << std::hex << k.pulsada;
        EXPECT_EQ(Tec_Ultima_, k.esperada);
    }
}

TEST_F(Keyboard, RefusedKeyBeepsOnceWhenSoundIsOn) {
    const tecla lista[] = {0x0D, 0x1B, 0};
    Son_Encendido = VERDADERO;
    pulsa({'x', 0x1B});
    EXPECT_EQ(Tec_Validada(lista), 0x1B);
    const auto& r = pc::speaker::record();
    EXPECT_EQ(r.sounds, 1u);
    EXPECT_EQ(r.last_frequency_hz, 50u);
    EXPECT_EQ(r.delays, 1u);
    EXPECT_EQ(r.last_delay_ms, 100u);
    EXPECT_EQ(r.silences, 1u);
    EXPECT_FALSE(r.sounding);
}

TEST_F(Keyboard, RefusedKeysAreDroppedSilentlyWhenSoundIsOff) {
    const tecla lista[] = {0x0D, 0x1B, 0};
    pulsa({'x', 0x148, 'y', 0x0D});
    EXPECT_EQ(Tec_Validada(lista), 0x0D);
    const auto& r = pc::speaker::record();
    EXPECT_EQ(r.sounds + r.delays + r.silences, 0u);
}

TEST_F(Keyboard, SonEjecuta) {
    EXPECT_EQ(Son_Ejecuta(50, 0.1), FALSO);
    EXPECT_EQ(pc::speaker::record().sounds + pc::speaker::record().delays, 0u);

    Son_Encendido = VERDADERO;
    struct Caso {
        uint16_t hz;
        double segundos;
        unsigned ms;
    } casos[] = {
        {50, 0.1, 100},
        {440, 0.0005, 0},  // below a millisecond: no wait
        {1000, 0.0, 0},
    };
    for (auto& k : casos) {
        pc::speaker::clear_record();
        EXPECT_EQ(Son_Ejecuta(k.hz, k.segundos), VERDADERO);
        const auto& r = pc::speaker::record();
        EXPECT_EQ(r.sounds, 1u);
        EXPECT_EQ(r.last_frequency_hz, k.hz);
        EXPECT_EQ(r.delays, 1u);
        EXPECT_EQ(r.last_delay_ms, k.ms) << k.segundos;
        EXPECT_EQ(r.silences, 1u);
    }
}

}  // namespace
