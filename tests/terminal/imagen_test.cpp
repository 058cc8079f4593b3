// Images uploaded by the board: the sum, the name typed by the user, the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "banco.h"
#include "orbita.h"
#include "transmit.h"

namespace {

using banco::Bytes;
using banco::Linea;
using ::testing::HasSubstr;
using ::testing::Not;

// Length (high, low), the data, the sum byte; `ajuste` is added to the sum.
std::string imagen(const std::string& datos, int ajuste = 0, size_t anunciado = SIZE_MAX) {
    // SIZE_MAX means that no length was given, and the header then announces the real size of the
    // data.
    const size_t longitud = anunciado == SIZE_MAX ? datos.size() : anunciado;
    uint8_t suma = 0;
    // The sum wraps at 256: "abc" adds up to 0x61 + 0x62 + 0x63 = 0x126, so its sum byte is 0x26,
    // or 0x27 with an `ajuste` of 1.
    for (char c : datos) suma = static_cast<uint8_t>(suma + static_cast<uint8_t>(c));
    std::string linea;
    // The high byte goes first: 600 is 0x0258 and is sent as 02 58. Two bytes can announce 65535
    // at most.
    linea.push_back(static_cast<char>(longitud >> 8));
    linea.push_back(static_cast<char>(longitud & 0xFF));
    return linea + datos + static_cast<char>(suma + ajuste);
}

const char* kPregunta = "Introduzca el nombre de fichero:";  // its trailing blank is not read back

class Image : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
    }
    // Counts the entries directly in the folder, subfolders and links included, so a temporary
    // left behind shows up as one too many.
    size_t ficheros() {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(carpeta()),
                                                 std::filesystem::directory_iterator()));
    }
};

TEST_F(Image, IsSavedUnderTheTypedNameAndTheBoardIsToldNothing) {
    std::string datos;
    // 7 is odd, so i * 7 modulo 256 goes through all 256 byte values before it repeats; 600 bytes
    // cover them twice over, control codes included.
    for (int i = 0; i < 600; ++i) datos.push_back(static_cast<char>(i * 7));
    datos[10] = '\x1b';  // an ESC among the data is data
    // The stream starts at the length, without the ESC 01 of a request, because the test calls
    // recibe_imagen() directly instead of going through terminal_eforth().
    placa([datos](Linea& linea) { linea.escribe(imagen(datos)); });
    teclea("img.bin\r");
    recibe_imagen();
    EXPECT_EQ(lee_fichero("img.bin"), datos);
    EXPECT_EQ(recibido(), Bytes{});
    EXPECT_EQ(pantalla(), std::string("\n") + kPregunta +
                              "\nimg.bin\n\nImagen de 600 bytes guardada en img.bin");
}

TEST_F(Image, LengthZeroMakesAnEmptyFile) {
    // The explicit 3 is needed because a plain literal would end at its first NUL. Two bytes are
    // the length and the third is the sum of no data, also 0.
    placa([](Linea& linea) { linea.escribe(std::string("\0\0\0", 3)); });
    teclea("cero.bin\r");
    recibe_imagen();
    ASSERT_TRUE(std::filesystem::exists(carpeta() / "cero.bin"));
    EXPECT_EQ(std::filesystem::file_size(carpeta() / "cero.bin"), 0u);
}

TEST_F(Image, AWrongSumIsReportedWithoutAQuestionAndNoFile) {
    placa([](Linea& linea) { linea.escribe(imagen("abc", 1)); });
    // If the name were asked for after all, these keys would answer it and x.bin would appear,
    // which both checks below would catch.
    teclea("x.bin\r");  // must not be read
    recibe_imagen();
    EXPECT_EQ(pantalla(), "\nError en la transmisi\xA2n");
    EXPECT_EQ(ficheros(), 0u);
}

// Esc and Control-S (the way out everywhere) cancel the name, even after one typed.
TEST_F(Image, EscControlSOrAnEmptyNameSavesNothingAndSaysSo) {
    const std::string tecleos[] = {"\r", "\x1b", "abc\x1b", "\x13", "abc\x13"};
    placa([](Linea& linea) {
        // One image for each of the five cancelled names and one for the name accepted at the end:
        // a cancelled image has already been taken off the line.
        for (int i = 0; i < 6; ++i) linea.escribe(imagen("abc"));
    });
    for (const std::string& tecleo : tecleos) {
        SCOPED_TRACE(tecleo);
        teclea(tecleo);
        recibe_imagen();
        EXPECT_THAT(pantalla(), HasSubstr("\n\nLa imagen no se ha guardado"));
        EXPECT_THAT(pantalla(), Not(HasSubstr("No puedo abrir el archivo")));
        EXPECT_EQ(ficheros(), 0u);
    }
    teclea("ok.bin\r");  // the line input is whole again after an Esc
    recibe_imagen();
    EXPECT_EQ(lee_fichero("ok.bin"), "abc");
}

TEST_F(Image, ADeviceIsWrittenAsItStandsAndAFailureIsReported) {
    placa([](Linea& linea) { linea.escribe(imagen(std::string(5000, 'z'))); });
    // /dev/full opens normally and fails each write as a full disk does, so the error tested is
    // that of writing, not that of opening.
    teclea("/dev/full\r");
    recibe_imagen();
    EXPECT_THAT(pantalla(), HasSubstr("Error: no pudo escribirse el archivo /dev/full; la imagen "
                                      "no se ha guardado"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "not replaced by a file";
}

// The file system takes only the first 1000 bytes of any file, as a full disk would.
class Image1000 : public Image {
  protected:
    void SetUp() override {
        Image::SetUp();
        getrlimit(RLIMIT_FSIZE, &antes_);
        // Going past the limit raises SIGXFSZ, whose default action would end the whole test
        // process.
        signal(SIGXFSZ, SIG_IGN);  // the write fails instead
    }
    void recibe_con_limite() {
        rlimit limite = antes_;
        // Only the soft limit is lowered, since a process without privileges could not raise the
        // hard one again. It applies to the whole process, so it is held just for the call.
        limite.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limite);
        recibe_imagen();
        setrlimit(RLIMIT_FSIZE, &antes_);
    }
    // Puts the limit back even if the call was left by an exception, and does so before the base
    // class cleans up.
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &antes_);
        signal(SIGXFSZ, SIG_DFL);
        Image::TearDown();
    }
    rlimit antes_{};
};

TEST_F(Image1000, AnImageCutShortIsNotSavedAndTheOldFileStaysWhole) {
    escribe_fichero("img.bin", "la imagen de ayer");
    placa([](Linea& linea) { linea.escribe(imagen(std::string(5000, 'z'))); });
    // The "s" agrees to the replacement, so the write fails after the user's yes. Writing straight
    // over img.bin would leave 1000 bytes of 'z' there instead of yesterday's image.
    teclea("img.bin\rs\r");
    recibe_con_limite();
    EXPECT_THAT(pantalla(), HasSubstr("Error: no pudo escribirse el archivo img.bin; la imagen "
                                      "no se ha guardado"));
    EXPECT_EQ(lee_fichero("img.bin"), "la imagen de ayer");
    EXPECT_EQ(ficheros(), 1u) << "no temporary left over";
}

TEST_F(Image, ReplacesAFileWholeAndLeavesAnotherTemporaryAlone) {
    escribe_fichero("img.bin", "la imagen de ayer");
    // Takes a name that a temporary for img.bin could well have; a program that used it without
    // looking would destroy this file.
    escribe_fichero("img.bin.$$$", "de otro");
    placa([](Linea& linea) { linea.escribe(imagen("nueva")); });
    teclea("img.bin\rs\r");
    recibe_imagen();
    EXPECT_EQ(lee_fichero("img.bin"), "nueva");
    EXPECT_EQ(lee_fichero("img.bin.$$$"), "de otro");
    EXPECT_EQ(ficheros(), 2u);
}

TEST_F(Image, ALinkIsWrittenThroughAndStaysALink) {
    escribe_fichero("destino.bin", "la imagen de ayer");
    // The relative target is resolved from the link's own folder, so it means the destino.bin
    // beside it.
    std::filesystem::create_symlink("destino.bin", carpeta() / "enlace.bin");
    placa([](Linea& linea) { linea.escribe(imagen("nueva")); });
    // A capital S counts as yes, like the small one in the other cases.
    teclea("enlace.bin\rS\r");
    recibe_imagen();
    EXPECT_TRUE(std::filesystem::is_symlink(carpeta() / "enlace.bin"));
    EXPECT_EQ(lee_fichero("destino.bin"), "nueva");
    EXPECT_EQ(ficheros(), 2u);
}

TEST_F(Image, AFileThatIsThereIsReplacedOnlyWhenTheUserSaysYes) {
    escribe_fichero("img.bin", "la imagen de ayer");
    placa([](Linea& linea) { linea.escribe(imagen("nueva") + imagen("nueva") + imagen("nueva")); });
    // Enter alone takes the default, which is no; then come a typed no and Esc. Each answer uses
    // up one of the three images.
    for (const char* respuesta : {"\r", "no\r", "\x1b"}) {
        teclea(std::string("img.bin\r") + respuesta);
        recibe_imagen();
        EXPECT_EQ(lee_fichero("img.bin"), "la imagen de ayer") << respuesta;
    }
    // Screen text is in code page 437, where \xA8 is the opening question mark.
    EXPECT_THAT(pantalla(), HasSubstr("El fichero img.bin ya existe. \xA8Reemplazarlo? (s/N):\n"
                                      "La imagen no se ha guardado"));
    EXPECT_EQ(ficheros(), 1u);
}

// The message, and on the line after it the name and why.
TEST_F(Image, AFileThatCannotBeMadeIsSaidWithItsNameAndWhy) {
    namespace fs = std::filesystem;
    fs::create_directory(carpeta() / "sub");
    // An ordinary file, used below as if it were a folder; "nada" is never made, so the two paths
    // fail for different reasons.
    escribe_fichero("sub.bin", "");
    const struct {
        const char* nombre;
        const char* razon;
    } casos[] = {
        {"sub", "es una carpeta"},
        {"nada/x.bin", "la carpeta no existe"},
        {"sub.bin/x.bin", "lo que debe contenerlo no es una carpeta"},
    };
    placa([](Linea& linea) {
        for (int i = 0; i < 3; ++i) linea.escribe(imagen("abc"));
    });
    for (const auto& caso : casos) {
        teclea(std::string(caso.nombre) + "\r");
        recibe_imagen();
        EXPECT_THAT(pantalla(),
                    HasSubstr(std::string(caso.nombre) + "\n\nNo puedo abrir el archivo\n" +
                              caso.nombre + ": " + caso.razon));
    }
    EXPECT_EQ(ficheros(), 2u);
    EXPECT_TRUE(fs::is_empty(carpeta() / "sub"));
}

TEST_F(Image, OneTooLongForTheBufferIsReadWholeAndRefused) {
    std::string largo(40000, '\0');
    for (size_t i = 0; i < largo.size(); ++i) largo[i] = static_cast<char>(i % 251);
    placa([largo](Linea& linea) { linea.escribe(imagen(largo) + imagen("ok")); });
    // Typed before the first call but left for the second: the refused image asks no name. Its
    // 40000 bytes and its sum must still be read, or the next call would take data for a length.
    teclea("segunda.bin\r");
    recibe_imagen();
    EXPECT_THAT(pantalla(), HasSubstr("Error: la imagen de 40000 bytes no cabe en la memoria "
                                      "(m\xA0ximo 32768 bytes)"));
    EXPECT_THAT(pantalla(), Not(HasSubstr(kPregunta)));
    EXPECT_EQ(ficheros(), 0u);
    recibe_imagen();  // the line is still in step: the next image is whole
    EXPECT_EQ(lee_fichero("segunda.bin"), "ok");
}

TEST_F(Image, AFullBufferIsTaken) {
    // Exactly the largest size accepted. It is 0x8000, which would turn negative in a signed
    // 16-bit length.
    const std::string lleno(32768, '\x5a');
    placa([lleno](Linea& linea) { linea.escribe(imagen(lleno)); });
    teclea("lleno.bin\r");
    recibe_imagen();
    EXPECT_EQ(lee_fichero("lleno.bin"), lleno);
}

TEST_F(Image, ANameLongerThan127IsRefusedWholeAndAskedAgain) {
    placa([](Linea& linea) { linea.escribe(imagen("uno") + imagen("dos")); });
    escribe_fichero(std::string(127, 'a'), "otro");  // what the name cut would overwrite
    // One character over the limit. The question is repeated within the same call, so the image is
    // kept and goes to uno.bin.
    teclea(std::string(128, 'a') + "\r");
    teclea("uno.bin\r");
    recibe_imagen();
    EXPECT_THAT(pantalla(), HasSubstr("\nError: el nombre tiene m\xA0s de 127 caracteres\n\n" +
                                      std::string(kPregunta)));
    EXPECT_EQ(lee_fichero("uno.bin"), "uno");
    EXPECT_EQ(lee_fichero(std::string(127, 'a')), "otro");
    teclea(std::string(127, 'b') + "\r");  // one that fits exactly
    recibe_imagen();
    EXPECT_EQ(lee_fichero(std::string(127, 'b')), "dos");
    EXPECT_EQ(ficheros(), 3u);
}

TEST_F(Image, AReplacedFileKeepsItsPermissionsAndOneNobodyMayWriteStays) {
    namespace fs = std::filesystem;
    escribe_fichero("img.bin", "de ayer");
    escribe_fichero("leer.bin", "de ayer");
    // This is mode 0640. A new file put in the old one's place gets its mode from the umask unless
    // the old mode is copied to it.
    fs::permissions(carpeta() / "img.bin",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::permissions(carpeta() / "leer.bin", fs::perms::owner_read | fs::perms::group_read);
    placa([](Linea& linea) { linea.escribe(imagen("nueva") + imagen("nueva")); });
    teclea("img.bin\rs\r");
    recibe_imagen();
    teclea("leer.bin\r");  // whoever runs it: root too is kept out by the mode
    recibe_imagen();
    EXPECT_EQ(lee_fichero("img.bin"), "nueva");
    EXPECT_EQ(fs::status(carpeta() / "img.bin").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(lee_fichero("leer.bin"), "de ayer");
    // The refusal follows the name directly: the question about replacing is not asked for a file
    // that cannot be written.
    EXPECT_THAT(pantalla(), HasSubstr("leer.bin\n\nNo puedo abrir el archivo\n"
                                      "leer.bin: no hay permiso para escribirlo ah\xA1"));
    EXPECT_EQ(ficheros(), 2u);
}

TEST_F(Image, ANameWithEnieIsWrittenAsTheDiskSpellsIt) {
    placa([](Linea& linea) { linea.escribe(imagen("abc")); });
    // The two bytes C3 B1 become the single byte A4 in code page 437 and must be turned back for
    // the file name; the count of one rules out a second file under another spelling.
    teclea("a\xC3\xB1o.bin\r");  // typed as UTF-8, read as code page 437
    recibe_imagen();
    EXPECT_EQ(lee_fichero("a\xC3\xB1o.bin"), "abc");
    EXPECT_EQ(ficheros(), 1u);
}

}  // namespace
