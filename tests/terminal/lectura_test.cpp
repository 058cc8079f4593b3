// What the program may read: the names a board asks for (ordinary files beneath the
// working folder, or a folder the user allowed, and nothing that leads out), and a
// binary to load that is no ordinary file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pc/conio.h>
#include <pc/wiring.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "banco.h"
#include "orbita.h"
#include "transmit.h"

namespace {

namespace fs = std::filesystem;
using banco::Bytes;
using banco::Linea;

// A board that asks for one file, then echoes every byte.
void pide_y_repite(Linea& linea, const std::string& nombre) {
    linea.escribe(std::string(1, static_cast<char>(nombre.size())) + nombre);
    for (;;) linea.escribe(Bytes{linea.lee()});
}

std::string sin_saltos(std::string texto) {
    std::erase(texto, '\n');
    return texto;
}

void escribe(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct Pedido {
    const char* caso;
    std::string nombre;   // as the board sends it (code page 437)
    std::string enviado;  // what the board receives
    std::string mensaje;  // the screen, its rows joined; empty: the echo alone
};

void PrintTo(const Pedido& pedido, std::ostream* os) {
    *os << pedido.caso;
}

// The program runs in trabajo/; beside it lie fuera.f and the allowed permitida/,
// and /dev is allowed too, so that a device is stopped for being no file.
class Requested : public banco::Banco, public ::testing::WithParamInterface<Pedido> {
  protected:
    void SetUp() override {
        Banco::SetUp();
        const fs::path trabajo = carpeta() / "trabajo";
        fs::create_directories(trabajo / "sub");
        fs::create_directories(carpeta() / "permitida");
        escribe(carpeta() / "fuera.f", "secreto\n");
        escribe(carpeta() / "permitida" / "p.f", "p\n");
        escribe(trabajo / "sub" / "b.f", "b\n");
        escribe(trabajo /
                    "se\xC3\xB1"
                    "al.f",
                "s\n");  // señal.f on the disk
        fs::create_symlink("../fuera.f", trabajo / "enlace.f");
        fs::create_symlink("sub/b.f", trabajo / "dentro.f");
        ASSERT_EQ(mkfifo((trabajo / "fifo").c_str(), 0600), 0);
        fs::current_path(trabajo);
        wire_reading_folders(("/dev:" + (carpeta() / "permitida").string()).c_str());
        abre_com1();
    }
    void TearDown() override {
        wire_reading_folders(nullptr);
        Banco::TearDown();
    }
};

TEST_P(Requested, AFileInsideIsSentAnythingElseRefusedWithoutAHang) {
    const Pedido& pedido = GetParam();
    placa([nombre = pedido.nombre](Linea& linea) { pide_y_repite(linea, nombre); });
    envia_fichero();
    EXPECT_EQ(banco::texto(recibido()), pedido.enviado);
    if (pedido.mensaje.empty()) {
        EXPECT_EQ(pantalla(), pedido.enviado.substr(1, pedido.enviado.size() - 2));
    } else {
        EXPECT_EQ(sin_saltos(pantalla()), pedido.mensaje);
    }
    EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
}

const std::string kSale =
    "  no permitido: sale de la carpeta de trabajo (v\x82"
    "ase ORBITA_CARPETAS y --path).";
const std::string kEnlace =
    "  no permitido: un enlace lleva fuera de su carpeta (v\x82"
    "ase ORBITA_CARPETAS y --path).";

INSTANTIATE_TEST_SUITE_P(
    Names, Requested,
    ::testing::Values(
        Pedido{"Absolute", "/etc/passwd", "",
               "/etc/passwd  no permitido: nombre absoluto (v\x82"
               "ase ORBITA_CARPETAS y --path)."},
        Pedido{"UpByDots", "../fuera.f", "", "../fuera.f" + kSale},
        Pedido{"LinkLeadingOut", "enlace.f", "", "enlace.f" + kEnlace},
        Pedido{"AbsoluteAllowedThroughALinkLeadingOut", "/dev/stdin", "",
               "/dev/stdin" + kEnlace},  // a link out of /dev, to /proc
        Pedido{"Subfolder", "sub/b.f", "\rb\r", ""},
        Pedido{"LinkStayingInside", "dentro.f", "\rb\r", ""},
        Pedido{"Tty", "/dev/tty", "", "/dev/tty  no encontrado."},
        Pedido{"Zero", "/dev/zero", "", "/dev/zero  no encontrado."},
        Pedido{"Fifo", "fifo", "", "fifo  no encontrado."},
        Pedido{"Folder", "sub", "", "sub  no encontrado."},
        Pedido{"WithEnie",
               "se\xA4"
               "al.f",
               "\rs\r", ""},
        Pedido{"AllowedFolder", "../permitida/p.f", "\rp\r", ""},
        // A NUL names no file, not the one before it; a control byte is
        // looked for as it stands and shown as '?' (a CR would hide the
        // line, an ESC drive nothing on the PC's screen but still garble it).
        Pedido{"NulInTheName", std::string("dentro.f\0x", 10), "", "dentro.f?x  no encontrado."},
        Pedido{"NulAtTheEnd", std::string("dentro.f\0", 9), "", "dentro.f?  no encontrado."},
        Pedido{"CrInTheName", "sub\r/b.f", "", "sub?/b.f  no encontrado."},
        Pedido{"EscInTheName", "\x1b[2J\x07", "", "?[2J?  no encontrado."}),
    [](const auto& info) { return std::string(info.param.caso); });

// The session's log is never sent to the board, under whatever name it is asked for.
class LogAsSource : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        fs::current_path(carpeta());
        ASSERT_EQ(registro_abre("sesion.log"), 0);
        fs::create_hard_link(carpeta() / "sesion.log", carpeta() / "otro.f");
        abre_com1();
    }
    void TearDown() override {
        registro_cierra();
        Banco::TearDown();
    }
};

TEST_F(LogAsSource, IsRefusedWithAMessageAndNothingSent) {
    for (const std::string nombre : {"sesion.log", "otro.f"}) {
        placa([nombre](Linea& linea) { pide_y_repite(linea, nombre); });
        envia_fichero();
        EXPECT_EQ(banco::texto(recibido()), "") << nombre;
        EXPECT_EQ(sin_saltos(pantalla()),
                  nombre + "  no permitido: es el registro de la sesi\xA2n (--log).");
        EXPECT_EQ(fuentes.INPUT_SOURCE, 0);
        clrscr();
    }
    registro_cierra();
    std::ifstream log(carpeta() / "sesion.log");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(text.find("[otro.f  no permitido: es el registro de la sesi\xC3\xB3n (--log).]\n"),
              std::string::npos)
        << text;
}

// A binary to load that is not there, a folder, a FIFO or the session's log: the
// DOS's error and why, not a load of nothing.
banco::Banco* saliente = nullptr;

void informa_al_salir() {
    fprintf(stderr, "%s\n", saliente->pantalla().c_str());
    saliente->apaga();
}

class Binary : public banco::Banco {
  protected:
    void SetUp() override {
        Banco::SetUp();
        abre_com1();
    }
};

bool termina(int status) {
    return WIFEXITED(status);
}

TEST_F(Binary, ThatCannotBeOpenedIsNotLoadedAndTheReasonIsSaid) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::create_directory(carpeta() / "eforth.bin");
    ASSERT_EQ(mkfifo((carpeta() / "luces.bin").c_str(), 0600), 0);
    struct Caso {
        const char* fichero;
        int dos;
        const char* razon;
    };
    // The names' dots match any byte: near enough.
    for (const Caso caso :
         {Caso{"falta.bin", 2, "no existe"}, Caso{"eforth.bin", 5, "es una carpeta"},
          Caso{"luces.bin", 5, "no es un fichero ordinario"},
          Caso{"sesion.log", 5, "es el registro \\(--log\\)"}}) {
        EXPECT_EXIT(
            {
                placa([](Linea&) {});
                saliente = this;
                std::atexit(informa_al_salir);
                if (registro_abre("sesion.log") != 0) std::exit(3);
                envia_binario(caso.fichero, 0x8000);
            },
            termina,
            "^No pudo abrirse el fichero binario ERROR del DOS: " + std::to_string(caso.dos) +
                "\n" + std::string(caso.fichero) + " \\(en la carpeta /[^)]*\\): " + caso.razon +
                "\\.\n")
            << caso.fichero;
    }
}

}  // namespace
