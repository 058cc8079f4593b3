// The line editor's history file: where it is, its lines both ways in code page 437,
// made for its owner alone, and never a link or anything but an ordinary file read,
// written, waited for or replaced.
#include <gtest/gtest.h>
#include <pc/history.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/host/history_file.h"

namespace {

namespace fs = std::filesystem;

// Filled by lee, the callback given to history_load, which gets only the line and so needs a
// global to store it. SetUp empties it between tests; two loads within one test would add up.
std::vector<std::string> leidas;

void lee(const char* linea) {
    leidas.push_back(linea);
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened also gives "", so
// an empty result does not prove the file exists.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at once out of each other's folder.
        folder_ = fs::temp_directory_path() / ("orbita-history-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        setenv("XDG_STATE_HOME", folder_.c_str(), 1);
        // The "orbita" folder is not made here, so the first history_add has to create it.
        file_ = folder_ / "orbita" / "history";
        leidas.clear();
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(folder_);
    }
    fs::path folder_;
    fs::path file_;
};

TEST(HistoryPathTest, IsInTheStateFolderOrUnderHome) {
    namespace file = pc::host::history_file;
    EXPECT_EQ(file::path("/s", "/h"), "/s/orbita/history");
    // A relative XDG_STATE_HOME counts as unset, and the path falls back to the one under HOME.
    EXPECT_EQ(file::path("relativa", "/h"), "/h/.local/state/orbita/history");
    EXPECT_EQ(file::path(nullptr, "/h"), "/h/.local/state/orbita/history");
    EXPECT_EQ(file::path(nullptr, nullptr), "");
}

TEST_F(HistoryTest, LinesGoBothWaysAndTheFileIsTheOwnersAlone) {
    EXPECT_EQ(history_load(lee), 0) << "no file yet is no error";
    EXPECT_TRUE(leidas.empty());
    ASSERT_EQ(history_add("1 2 + ."), 0);
    // 0xA4 is ñ in code page 437 and becomes C3 B1 in the file. The literal is split because
    // "\xA4al" would take the 'a' as another hex digit.
    ASSERT_EQ(history_add(".\" se\xA4"
                          "al\""),
              0);
    EXPECT_EQ(contents(file_),
              "1 2 + .\n.\" se\xC3\xB1"
              "al\"\n");
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_EQ(history_load(lee), 0);
    EXPECT_EQ(leidas, (std::vector<std::string>{"1 2 + .",
                                                ".\" se\xA4"
                                                "al\""}));
    // history_keep replaces the contents: the two lines added above give way to this one.
    const char* kept[] = {"solo"};
    ASSERT_EQ(history_keep(kept, 1), 0);
    EXPECT_EQ(contents(file_), "solo\n");
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The history file itself is the one entry; a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), {}), 1)
        << "no file left beside it";
}

// A link there (to a file of the user's, which must not grow or be emptied), a FIFO
// (which would hold the program) or a folder: refused, left as they are.
TEST_F(HistoryTest, ALinkOrAnythingButAFileIsNeverFollowedWrittenOrReplaced) {
    fs::create_directories(file_.parent_path());
    const fs::path target = folder_ / "importante";
    { std::ofstream(target) << "mio\n"; }
    fs::create_symlink(target, file_);
    const char* kept[] = {"x"};
    EXPECT_EQ(history_load(lee), ELOOP);
    EXPECT_EQ(history_add("x"), ELOOP);
    EXPECT_EQ(history_keep(kept, 1), ELOOP);
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(contents(target), "mio\n");
    EXPECT_TRUE(leidas.empty());

    fs::remove(file_);
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(history_load(lee), EINVAL) << "not waited for";
    EXPECT_EQ(history_add("x"), EINVAL);
    EXPECT_EQ(history_keep(kept, 1), EINVAL);
    EXPECT_TRUE(fs::is_fifo(file_));

    fs::remove(file_);
    fs::create_directory(file_);
    // For a folder any error will do; no particular code is required.
    EXPECT_NE(history_load(lee), 0);
    EXPECT_NE(history_add("x"), 0);
    EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(HistoryTest, WithoutAHomeNothingIsReadOrWritten) {
    unsetenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    // Copied because the pointer from getenv may not survive the unsetenv.
    const std::string saved = home ? home : "";
    unsetenv("HOME");
    EXPECT_STREQ(history_name(), "");
    EXPECT_EQ(history_load(lee), ENOENT);
    EXPECT_EQ(history_add("x"), ENOENT);
    // TearDown does not restore HOME. The checks above are EXPECT, not ASSERT, so a failure still
    // reaches this line.
    if (home) setenv("HOME", saved.c_str(), 1);
}

}  // namespace
