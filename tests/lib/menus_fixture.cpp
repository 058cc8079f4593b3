// The headless PC of the library's screen tests.
#include "menus_fixture.h"

#include "pc/speaker.h"

namespace prueba {

void Pantalla::SetUp() {
    pc::Config config;
    config.console = pc::ConsoleKind::headless;
    config.clock = pc::ClockKind::manual;
    config.stdio_on_console = false;
    pc::power_on(config);
    pc::video::clear_for_mode(3);
    pc::speaker::clear_record();
    Pan_Mod_ = 0;
    Son_Encendido = FALSO;
}

void Pantalla::TearDown() {
    Son_Encendido = FALSO;
    Pan_Mod_ = 0;
    pc::power_off();
}

void pulsa(std::initializer_list<unsigned> teclas) {
    for (unsigned t : teclas) {
        (void)t;  // filled in once the scripted keyboard lands
    }
}

}  // namespace prueba
