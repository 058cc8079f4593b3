// The headless PC of the library's screen tests.
#include "menus_fixture.h"

#include <map>
#include <string>

#include "headless_machine.h"
#include "pc/console/keyboard.h"
#include "pc/core/cpu.h"
#include "pc/facade/speaker.h"
#include "pc/video/cp437.h"

namespace kit {

void Pantalla::SetUp() {
    pc::power_on(kit::headless_pc());
    pc::video::clear_for_mode(3);
    pc::speaker::clear_record();
    Pan_Mod_ = 0;
    Son_Encendido = FALSO;
}

void Pantalla::TearDown() {
    pc::cpu::set_idle({});
    Son_Encendido = FALSO;
    Pan_Mod_ = 0;
    pc::power_off();
}

// Each key typed as a terminal sends it, one script per key, so that an Esc is a lone
// Esc and not the start of a sequence.
void pulsa(std::initializer_list<unsigned> teclas) {
    static const std::map<unsigned, std::string> extendidas = {
        {0x103, std::string(1, '\0')},  // Control-Space: 0, then 3
        {0x147, "\x1b[H"},
        {0x148, "\x1b[A"},
        {0x149, "\x1b[5~"},
        {0x14B, "\x1b[D"},
        {0x14D, "\x1b[C"},
        {0x14F, "\x1b[F"},
        {0x150, "\x1b[B"},
        {0x151, "\x1b[6~"},
        {0x152, "\x1b[2~"},
        {0x153, "\x1b[3~"},
        {0x13B, "\x1bOP"},
    };
    for (unsigned t : teclas) {
        if (t >= 0x100) {
            auto e = extendidas.find(t);
            if (e == extendidas.end()) {
                ADD_FAILURE() << "no terminal sequence for key 0x" << std::hex << t;
                continue;
            }
            pc::keyboard::type_keys(e->second);
        } else if (t >= 0x80) {
            pc::keyboard::type_keys(pc::video::cp437::utf8(static_cast<uint8_t>(t)));
        } else if (t == 0 || t == 0x7F) {
            ADD_FAILURE() << "key 0x" << std::hex << t << " can't be typed";
        } else {
            pc::keyboard::type_keys(std::string(1, static_cast<char>(t)));
        }
    }
}

void al_esperar(std::function<void(int)> en_espera) {
    pc::cpu::set_idle([en_espera, n = 0]() mutable {
        if (n == 1000) {  // a program that never stops waiting: let it leave
            ADD_FAILURE() << "still waiting for a key after 1000 waits";
            pulsa({0x1B});
            return;
        }
        en_espera(n++);
    });
}

}  // namespace kit
