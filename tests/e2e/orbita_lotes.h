// orbita --batch as a child process, as a script runs it: its standard input a file
// (or a pipe the test keeps open and silent), its standard output and error in files
// of the folder, or any of the three closed.
#ifndef TESTS_E2E_ORBITA_LOTES_H
#define TESTS_E2E_ORBITA_LOTES_H

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tmux_session.h"
#include "wait.h"

namespace e2e {

// How the child's standard streams are set up.
struct Flujos {
    std::string entrada;            // what standard input holds, a file
    bool entrada_abierta = false;   // a pipe instead, held open by the test and silent
    std::string salida = "salida";  // where standard output goes (/dev/full...)
    bool cierra_entrada = false;    // <&-
    bool cierra_salida = false;     // >&-
    bool cierra_errores = false;    // 2>&-

    static Flujos abierta() {
        Flujos f;
        f.entrada_abierta = true;
        return f;
    }
    static Flujos salida_a(const std::string& path) {
        Flujos f;
        f.salida = path;
        return f;
    }
    static Flujos cerrado(int fd) {
        Flujos f;
        f.cierra_entrada = fd == 0;
        f.cierra_salida = fd == 1;
        f.cierra_errores = fd == 2;
        return f;
    }
};

class Orbita {
  public:
    Orbita(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
           const std::string& entrada = "")
        : Orbita(folder, arguments, Flujos{entrada}) {}
    Orbita(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
           const Flujos& flujos)
        : folder_(folder) {
        using namespace std::chrono_literals;
        std::ofstream(folder_ / "entrada") << flujos.entrada;
        for (const char* viejo : {"salida", "errores"}) std::filesystem::remove(folder_ / viejo);
        int tubo[2] = {-1, -1};
        if (flujos.entrada_abierta && pipe2(tubo, O_CLOEXEC) != 0) return;
        inicio_ = std::chrono::steady_clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(folder_.c_str()) != 0) _exit(126);
            const int in = flujos.entrada_abierta ? tubo[0] : ::open("entrada", O_RDONLY);
            const int out =
                ::open(flujos.salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err = ::open("errores", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            if (flujos.cierra_entrada) ::close(STDIN_FILENO);
            if (flujos.cierra_salida) ::close(STDOUT_FILENO);
            if (flujos.cierra_errores) ::close(STDERR_FILENO);
            std::vector<std::string> words{binary("orbita").string()};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (auto& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            unsetenv("ORBITA_COM1");
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (tubo[0] >= 0) ::close(tubo[0]);
        tubo_ = tubo[1];
    }
    ~Orbita() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (tubo_ >= 0) ::close(tubo_);
    }
    Orbita(const Orbita&) = delete;
    Orbita& operator=(const Orbita&) = delete;

    // The status as a shell gives it (128 + n for signal n); -1 when it has not ended
    // within the limit, a safety net against a hung test.
    int status(std::chrono::seconds limit = std::chrono::seconds(60)) {
        int s = 0;
        if (!kit::wait_gone(pid_, limit) || waitpid(pid_, &s, 0) != pid_) return -1;
        pid_ = -1;
        segundos_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
        return WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    }
    void signal(int n) { ::kill(pid_, n); }
    double segundos() const { return segundos_; }
    std::string salida() const { return lee("salida"); }
    std::string errores() const { return lee("errores"); }
    std::string lee(const std::string& nombre) const {
        std::ifstream in(folder_ / nombre, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int tubo_ = -1;  // the write end of a standard input held open
    std::chrono::steady_clock::time_point inicio_;
    double segundos_ = 0;
};

}  // namespace e2e

#endif
