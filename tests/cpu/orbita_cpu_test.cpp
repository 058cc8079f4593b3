// The built orbita in tmux against the CPU-level board: the firmware built here on
// s51. The whole loads at 9600 baud (suite S51Load) take long by nature.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iostream>
#include <iterator>

#include "placa_cpu.h"
#include "tmux_session.h"
#include "texts.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::kActionMenuHelp;
using e2e::kPortMenuHelp;
using e2e::kTerminal;

const char* const kForthRom = "ORBITA 535 eFORTH 1.0 en ROM";
const char* const kForthRam = "ORBITA 535 eFORTH 1.0 en RAM";
const char* const kPregunta = "Introduzca el nombre de fichero:";

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class S51Orbita : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = cpu::missing(); !why.empty()) GTEST_SKIP() << why;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ =
            e2e::fresh_folder(std::string("cpu_") + info->test_suite_name() + "_" + info->name());
        placa_ = std::make_unique<cpu::PlacaCpu>(folder_, arranque());
    }
    // As orbita-board gives it to a user: the board's time held to the wall's.
    virtual cpu::Arranque arranque() const { return {.paced = true}; }
    // orbita on the board's line as COM1, its port menu shown. A line lost is a board
    // that died here: nothing to wait for.
    void start(const std::string& options = "") {
        s_ = std::make_unique<e2e::Session>(
            "ORBITA_NO_RECONNECT=1 ORBITA_COM1=" + e2e::quote(placa_->device()) + " " +
                e2e::quote(e2e::binary("orbita").string()) + " " + options,
            folder_);
        ASSERT_TRUE(s_->wait_for(kPortMenuHelp)) << s_->screen();
    }
    // From the port menu: COM1, then the action by its letter.
    void action(const std::string& letter) {
        if (!s_) start();
        s_->keys("Enter");
        ASSERT_TRUE(s_->wait_for(kActionMenuHelp)) << s_->screen();
        s_->literal(letter);
    }
    void line(const std::string& text) {
        s_->literal(text);
        s_->keys("Enter");
    }
    bool ends() {
        return s_->wait_until([&](const std::string&) { return s_->ended(); });
    }
    void file(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    // Waits for text, and says how long it took (a figure for the notes, not a check).
    // The terminal clears the screen as it starts, so a load ends when it shows.
    bool timed_wait(const std::string& what, const std::string& text, std::chrono::seconds limit) {
        const auto start = std::chrono::steady_clock::now();
        const bool seen = s_->wait_for(text, limit);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::cout << what << ": " << took.count() << " s\n";
        RecordProperty(what, std::to_string(took.count()));
        return seen;
    }
    fs::path folder_;
    std::unique_ptr<cpu::PlacaCpu> placa_;
    std::unique_ptr<e2e::Session> s_;
};

TEST_F(S51Orbita, TheRomActionReachesTheRomForth) {
    action("o");
    ASSERT_TRUE(s_->wait_for(kForthRom)) << s_->screen();
    line("1 2 + .");
    EXPECT_TRUE(s_->wait_for("1 2 + .3  ok")) << s_->screen();
    s_->keys("C-s");
    ASSERT_TRUE(ends()) << s_->screen();
    EXPECT_EQ(s_->exit_status(), 0);
}

TEST_F(S51Orbita, ANestedIncludeDefinesAndRunsWordsThenUploadAndBye) {
    file("main.f",
         "\\ main.f: defines a word, includes sub.f, then uses words of both\n"
         ": DOBLE 2 * ;\n"
         "INCLUDE sub.f\n"
         "21 DOBLE TRIPLE .\n");
    file("sub.f",
         ": TRIPLE 3 * ;\r\n"
         ": LLENA 256 0 DO I 36864 I + C! LOOP ;\r\n"
         "LLENA 5 TRIPLE .\r\n");
    action("o");
    ASSERT_TRUE(s_->wait_for(kForthRom)) << s_->screen();
    line("INCLUDE main.f");
    ASSERT_TRUE(s_->wait_for("5 TRIPLE .15  ok", 60s)) << s_->screen();
    ASSERT_TRUE(s_->wait_for("21 DOBLE TRIPLE .126  ok", 60s)) << s_->screen();

    // 256 bytes holding every value, ESC and 0x87 among them, saved whole.
    line("36864 256 UPLOAD");
    ASSERT_TRUE(s_->wait_for(kPregunta)) << s_->screen();
    s_->literal("imagen.bin");
    s_->keys("Enter");
    ASSERT_TRUE(
        s_->wait_until([&](const std::string&) { return fs::exists(folder_ / "imagen.bin"); }));
    std::string expected;
    for (int i = 0; i < 256; ++i) expected += static_cast<char>(i);
    EXPECT_EQ(contents(folder_ / "imagen.bin"), expected);

    line("BYE");
    ASSERT_TRUE(ends()) << s_->screen();
    EXPECT_EQ(s_->exit_status(), 0);
}

TEST_F(S51Orbita, ADeadSimulatorIsSaidAndTheLineLost) {
    action("o");
    ASSERT_TRUE(s_->wait_for(kForthRom)) << s_->screen();
    ASSERT_GT(placa_->simulator(), 0);
    kill(placa_->simulator(), SIGKILL);
    EXPECT_EQ(placa_->wait(), 1);
    EXPECT_NE(placa_->said().find("orbita-board: the simulator ended by itself"), std::string::npos)
        << placa_->said();
    ASSERT_TRUE(ends()) << s_->screen();
    EXPECT_EQ(s_->exit_status(), 1);
    EXPECT_NE(s_->screen_joined().find("orbita: se ha perdido COM1"), std::string::npos)
        << s_->screen();
}

// Three files nested, an error in the innermost at a known line: located on the screen,
// in the title and in the log, which says where each file ends and where the one that
// asked goes on.
TEST_F(S51Orbita, AnErrorInANestedIncludeIsLocatedAndTheLogReadsWithoutTheSources) {
    file("a.f", ": UNO 1 ;\nINCLUDE b.f\nUNO DOS + TRES + .\n");
    file("b.f", ": DOS 2 ;\nINCLUDE c.f\n");
    file("c.f", ": TRES 3 ;\n\nNADA\n");
    start("--log sesion.log");
    action("o");
    ASSERT_TRUE(s_->wait_for(kForthRom)) << s_->screen();
    line("INCLUDE a.f");
    const std::string lugar = "c.f, línea 3, nivel 3: NADA ?";
    ASSERT_TRUE(s_->wait_for("La placa señaló un error: " + lugar, 60s)) << s_->screen();
    EXPECT_TRUE(s_->wait_for("UNO DOS + TRES + .6  ok")) << s_->screen();
    EXPECT_EQ(s_->title(), "orbita COM1: terminal; c.f:3: error de la placa: NADA ?");
    s_->keys("C-s");
    ASSERT_TRUE(ends()) << s_->screen();
    const std::string log = contents(folder_ / "sesion.log");
    size_t desde = 0;
    for (const std::string& marca : std::vector<std::string>{
             "[envío del fichero fuente a.f, nivel 1]", "[envío del fichero fuente b.f, nivel 2]",
             "[envío del fichero fuente c.f, nivel 3]", "NADA ?",
             "[error de la placa en " + lugar + "]", "c.f:3: error: NADA ?",
             "b.f:2: note: incluido desde aquí", "a.f:2: note: incluido desde aquí",
             "[fin del fichero fuente c.f, nivel 3]",
             "[sigue el envío de b.f, nivel 2, tras su línea 2]",
             "[fin del fichero fuente b.f, nivel 2]",
             "[sigue el envío de a.f, nivel 1, tras su línea 2]", "UNO DOS + TRES + .6  ok",
             "[fin del fichero fuente a.f, nivel 1]",
             "[La placa señaló un error: " + lugar + "]"}) {
        const size_t en = log.find(marca, desde);
        ASSERT_NE(en, std::string::npos) << marca << " after byte " << desde << " of\n" << log;
        desde = en + marca.size();
    }
}

// The whole loads at the line's pace: the board free, a core while it runs.
class S51Load : public S51Orbita {
  protected:
    cpu::Arranque arranque() const override { return {}; }
};

// A safety net for a whole load or read back: 34 s of the board's time, which on a
// loaded machine (the simulator given a part of a core) takes several times that.
constexpr std::chrono::seconds kWholeLoad = 300s;

TEST_F(S51Load, TheRamActionLoadsTheEforthBinBuiltHere) {
    fs::copy_file(cpu::firmware("eforth.bin"), folder_ / "eforth.bin");
    const auto size = fs::file_size(folder_ / "eforth.bin");
    // Read back from the board's RAM with 0x82 before it is started: a byte that
    // differs ends the program there, so the Forth's greeting says the load matched.
    start("--verify");
    char length[64];
    std::snprintf(length, sizeof length, "Longitud del fichero     : %05u - $%04X",
                  static_cast<unsigned>(size), static_cast<unsigned>(size));
    action("a");
    ASSERT_TRUE(s_->wait_for(length)) << s_->screen();
    ASSERT_TRUE(timed_wait("eforth.bin load and read back", kTerminal, kWholeLoad)) << s_->screen();
    ASSERT_TRUE(s_->wait_for(kForthRam)) << s_->screen();
    line(": CUADRADO DUP * ; 12 CUADRADO .");
    EXPECT_TRUE(s_->wait_for("12 CUADRADO .144  ok")) << s_->screen();
    // The RAM's Forth reaches the SFRs as the ROM's does, its stub in its own RAM.
    line("$A5 P1 SFR! P1 7 + CLRB P1 SFR@ .");
    EXPECT_TRUE(s_->wait_for("P1 SFR@ .37  ok")) << s_->screen();
    s_->keys("C-s");
    ASSERT_TRUE(ends()) << s_->screen();
    EXPECT_EQ(s_->exit_status(), 0);
}

TEST_F(S51Load, AnImageOfEveryByteValueReadsBackIdentical) {
    // 32767 bytes, the most a load sends: every value many times over, the line's
    // special bytes at the start; at 0x8100, where orbita starts it, a jump to the
    // monitor's warm start, so that the monitor is there to read it back.
    std::string image(32767, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    const std::string special("\x13\x18\x1B\x87\x11\xFF\x00", 7);
    image.replace(0, special.size(), special);
    image.replace(0x100, 3, std::string("\x02\x00\x33", 3));
    file("eforth.bin", image);
    action("a");
    ASSERT_TRUE(s_->wait_for("Longitud del fichero     : 32767 - $7FFF")) << s_->screen();
    ASSERT_TRUE(timed_wait("32767-byte load (9600 baud bound: 34.13 s)", kTerminal, kWholeLoad))
        << s_->screen();
    s_->keys("C-s");  // the monitor takes 0x13 for no command
    ASSERT_TRUE(ends()) << s_->screen();

    cpu::Cable cable(placa_->device());
    // The monitor's 87 as the program jumped to it may still wait on the line, unread
    // by orbita: the attention byte's answer comes after whatever waits.
    cable.write(std::vector<uint8_t>{0xFF});
    const auto attention = cable.read_to("\xFF");
    ASSERT_FALSE(attention.empty());
    ASSERT_EQ(attention.back(), 0xFF);
    const auto start = std::chrono::steady_clock::now();
    cable.write(std::vector<uint8_t>{0x82, 0x80, 0x00, 0x7F, 0xFF, 0xFE});
    const auto block = cable.read(1 + image.size() + 1, kWholeLoad);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << "32767-byte read back: " << took.count() << " s\n";
    ASSERT_EQ(block.size(), 1 + image.size() + 1);
    EXPECT_EQ(block.front(), 0x82);
    uint8_t sum = 0;
    for (const char c : image) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    EXPECT_EQ(block.back(), sum);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), block.begin() + 1, [](char a, uint8_t b) {
        return static_cast<uint8_t>(a) == b;
    })) << "the image read back differs";
}

}  // namespace
