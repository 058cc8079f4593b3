// The transcript: each line as the screen shows it when it ends (the same bytes drawn
// on the PC's screen and laid over the line model give the same rows), written as
// UTF-8 lines as they end; a note is a line of its own; the file is appended to, and
// a file that cannot be written or must not be waited for never holds the session.
#include <gtest/gtest.h>
#include <pc/transcript.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "pc/console/console.h"
#include "pc/host/transcript_file.h"
#include "pc/video/cp437.h"
#include "pc/video/screen_line.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string utf8(const std::string& cp437) {
    std::string text;
    for (char c : cp437) text += pc::video::cp437::utf8(static_cast<uint8_t>(c));
    return text;
}

struct Linea {
    const char* caso;
    std::string mostrado;             // what the program printed, as the board sent it
    std::vector<std::string> lineas;  // the screen's rows from the first, blanks cut
};

const Linea kLineas[] = {
    {"CrOverwrites", "abcdef\rXY\n", {"XYcdef"}},
    {"BackspaceOverwrites", "12345\b\b\bab\n", {"12ab5"}},
    {"BackspaceStopsAtTheStart", "ab\b\b\b\bc\n", {"cb"}},
    {"TabToTheNextEighth", "tab\there\n", {"tab     here"}},
    {"TabFromAStop", "12345678\tx\n", {"12345678        x"}},
    {"TabBlanksWhatItPasses", "abcdefghij\r\tX\n", {"        Xj"}},
    {"CrLfAndBlankLines", "uno\r\n\r\ndos\n", {"uno", "", "dos"}},
    {"TrailingBlanksAreNotShown", "ab   \n", {"ab"}},
    {"BellTakesNoCell", "a\ab\n", {"ab"}},
    {"OtherControlsAreGlyphs",
     "a\x01\x1b\x7f"
     "b\n",
     {"a\x01\x1b\x7f"
      "b"}},
    {"TheRowWrapsAtEighty", std::string(85, 'a') + "\rXY\n", {std::string(80, 'a'), "XYaaa"}},
    {"EightyThenCrLfLeavesABlankRow",
     std::string(80, 'b') + "\r\nc\n",
     {std::string(80, 'b'), "", "c"}},
    {"TheLastLineUnended", "uno\nfin", {"uno", "fin"}},
};

void PrintTo(const Linea& linea, std::ostream* os) {
    *os << linea.caso;
}

class ScreenLines : public ::testing::TestWithParam<Linea> {};

TEST_P(ScreenLines, TheLineModelAndTheScreenAgree) {
    const Linea& caso = GetParam();
    pc::video::ScreenLine modelo;
    std::vector<std::string> lineas;
    for (char c : caso.mostrado) {
        if (auto linea = modelo.put(static_cast<uint8_t>(c))) lineas.push_back(*linea);
    }
    if (auto linea = modelo.end()) lineas.push_back(*linea);
    EXPECT_EQ(lineas, caso.lineas) << "the line model";

    console_test::power_on_headless(false);
    pc::console::write_stdout(caso.mostrado);
    std::vector<std::string> filas;
    for (size_t fila = 0; fila < caso.lineas.size(); ++fila) {
        std::string texto = console_test::row_text(static_cast<int>(fila));
        texto.erase(texto.find_last_not_of(' ') + 1);
        filas.push_back(texto);
    }
    pc::power_off();
    EXPECT_EQ(filas, caso.lineas) << "the screen";
}

INSTANTIATE_TEST_SUITE_P(Transcript, ScreenLines, ::testing::ValuesIn(kLineas),
                         [](const auto& info) { return std::string(info.param.caso); });

TEST(ScreenLineTest, WithoutAWidthALineNeverWrapsAndNothingBegunEndsNothing) {
    pc::video::ScreenLine line(0);
    EXPECT_FALSE(line.end());
    EXPECT_FALSE(line.put('\r'));
    EXPECT_FALSE(line.end()) << "a CR draws nothing";
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(line.put('x'));
    EXPECT_EQ(line.put('\n'), std::string(200, 'x'));
}

class TranscriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("orbita-transcript-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = folder_ / "sesion.log";
    }
    void TearDown() override {
        transcript_close();
        fs::remove_all(folder_);
    }
    static void shown(const std::string& text) {
        for (char c : text) transcript_byte(static_cast<uint8_t>(c));
    }
    fs::path folder_;
    fs::path path_;
};

TEST_F(TranscriptTest, LinesAreWrittenAsTheyEndInUtf8AndANoteEndsTheLineBegun) {
    { std::ofstream(path_) << "antes\n"; }
    ASSERT_EQ(transcript_open(path_.c_str()), 0);
    shown("1 2 + . 3 ok\r\n");
    EXPECT_EQ(contents(path_), "antes\n1 2 + . 3 ok\n") << "there before the file is closed";
    shown(
        "se\xA4"
        "al \xC9\xCD\xBB\r\nmedio");
    transcript_note("[env\xA1o del fichero fuente demo.f, nivel 1]");
    shown("fin");
    transcript_close();
    EXPECT_EQ(contents(path_),
              "antes\n1 2 + . 3 ok\n" +
                  utf8("se\xA4"
                       "al \xC9\xCD\xBB") +
                  "\nmedio\n" + utf8("[env\xA1o del fichero fuente demo.f, nivel 1]") + "\nfin\n");
    EXPECT_EQ(transcript_error(), 0);
    shown("x\n");  // closed: nothing to write to, and no harm
}

// What may not be a log: a FIFO nobody reads is not waited for; a file that takes no
// line (/dev/full) loses its lines, counted, and the session goes on. The log's own
// file is known by its device and inode under any name.
TEST_F(TranscriptTest, AFileThatCannotBeWrittenOrWaitedForNeverHoldsTheSession) {
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(transcript_open(fifo.c_str()), ENXIO) << "no reader";
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(transcript_open(fifo.c_str()), 0) << "read";
    shown("hola\n");
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_STREQ(got, "hola\n");
    ::close(reader);
    transcript_close();

    EXPECT_EQ(transcript_open((folder_ / "no" / "hay").c_str()), ENOENT);
    ASSERT_EQ(transcript_open("/dev/full"), 0);
    shown("uno\ndos\n");
    transcript_note("[nota]");
    EXPECT_EQ(transcript_error(), ENOSPC);
    EXPECT_EQ(transcript_lost(), 3u);
    transcript_close();
}

TEST_F(TranscriptTest, TheLogsOwnFileIsKnownUnderAnyName) {
    ASSERT_EQ(transcript_open(path_.c_str()), 0);
    fs::create_hard_link(path_, folder_ / "duro.BIN");
    fs::create_symlink("sesion.log", folder_ / "blando.bin");
    { std::ofstream(folder_ / "otro.bin") << "x"; }
    FILE* same = std::fopen((folder_ / "duro.BIN").c_str(), "rb");
    FILE* other = std::fopen((folder_ / "otro.bin").c_str(), "rb");
    EXPECT_EQ(transcript_is(same), 1);
    EXPECT_EQ(transcript_is(other), 0);
    std::fclose(same);
    std::fclose(other);

    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    EXPECT_EQ(transcript_among("*.bin"), 1) << "a hard link, the case ignored";
    fs::remove(folder_ / "duro.BIN");
    EXPECT_EQ(transcript_among("*.bin"), 1) << "a link that leads to it";
    fs::remove(folder_ / "blando.bin");
    EXPECT_EQ(transcript_among("*.bin"), 0);
    EXPECT_EQ(transcript_among("*.log"), 1);
    fs::current_path(before);
}

}  // namespace

// --log-time and --hex: every line stamped with the seconds since the log was opened
// (a row of the board's with those its first byte came at); every row of the board's
// with the bytes that made it, the control bytes and the line end too; notes bare.
TEST_F(TranscriptTest, StampsAndHexAreAddedToEachLine) {
    transcript_stamps(1);
    transcript_hex(1);
    ASSERT_EQ(transcript_open(path_.c_str()), 0);
    transcript_note("[sesi\xA2n]");
    shown("ok\r\n\r\nab\b\x07X\n");
    shown("\r");
    transcript_note("[nota]");
    shown("sin fin");
    transcript_close();
    transcript_stamps(0);
    transcript_hex(0);
    std::istringstream lines(contents(path_));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 7u) << contents(path_);
    // "[   0.001] ": the seconds right-aligned in eight columns, three decimals.
    const auto stamped = [](const std::string& line) {
        if (line.size() < 11 || line[0] != '[' || line.substr(9, 2) != "] ") return false;
        for (int k = 1; k <= 8; ++k) {
            const char c = line[k];
            if (k == 5 ? c != '.'
                       : !(std::isdigit(static_cast<unsigned char>(c)) || (k < 4 && c == ' ')))
                return false;
        }
        return true;
    };
    const std::string rest[] = {utf8("[sesi\xA2n]"),
                                "ok  | 6F 6B 0D 0A",
                                "| 0D 0A",
                                "aX  | 61 62 08 07 58 0A",
                                "| 0D",
                                "[nota]",
                                "sin fin  | 73 69 6E 20 66 69 6E"};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(stamped(got[i])) << got[i];
        EXPECT_EQ(got[i].substr(std::min<size_t>(11, got[i].size())), rest[i]);
    }
}
