// dos.h: what a name is, as _dos_getfileattr tells it; names in code page 437 on the
// program's side and UTF-8 on the disk's; what opens for reading, and what a name
// chosen by someone else may reach.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pc/dos.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "pc/dos/names.h"
#include "pc/host/files.h"

namespace {

namespace fs = std::filesystem;

std::string leido(FILE* file) {
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

std::string leido(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(fd);
    return text;
}

class DosFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        console_test::power_on_headless(false);
        pc::dos_names::forget();
        folder_ = fs::temp_directory_path() / ("orbita-dos-files-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::remove_all(folder_);
        pc::power_off();
    }
    void write(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // A name of the folder as the program writes it (the folder's own is ASCII).
    std::string program(const std::string& name) const { return (folder_ / "").string() + name; }
    fs::path folder_;
};

TEST_F(DosFiles, AttributesTellFileFolderDeviceAndNothing) {
    fs::create_directories(folder_ / "carpeta");
    write(folder_ / "fichero.bin", "x");
    write(folder_ / ".oculto", "x");
    write(folder_ / "leer.bin", "x");
    fs::permissions(folder_ / "leer.bin", fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink(folder_ / "fichero.bin", folder_ / "enlace.bin");
    fs::create_symlink(folder_ / "nada.bin", folder_ / "roto.bin");
    struct Row {
        std::string path;
        unsigned result;
        unsigned attributes;
    };
    const Row rows[] = {
        {(folder_ / "fichero.bin").string(), 0, FA_ARCH},
        {(folder_ / ".oculto").string(), 0, FA_ARCH | FA_HIDDEN},
        {(folder_ / "carpeta").string(), 0, FA_DIREC},
        {"/dev/null", 0, FA_SYSTEM},
        {(folder_ / "enlace.bin").string(), 0, FA_ARCH | FA_SYSTEM},
        {(folder_ / "roto.bin").string(), 0, FA_SYSTEM},  // a link to nothing
        {(folder_ / "nada.bin").string(), 2, 0},
        {(folder_ / "fichero.bin" / "x").string(), 3, 0},  // a file taken for a folder
        {"", 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        unsigned attributes = 0;
        EXPECT_EQ(_dos_getfileattr(row.path.c_str(), &attributes), row.result);
        if (row.result == 0) {
            EXPECT_EQ(attributes & ~FA_RDONLY, row.attributes);
        }
    }
    // Read-only by its mode bits, whoever runs the tests (root passes access(2)).
    unsigned attributes = 0;
    ASSERT_EQ(_dos_getfileattr((folder_ / "leer.bin").c_str(), &attributes), 0u);
    EXPECT_EQ(attributes, unsigned{FA_ARCH | FA_RDONLY});
}

// The disk's names as findfirst/findnext give them, and each shown name opening the
// file it stands for.
TEST_F(DosFiles, SearchShowsDiskNamesInCodePage437AndEachLeadsBackToItsFile) {
    const std::map<std::string, std::string> disk = {
        {"\xC3\xB1"
         "and\xC3\xBA.bin",
         "1"},                                 // ñandú
        {"a\xC3\xB1o.bin", "2"},               // año
        {"caf\xC3\xA9\xE2\x98\x95.bin", "3"},  // café and a cup of coffee, which 437 lacks
        {"\xF1o.bin", "4"},                    // ño in Latin-1: not UTF-8
        {"x\xE2\x82\xAC.bin", "5"},            // x€
        {"x\xE2\x98\x83.bin", "6"},            // x and a snowman: shown alike
        {"y?.bin", "7"},                       // a name that a stand-in must not take
        {"y\xE2\x82\xAC.bin", "8"},
        {"\xC3\x91U.txt", "no"},  // not matched
    };
    for (const auto& [name, content] : disk) write(folder_ / name, content);

    const auto search = [&] {
        std::map<std::string, std::string> found;  // shown name -> what it opens
        ffblk block{};
        for (int done = findfirst(program("*.bin").c_str(), &block, 0); done == 0;
             done = findnext(&block)) {
            FILE* file = _dos_fopen(program(block.ff_name).c_str(), "rb");
            found[block.ff_name] = file ? leido(file) : "not opened";
            unsigned attributes = 0;
            EXPECT_EQ(_dos_getfileattr(program(block.ff_name).c_str(), &attributes), 0u)
                << block.ff_name;
        }
        return found;
    };
    const auto found = search();
    EXPECT_EQ(found.size(), 8u);
    EXPECT_EQ(found.at("\xA4"
                       "and\xA3.bin"),
              "1");
    EXPECT_EQ(found.at("a\xA4o.bin"), "2");
    EXPECT_EQ(found.at("caf\x82?.bin"), "3");
    EXPECT_EQ(found.at("?o.bin"), "4");
    EXPECT_EQ(found.at("y?.bin"), "7");
    EXPECT_EQ(found.at("y?~2.bin"), "8");
    // Which of the two x names comes first is the directory's order.
    ASSERT_EQ(found.count("x?.bin") + found.count("x?~2.bin"), 2u);
    EXPECT_EQ(std::set<std::string>({found.at("x?.bin"), found.at("x?~2.bin")}),
              std::set<std::string>({"5", "6"}));
    EXPECT_EQ(search(), found) << "a second search gives the same names";
}

TEST_F(DosFiles, CreateRenameAndRemoveTranslateTheName) {
    FILE* file = _dos_fopen(program("a\xA4o.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("imagen", file);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(folder_ / "a\xC3\xB1o.bin"));
    EXPECT_EQ(_dos_rename(program("a\xA4o.bin").c_str(), program("se\xA4"
                                                                 "al.f")
                                                             .c_str()),
              0);
    EXPECT_TRUE(fs::exists(folder_ / "se\xC3\xB1"
                                     "al.f"));
    EXPECT_EQ(_dos_remove(program("se\xA4"
                                  "al.f")
                              .c_str()),
              0);
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(DosFiles, ReadingOpensOrdinaryFilesOnlyAndNeverWaits) {
    write(folder_ / "f.bin", "f");
    fs::create_directory(folder_ / "carpeta");
    fs::create_symlink(folder_ / "f.bin", folder_ / "enlace.bin");
    ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);  // no writer: open(2) would wait
    struct Row {
        std::string path;
        int error;  // 0: it opens
    };
    const Row rows[] = {
        {program("f.bin"), 0},     {program("enlace.bin"), 0}, {program("carpeta"), EISDIR},
        {program("fifo"), ENXIO},  {"/dev/zero", ENXIO},       {"/dev/tty", ENXIO},
        {program("nada"), ENOENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        errno = 0;
        FILE* file = _dos_fopen(row.path.c_str(), "rb");
        EXPECT_EQ(file != nullptr, row.error == 0);
        if (file) {
            EXPECT_EQ(leido(file), "f");
        } else {
            EXPECT_EQ(errno, row.error);
        }
    }
}

TEST_F(DosFiles, WritingRefusesAFileNobodyMayWriteWhoeverRunsIt) {
    write(folder_ / "leer.bin", "de ayer");
    fs::permissions(folder_ / "leer.bin", fs::perms::owner_read);
    errno = 0;
    EXPECT_EQ(_dos_fopen(program("leer.bin").c_str(), "wb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    std::ifstream in(folder_ / "leer.bin");
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "de ayer");
}

// A name chosen by someone else, opened beneath the current folder (`trabajo`) or a
// folder allowed besides (`permitida`), by the kernel and by the walk alike; what
// leads out is told apart by what leads it out, its letters or a link.
class Beneath : public ::testing::TestWithParam<pc::host::files::Beneath> {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("orbita-beneath-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "trabajo" / "sub");
        fs::create_directories(root_ / "permitida");
        write(root_ / "fuera.f", "fuera");
        write(root_ / "permitida" / "p.f", "p");
        fs::create_symlink("../fuera.f", root_ / "permitida" / "sale");
        const fs::path work = root_ / "trabajo";
        write(work / "a.f", "a");
        write(work / "sub" / "b.f", "b");
        fs::create_symlink("../a.f", work / "sub" / "arriba");  // stays inside
        fs::create_symlink("sub/b.f", work / "dentro");
        fs::create_symlink("../fuera.f", work / "salida");
        fs::create_symlink(work / "a.f", work / "absoluto");  // inside, but absolute
        fs::create_symlink("bucle", work / "bucle");
        ASSERT_EQ(mkfifo((work / "fifo").c_str(), 0600), 0);
        before_ = fs::current_path();
        fs::current_path(work);
    }
    void TearDown() override {
        fs::current_path(before_);
        fs::remove_all(root_);
    }
    void write(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    fs::path root_;
    fs::path before_;
};

TEST_P(Beneath, OpensWhatLiesInsideAndRefusesWhatLeadsOut) {
    struct Row {
        std::string path;
        std::string content;  // what it opens, or empty
        int error;
    };
    const std::string permitida = (root_ / "permitida" / "p.f").string();
    const Row rows[] = {
        {"a.f", "a", 0},
        {"./sub/b.f", "b", 0},
        {"sub/../a.f", "a", 0},
        {"sub/arriba", "a", 0},
        {"dentro", "b", 0},
        {"../fuera.f", "", EPERM},  // led out by its letters
        {"sub/../../fuera.f", "", EPERM},
        {"salida", "", EXDEV},  // led out by a link
        {"absoluto", "", EXDEV},
        {(root_ / "trabajo" / "a.f").string(), "", EPERM},
        {"/etc/passwd", "", EPERM},
        {"../nada.f", "", EPERM},  // refused before it is looked for
        {"bucle", "", ELOOP},
        {"fifo", "", ENXIO},
        {"sub", "", EISDIR},
        {"nada.f", "", ENOENT},
        {"", "", ENOENT},
        {"../permitida/p.f", "p", 0},
        {permitida, "p", 0},
        {"../permitida/sale", "", EXDEV},
        {"../permitida/../fuera.f", "", EPERM},
        {(root_ / "permitida" / "sale").string(), "", EXDEV},  // absolute, inside: the link
    };
    const std::vector<std::string> also = {"../permitida"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        errno = 0;
        const int fd = pc::host::files::open_regular_beneath(row.path, also, GetParam());
        if (row.error == 0) {
            ASSERT_GE(fd, 0) << std::strerror(errno);
            EXPECT_EQ(leido(fd), row.content);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, row.error) << std::strerror(errno);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DosFiles, Beneath,
                         ::testing::Values(pc::host::files::Beneath::kernel,
                                           pc::host::files::Beneath::walk),
                         [](const auto& info) {
                             return info.param == pc::host::files::Beneath::kernel ? "Kernel"
                                                                                   : "Walk";
                         });

}  // namespace

// One file has one id whatever its name (a link, "./", ".."); another file another.
TEST_F(DosFiles, AFileIdIsTheFileNotItsName) {
    fs::create_directories(folder_ / "lib");
    write(folder_ / "lib" / "a.f", "a");
    write(folder_ / "b.f", "b");
    fs::create_symlink(folder_ / "lib" / "a.f", folder_ / "enlace.f");
    const auto id = [](const fs::path& path) {
        FILE* f = _dos_fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr) << path;
        dos_fileid id{};
        EXPECT_EQ(_dos_fileid(f, &id), 0);
        fclose(f);
        return std::make_pair(id.device, id.inode);
    };
    const auto a = id(folder_ / "lib" / "a.f");
    EXPECT_EQ(id(folder_ / "lib" / "." / "a.f"), a);
    EXPECT_EQ(id(folder_ / "lib" / ".." / "lib" / "a.f"), a);
    EXPECT_EQ(id(folder_ / "enlace.f"), a);
    EXPECT_NE(id(folder_ / "b.f"), a);
    dos_fileid nada{};
    EXPECT_EQ(_dos_fileid(nullptr, &nada), -1);
}

TEST_F(DosFiles, APathTypedInUtf8HasItsCodePage437Form) {
    char buf[32];
    ASSERT_NE(_dos_program_path("/home/jos\xC3\xA9/se\xC3\xB1"
                                "al",
                                buf, sizeof buf),
              nullptr);
    EXPECT_EQ(std::string(buf),
              "/home/jos\x82/se\xA4"
              "al");
    EXPECT_EQ(_dos_program_path("/una/ruta/demasiado/larga/para/esto", buf, sizeof buf), nullptr);
}
