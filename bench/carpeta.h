// A folder of its own for a benchmark's files, the current one while it lives, removed
// at the end.
#ifndef BENCH_CARPETA_H
#define BENCH_CARPETA_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class Carpeta {
  public:
    Carpeta() {
        std::string plantilla =
            (std::filesystem::temp_directory_path() / "orbita-bench-XXXXXX").string();
        if (mkdtemp(plantilla.data()) == nullptr) throw std::runtime_error("mkdtemp");
        ruta_ = plantilla;
        antes_ = std::filesystem::current_path();
        std::filesystem::current_path(ruta_);
    }
    ~Carpeta() {
        std::error_code error;
        std::filesystem::current_path(antes_, error);
        std::filesystem::remove_all(ruta_, error);
    }
    void escribe(const std::string& nombre, const std::string& contenido) {
        std::ofstream(ruta_ / nombre, std::ios::binary) << contenido;
    }

  private:
    std::filesystem::path ruta_;
    std::filesystem::path antes_;
};

#endif
