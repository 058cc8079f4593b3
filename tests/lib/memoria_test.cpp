// What the library does when the heap has no block for it: no crash, nothing drawn that
// needed the block, nothing left allocated, and the menus choose nothing.
//
// The heap is failed on purpose by replacing malloc in this test binary: each of the
// four glibc entry points passes on to glibc's own, and malloc fails once a count set
// by the test runs out. Only the test's own thread counts. Under the address, thread
// or memory sanitizer the sanitizer owns malloc, and these tests are skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "libreria.h"
#include "menus_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MEMORIA_PROPIA 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define MEMORIA_PROPIA 0
#endif
#endif
#ifndef MEMORIA_PROPIA
#define MEMORIA_PROPIA 1
#endif

namespace {
thread_local int bloques_antes_del_fallo = -1;  // -1: malloc never fails
thread_local int pedidos = 0;                   // mallocs while counting
thread_local int liberados = 0;                 // frees of non-null blocks while counting
thread_local bool contando = false;
}  // namespace

#if MEMORIA_PROPIA
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    if (contando) {
        if (bloques_antes_del_fallo == 0) return nullptr;
        if (bloques_antes_del_fallo > 0) bloques_antes_del_fallo--;
        pedidos++;
    }
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
    return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
    return __libc_realloc(p, n);
}
void free(void* p) {
    if (contando && p != nullptr) liberados++;
    __libc_free(p);
}
}
#endif

namespace {

using kit::celda;
using kit::Opciones;
using kit::texto;

const caracter* T(const char* s) {
    return reinterpret_cast<const caracter*>(s);
}

class OutOfMemory : public kit::Pantalla {
  protected:
    void SetUp() override {
        if (!MEMORIA_PROPIA) GTEST_SKIP() << "the sanitizer owns malloc";
        kit::Pantalla::SetUp();
        kit::llena('.', 0x07);
    }
    // The next `bloques` allocations succeed, the one after fails.
    void falla_tras(int bloques) {
        pedidos = liberados = 0;
        bloques_antes_del_fallo = bloques;
        contando = true;
    }
    void normal() {
        contando = false;
        bloques_antes_del_fallo = -1;
    }
    void TearDown() override {
        normal();
        if (MEMORIA_PROPIA) kit::Pantalla::TearDown();
    }
};

TEST_F(OutOfMemory, StringsGiveNull) {
    falla_tras(0);
    cadena a = Cad_Crea(10);
    cadena b = Cad_Une(T("a"), T("b"), static_cast<const caracter*>(nullptr));
    normal();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST_F(OutOfMemory, BoxIsNotDrawn) {
    falla_tras(0);
    Cdr_Dibuja(0, 0, 1, 5, 1, 31, 5, 0);
    normal();
    for (int f = 5; f <= 11; f++) EXPECT_EQ(texto(f, 0, 32), std::string(33, '.'));
}

TEST_F(OutOfMemory, TitleRowIsOnlyBlanked) {
    falla_tras(0);
    Prg_Presenta(T("PC Terminal ORBITA eFORTH"), T("0.01"), T("Autor"), T("1999"));
    normal();
    EXPECT_EQ(texto(0, 0, 79), std::string(80, ' '));
    EXPECT_EQ(texto(1, 0, 79), std::string(80, '.'));
}

// A display text that can't be allocated: the menu reads no key, draws nothing, frees
// the texts it had, and returns 0 as after ESC.
TEST_F(OutOfMemory, MenusChooseNothing) {
    Opciones puertos{"COM>1", "COM>2"};
    cadena* lista = puertos.lista();
    falla_tras(1);
    contador eleccion = Men_Horizontal(3, 40, 56, lista, 1);
    normal();
    EXPECT_EQ(eleccion, 0);
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(liberados, 1);

    Opciones acciones{">Salida a MS-DOS", "Ejecuta ORBITA eFORTH en R>AM", ">Terminal"};
    lista = acciones.lista();
    for (int bloques = 0; bloques < 3; bloques++) {
        falla_tras(bloques);
        eleccion = Men_Vertical(6, 1, 10, 31, lista, 1);
        normal();
        EXPECT_EQ(eleccion, 0);
        EXPECT_EQ(pedidos, bloques);
        EXPECT_EQ(liberados, bloques);
    }
    for (int f = 0; f < 25; f++) EXPECT_EQ(texto(f, 0, 79), std::string(80, '.')) << f;
}

// The application menu's listing given back: every block the search took, nodes and
// names, is freed again.
TEST_F(OutOfMemory, ListingIsGivenBackWhole) {
    namespace fs = std::filesystem;
    const fs::path carpeta =
        fs::temp_directory_path() / ("orbita-memoria-" + std::to_string(getpid()));
    fs::create_directories(carpeta);
    for (const char* nombre : {"uno.bin", "dos.bin", "tres.bin"}) {
        std::ofstream(carpeta / nombre) << "x";
    }
    const std::string mascara = (carpeta / "*.bin").string();
    Lis_Libera(Fch_ListaNombre(mascara.c_str()));  // the first search installs the handler

    falla_tras(-1);
    lista l = Fch_ListaNombre(mascara.c_str());
    int nodos = 0;
    for (lista n = l; n != NULL; n = n->Siguiente) nodos++;
    Lis_Libera(l);
    normal();
    fs::remove_all(carpeta);

    EXPECT_EQ(nodos, 3);
    EXPECT_GE(pedidos, 6);  // three nodes and three names at least
    EXPECT_EQ(liberados, pedidos);
}

}  // namespace
