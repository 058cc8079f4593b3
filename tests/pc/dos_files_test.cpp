// dos.h: what a name is, as _dos_getfileattr tells it.
#include <gtest/gtest.h>
#include <pc/dos.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(DosFiles, AttributesTellFileFolderDeviceAndNothing) {
    console_test::power_on_headless(false);
    const fs::path folder =
        fs::temp_directory_path() / ("orbita-dos-files-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "carpeta");
    std::ofstream(folder / "fichero.bin") << "x";
    std::ofstream(folder / ".oculto") << "x";
    fs::create_symlink(folder / "fichero.bin", folder / "enlace.bin");
    fs::create_symlink(folder / "nada.bin", folder / "roto.bin");
    struct Row {
        std::string path;
        unsigned result;
        unsigned attributes;
    };
    const Row rows[] = {
        {(folder / "fichero.bin").string(), 0, FA_ARCH},
        {(folder / ".oculto").string(), 0, FA_ARCH | FA_HIDDEN},
        {(folder / "carpeta").string(), 0, FA_DIREC},
        {"/dev/null", 0, FA_SYSTEM},
        {(folder / "enlace.bin").string(), 0, FA_ARCH | FA_SYSTEM},
        {(folder / "roto.bin").string(), 0, FA_SYSTEM},  // a link to nothing
        {(folder / "nada.bin").string(), 2, 0},
        {(folder / "fichero.bin" / "x").string(), 3, 0},  // a file taken for a folder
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
    fs::remove_all(folder);
    pc::power_off();
}

}  // namespace
