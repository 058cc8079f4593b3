// The transcript file: code page 437 bytes become UTF-8 lines as they come; controls
// other than the line end go; a note is a line of its own; the file is appended to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/host/transcript_file.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TranscriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("orbita-transcript-" + std::to_string(getpid()));
        fs::remove(path_);
    }
    void TearDown() override { fs::remove(path_); }
    void bytes(pc::host::TranscriptFile& file, const std::string& text) {
        for (char c : text) file.byte(static_cast<uint8_t>(c));
    }
    fs::path path_;
};

TEST_F(TranscriptTest, LinesAreWrittenAsTheyEndInUtf8WithoutControls) {
    pc::host::TranscriptFile file;
    ASSERT_EQ(file.open(path_.string()), 0);
    bytes(file, "1 2 + . 3 ok\r\n");
    EXPECT_EQ(contents(path_), "1 2 + . 3 ok\n");  // there before the file is closed
    bytes(file,
          "se\xA4"
          "al\a\b\x1B\x7F \xC9\xCD\xBB\r\nmedio");
    file.note("[env\xA1o del fichero fuente demo.f, nivel 1]");
    bytes(file, "fin");
    file.close();
    EXPECT_EQ(contents(path_),
              "1 2 + . 3 ok\n"
              "se\xC3\xB1"
              "al \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n"
              "medio\n"
              "[env\xC3\xADo del fichero fuente demo.f, nivel 1]\n"
              "fin\n");
}

TEST_F(TranscriptTest, AnOldTranscriptIsKeptAndAFolderThatIsNotThereSaysWhy) {
    {
        std::ofstream old(path_);
        old << "antes\n";
    }
    pc::host::TranscriptFile file;
    ASSERT_EQ(file.open(path_.string()), 0);
    file.note("otra");
    file.close();
    EXPECT_EQ(contents(path_), "antes\notra\n");
    EXPECT_EQ(file.open((path_ / "no" / "hay").string()), ENOTDIR);
    EXPECT_FALSE(file.is_open());
    file.byte('x');  // nothing to write to, and no harm
}

}  // namespace
