// The history of the typed lines against its file: the last MAX_HISTORIA kept, the
// file made anew once it holds twice as many, what cannot be a typed line left out.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "historia.h"

namespace {

namespace fs = std::filesystem;

// Runs the history against a file in a temporary folder named after the process, which
// XDG_STATE_HOME points to before anything is loaded. A test writes the file, calls historia_carga
// and reads the lines back by index, 0 being the oldest; file_lines shows whether loading also
// rewrote the file.
class HistoryLines : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("orbita-historia-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same number would otherwise lend its
        // history to this run.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "orbita");
        setenv("XDG_STATE_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(folder_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it.
    void file(const std::string& text) { std::ofstream(folder_ / "orbita/history") << text; }
    size_t file_lines() {
        std::ifstream in(folder_ / "orbita/history");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    fs::path folder_;
};

TEST_F(HistoryLines, TheLastThousandAreKeptAndALongFileIsMadeAnew) {
    std::string text;
    for (int i = 1; i <= 1500; ++i) text += "l" + std::to_string(i) + "\n";
    file(text);
    historia_carga();
    ASSERT_EQ(historia_cuenta(), MAX_HISTORIA);
    EXPECT_STREQ(historia_linea(0), "l501");
    EXPECT_STREQ(historia_linea(MAX_HISTORIA - 1), "l1500");
    EXPECT_EQ(file_lines(), 1500u) << "not yet twice as many";

    // Now 2000 lines, twice the 1000 kept, so loading cuts the file to l1001 to l2000.
    for (int i = 1501; i <= 2000; ++i) text += "l" + std::to_string(i) + "\n";
    file(text);
    historia_carga();
    EXPECT_EQ(file_lines(), static_cast<size_t>(MAX_HISTORIA));
    EXPECT_STREQ(historia_linea(0), "l1001");
    // The list is full, so adding one line pushes out the oldest, l1001.
    historia_anade("nueva");
    EXPECT_EQ(historia_cuenta(), MAX_HISTORIA);
    EXPECT_STREQ(historia_linea(0), "l1002");
    EXPECT_STREQ(historia_linea(MAX_HISTORIA - 1), "nueva");
}

TEST_F(HistoryLines, WhatCannotBeATypedLineIsLeftOut) {
    // Eight lines go in and four stay: the repeated uno, the empty one, the blanks and the
    // overlong one are dropped. The last uno stays because dos stands between it and the earlier
    // one.
    file("uno\nuno\n\n   \nmal\x01o\n" + std::string(MAX_EDITA + 1, 'x') + "\ndos\nuno\n");
    historia_carga();
    ASSERT_EQ(historia_cuenta(), 4);
    EXPECT_STREQ(historia_linea(0), "uno");
    EXPECT_STREQ(historia_linea(1), "mal?o") << "a control byte, not code page 437 text";
    EXPECT_STREQ(historia_linea(2), "dos");
    EXPECT_STREQ(historia_linea(3), "uno");
    historia_anade("uno");
    historia_anade("  ");
    // An added line with a control byte is refused whole, whereas loading replaced the byte with
    // '?'.
    historia_anade("a\x1b[2J");
    EXPECT_EQ(historia_cuenta(), 4);
}

}  // namespace
