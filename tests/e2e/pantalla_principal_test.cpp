// The whole program as a person meets it: the built orbita in tmux at 80 x 25.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "linea.h"
#include "folder.h"
#include "tmux_session.h"
#include "texts.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::kActionMenuHelp;
using e2e::kPortMenuHelp;
using e2e::kTerminal;
using e2e::rtrim;

// Row 0 is compared with this whole string, so its leading blank and the runs of spaces inside it
// count; the row's trailing blanks are cut by rtrim first.
const char* const kTitulo =
    " PC Terminal ORBITA eFORTH   [ v 0.01 ]          Equipo ORBITA, Diciembre 2026";
// The help of a file menu too long to show at once; with four files or fewer the menu keeps
// kActionMenuHelp.
const char* const kAyudaPaginas = "Elige una opción con ARRIBA, ABAJO o por páginas";
const char* const kAyudaSegunda = "Acéptala con ENTER o pulsando su tecla. ESC para salir";

class OrbitaTest : public e2e::InFolder {
  protected:
    std::unique_ptr<e2e::Session> start(const std::string& device) { return start_com1(device); }
    // The names the file menu is expected to offer, in the order readdir gives them. That order
    // belongs to the file system and is neither alphabetical nor that of creation, so the tests
    // compute it instead of writing it down. Call it once the folder's files are all made: a later
    // one could change the order.
    std::vector<std::string> bin_files_in_directory_order() {
        std::vector<std::string> names;
        DIR* dir = opendir(folder_.c_str());
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // More than 4 characters: a file called just ".bin" is left out, and size() - 4 cannot
            // wrap round on a shorter name. "a.bin" has 5, and its last 4 match. Directories with
            // that ending fall at the next condition.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".bin" &&
                fs::is_regular_file(folder_ / name)) {
                names.push_back(name);
            }
        }
        closedir(dir);
        return names;
    }
};

TEST_F(OrbitaTest, TheMainScreenAsAPersonSeesIt) {
    // Declared before the session, which needs its device; it is therefore destroyed after it.
    e2e::Linea linea;
    auto s = start(linea.device());
    EXPECT_EQ(rtrim(s->row(0)), kTitulo);
    EXPECT_EQ(rtrim(s->row(3)), "ORBITA 535 conectado al puerto serie     COM1       COM2");
    EXPECT_EQ(rtrim(s->row(22)), kPortMenuHelp);
    EXPECT_EQ(rtrim(s->row(23)), kAyudaSegunda);
    const std::string colours = s->screen_with_colours();
    // Only the text up to the first newline is searched, as a red further down the screen would
    // say nothing about the title. "31m" is the end of the escape sequence for a red foreground.
    EXPECT_NE(colours.substr(0, colours.find('\n')).find("31m"), std::string::npos)
        << "the title is red";

    s->keys("Enter");
    // The row checks that follow do not wait, so the menu's help is awaited first as the sign that
    // it is drawn.
    ASSERT_TRUE(s->wait_for(kActionMenuHelp)) << s->screen();
    EXPECT_EQ(rtrim(s->row(5)), "┌───────────────────────────────┐");
    EXPECT_EQ(rtrim(s->row(6)), "│ Salida a MS-DOS               │");
    EXPECT_EQ(rtrim(s->row(7)), "│ Ejecuta ORBITA eFORTH en RAM  │");
    EXPECT_EQ(rtrim(s->row(8)), "│ Ejecuta ORBITA eFORTH en ROM  │");
    EXPECT_EQ(rtrim(s->row(9)), "│ Ejecuta APLICACION en RAM     │");
    EXPECT_EQ(rtrim(s->row(10)), "│ Terminal                      │");
    EXPECT_EQ(rtrim(s->row(11)), "└───────────────────────────────┘");
    EXPECT_EQ(rtrim(s->row(22)), kActionMenuHelp);
    EXPECT_EQ(rtrim(s->row(23)), kAyudaSegunda);
    EXPECT_EQ(rtrim(s->row(3)), "ORBITA 535 conectado al puerto serie     COM1       COM2");
}

TEST_F(OrbitaTest, EscapeAndSalidaEndTheProgramWithStatusZero) {
    for (const std::string way : {"Escape", "s"}) {
        // Each way out ends the program, so each gets a line and a session of its own.
        e2e::Linea linea;
        auto s = start(linea.device());
        s->keys("Enter");
        ASSERT_TRUE(s->wait_for(kActionMenuHelp));
        if (way == "s") {
            s->literal("s");
        } else {
            s->keys("Escape");
        }
        ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); })) << way;
        EXPECT_EQ(s->exit_status(), 0) << way;
        // Nothing was read from the line before, so this covers the whole run, from the start to
        // the exit.
        EXPECT_TRUE(linea.read_until_quiet(200ms).empty()) << "nothing is sent to the board";
    }
}

TEST_F(OrbitaTest, TerminalTouchesNoBoardAndEscapeOnThePortMenuMeansCom1) {
    e2e::Linea linea;
    auto s = start(linea.device());
    s->keys("Escape");  // the port menu: COM1 all the same
    ASSERT_TRUE(s->wait_for(kActionMenuHelp));
    s->literal("t");
    ASSERT_TRUE(s->wait_for(kTerminal)) << s->screen();
    s->literal("x");
    // Had the program tried a reset on its way to the terminal, the 0xFF that the ROM test expects
    // would be read here in place of the key.
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{'x'}) << "the key is the first byte sent";
    linea.write("hola\r\n");
    EXPECT_TRUE(s->wait_for("hola"));
    s->keys("C-s");
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{0x13});
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
    EXPECT_EQ(s->exit_status(), 0);
}

TEST_F(OrbitaTest, TheRomActionResetsAndStartsAt0100WithoutLoading) {
    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, "o");
    // The test plays the board, in lockstep: each reply is written only after the byte it answers
    // has been read. 0xFF is answered with 0x00, while 0x87 and 0x86 are answered with themselves.
    // A load would show as 0x83, as in the file menu test, where 0x86 is expected.
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{0xFF});
    linea.write(std::vector<uint8_t>{0x00});
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{0x87});
    linea.write(std::vector<uint8_t>{0x87});
    EXPECT_EQ(linea.read(4), (std::vector<uint8_t>{0x86, 0x01, 0x00, 0x01}));
    linea.write(std::vector<uint8_t>{0x86});
    ASSERT_TRUE(s->wait_for(kTerminal)) << s->screen();
    s->keys("C-s");
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{0x13});
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
}

TEST_F(OrbitaTest, TheRamActionLoadsEforthOnTheSimulatedBoard) {
    // 300 does not fit in one byte: a total cut to eight bits would be greeted as 44.
    file("eforth.bin", std::string(300, '\x11'));
    e2e::BoardProcess placa;
    auto s = start(placa.device());
    action(*s, "a");
    // The terminal clears the screen; the board's greeting tells what it was given.
    ASSERT_TRUE(s->wait_for(kTerminal)) << s->screen();
    EXPECT_TRUE(s->wait_for("300 bytes")) << s->screen();
    s->keys("C-s");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
    EXPECT_EQ(s->exit_status(), 0);
}

TEST_F(OrbitaTest, TheFileMenuOffersTheBinFilesAndLoadsTheChosenOne) {
    // The three contents differ in length and in letter, so what is sent tells which file was
    // chosen. The text file and the directory ending in .bin must not be offered.
    file("primero.bin", "AAAA");
    file("segundo.bin", "BB");
    file("tercero.bin", "C");
    file("notas.txt", "x");
    fs::create_directory(folder_ / "carpeta.bin");
    const auto order = bin_files_in_directory_order();
    // Also guards order[1] and order.back() below.
    ASSERT_EQ(order.size(), 3u);

    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, "p");
    // The action menu had the same help: the file menu is there once its names are.
    ASSERT_TRUE(s->wait_until([&](const std::string& screen) {
        return screen.find(order.back()) != std::string::npos &&
               screen.find(kActionMenuHelp) != std::string::npos;  // four or fewer: fixed
    })) << s->screen();
    EXPECT_NE(s->row(6).find(" Salida "), std::string::npos);
    for (size_t i = 0; i < order.size(); ++i) {
        // Salida holds row 6, so the names take rows 7, 8 and 9.
        EXPECT_NE(s->row(7 + static_cast<int>(i)).find(order[i]), std::string::npos) << i;
    }
    EXPECT_EQ(s->screen().find("carpeta.bin"), std::string::npos);

    s->keys("Down Down Enter");  // the third option: the second name
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{0xFF});
    linea.write(std::vector<uint8_t>{0x00});
    EXPECT_EQ(linea.read(1), std::vector<uint8_t>{0x87});
    linea.write(std::vector<uint8_t>{0x87});
    const std::string second = order[1] == "primero.bin"   ? "AAAA"
                               : order[1] == "segundo.bin" ? "BB"
                                                           : "C";
    // Five bytes, the file's contents and one more. For "BB" that is 8 bytes: 0x83 at index 0, the
    // length 2 at index 4, the contents at 5 and 6, and a last byte that is not compared.
    const auto command = linea.read(5 + second.size() + 1);
    ASSERT_GE(command.size(), 5u);
    EXPECT_EQ(command[0], 0x83);
    EXPECT_EQ(command[4], second.size());
    EXPECT_EQ(std::string(command.begin() + 5, command.end() - 1), second);
}

TEST_F(OrbitaTest, TheFileMenuWithNoFilesHoldsSalidaAlone) {
    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, "p");
    ASSERT_TRUE(s->wait_until([](const std::string& screen) {
        return screen.find("│ Salida     │") != std::string::npos;
    })) << s->screen();
    // The row under Salida is blank inside the box, 12 columns wide like the one above, and not
    // yet its bottom border.
    EXPECT_TRUE(rtrim(s->row(7)).ends_with("│ │            │")) << s->row(7);
    s->keys("Enter");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
    EXPECT_EQ(s->exit_status(), 0);
}

TEST_F(OrbitaTest, FiveFilesScrollAndTwoHundredFiftyOfferTheFirst199) {
    // Counting from 1000 gives names of equal length, f1000.bin to f1249.bin, so none can be found
    // inside another when the screen is searched.
    for (int i = 0; i < 250; ++i) file("f" + std::to_string(1000 + i) + ".bin", "x");
    const auto order = bin_files_in_directory_order();
    e2e::Linea linea;
    auto s = start(linea.device());
    action(*s, "p");
    ASSERT_TRUE(s->wait_for(kAyudaPaginas)) << s->screen();
    // The list takes rows 6 to 10. While names remain below, its bottom row holds arrows instead
    // of a name; once scrolled, the top row does the same for those above.
    EXPECT_NE(s->row(10).find("↓↓↓↓↓↓↓↓↓↓↓↓"), std::string::npos) << s->screen();
    for (int i = 0; i < 45; ++i) s->keys("PageDown");
    // The keys take effect some time after they are sent. The 199th name, index 198, on the bottom
    // row shows that the end was reached; before that, the 200th would be missing from the screen
    // whether offered or not.
    ASSERT_TRUE(s->wait_until([&](const std::string&) {
        return s->row(10).find(order[198]) != std::string::npos;
    })) << s->screen();
    EXPECT_NE(s->row(6).find("↑↑↑↑↑↑↑↑↑↑↑↑"), std::string::npos);
    EXPECT_EQ(s->screen().find(order[199]), std::string::npos) << "the 200th name is left out";
    s->keys("Escape");
    ASSERT_TRUE(s->wait_until([&](const std::string&) { return s->ended(); }));
    EXPECT_EQ(s->exit_status(), 0);
}

}  // namespace
