// String lists and the directory listing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "libreria.h"
#include "headless_machine.h"
#include "pc/core/machine.h"

namespace fs = std::filesystem;

namespace {

// A listing of the directory search owns its nodes and their strings.
using Listado = std::unique_ptr<Lis_st, decltype(&Lis_Libera)>;

// A null result needs no check: unique_ptr calls its deleter only for a non-null pointer.
Listado listado(const char* mascara) {
    return Listado(Fch_ListaNombre(mascara), &Lis_Libera);
}

class DirectoryListingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::power_on(kit::headless_pc());
        // The process id and the test name keep runs side by side out of each other's folder.
        folder_ = fs::temp_directory_path() /
                  ("orbita-listas-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Read before the change of directory, because TearDown() has to bring the whole process
        // back there; the masks and file() use relative names.
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
        pc::power_off();
    }
    // The temporary stream closes at the end of the statement, so the byte is written out before
    // the function returns.
    static void file(const std::string& name) { std::ofstream(name) << "x"; }

    // The names as the directory itself gives them, in its order.
    static std::vector<std::string> directory_order() {
        std::vector<std::string> names;
        // readdir() promises no sorted order, so a test that compares order has to take it from
        // here. The entries . and .. come along too.
        DIR* dir = opendir(".");
        while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
        closedir(dir);
        return names;
    }

    static std::vector<std::string> names(lista l) {
        std::vector<std::string> out;
        // Copies each string, so the result outlives the list; a null list gives an empty vector.
        for (; l != nullptr; l = l->Siguiente) out.push_back((const char*)l->Contenido);
        return out;
    }

    fs::path folder_;
    fs::path previous_;
};

TEST(ListTest, AppendsAtTheEndAndPointsAtTheStringItWasGiven) {
    lista l = Lis_Crea();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Contenido, nullptr);
    EXPECT_EQ(l->Siguiente, nullptr);
    caracter a[] = "uno", b[] = "dos";
    l->Contenido = a;
    EXPECT_EQ(Lis_AgregaFin(l, b), l);
    ASSERT_NE(l->Siguiente, nullptr);
    // Compares addresses, not letters: the node has to hold b itself and no copy.
    EXPECT_EQ(l->Siguiente->Contenido, b);
    EXPECT_EQ(l->Siguiente->Siguiente, nullptr);
    // The second node goes first, since it is reached through l.
    free(l->Siguiente);  // the strings are the test's: only the nodes go
    free(l);
}

TEST_F(DirectoryListingTest, NothingMatchingGivesTheNullList) {
    file("leeme.txt");
    EXPECT_EQ(Fch_ListaNombre("*.bin"), nullptr);
}

TEST_F(DirectoryListingTest, MatchesWithoutRegardToCaseInDirectoryOrderFilesOnly) {
    file("EFORTH.BIN");
    file("app.bin");
    file("Mezcla.Bin");
    // The mask has to match up to the end of the name, so one letter too many rules this out.
    file("otro.bina");
    file(".oculto.bin");
    fs::create_directory("carpeta.bin");

    std::vector<std::string> expected;
    for (const auto& name : directory_order()) {
        if (name == "EFORTH.BIN" || name == "app.bin" || name == "Mezcla.Bin") {
            expected.push_back(name);
        }
    }
    const Listado listed = listado("*.bin");
    const lista l = listed.get();
    EXPECT_EQ(names(l), expected);
    ASSERT_EQ(expected.size(), 3u);
    // Each name is a string of its own.
    EXPECT_NE(l->Contenido, l->Siguiente->Contenido);
    EXPECT_EQ(InstaladoManejadorDeInterrupcion, 1);
}

TEST_F(DirectoryListingTest, LongNamesAreKeptWhole) {
    file("una-aplicacion-de-nombre-largo.bin");
    EXPECT_EQ(names(listado("*.bin").get()),
              std::vector<std::string>{"una-aplicacion-de-nombre-largo.bin"});
}

TEST_F(DirectoryListingTest,
       QuestionMarkTakesOneCharacterAndStarDotStarTakesNamesWithoutExtension) {
    file("a1.bin");
    file("a12.bin");
    file("sinpunto");
    EXPECT_EQ(names(listado("a?.bin").get()), std::vector<std::string>{"a1.bin"});
    auto all = names(listado("*.*").get());
    // Only the count is checked, as the order depends on the directory; sinpunto is the third.
    EXPECT_EQ(all.size(), 3u);
}

TEST(FchIniciaTest, InstallsTheHandlerOnce) {
    Fch_Inicia();
    // The second call has to leave the value at 1, neither counting it up nor resetting it.
    Fch_Inicia();
    EXPECT_EQ(InstaladoManejadorDeInterrupcion, 1);
}

}  // namespace
