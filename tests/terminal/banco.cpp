// The test bench: pty, machine, the board's thread, virtual time.
#include "banco.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "headless_machine.h"
#include "orbita.h"
#include "pc/console/keyboard.h"
#include "pc/core/bus.h"
#include "pc/core/clock.h"
#include "pc/core/cpu.h"
#include "pc/core/machine.h"
#include "pc/video/text_screen.h"
#include "transmit.h"
#include "transmit_anillo.h"

namespace banco {
namespace {

// Thrown inside the board's thread when the bench stops it.
struct Parada {};

// A test that never ends its operation would tick for ever: a day of ticks is
// more than any of them needs.
constexpr unsigned long kTicsMaximos = 18 * 3600 * 24;

// With orbita-board on the line: at most one tick in this much real time.
constexpr auto kEntreTicsSimulada = std::chrono::milliseconds(5);

// While the PC is on, standard output is its console: gtest's printer writes to the
// process's own standard output instead, so that its reports neither land on the
// screen the tests read nor get lost.
FILE* const salida_original = stdout;

class Impresora : public ::testing::TestEventListener {
  public:
    explicit Impresora(::testing::TestEventListener* dentro) : dentro_(dentro) {}

#define REENVIA(Evento, Tipo)             \
    void Evento(const Tipo& x) override { \
        FILE* const consola = stdout;     \
        stdout = salida_original;         \
        dentro_->Evento(x);               \
        fflush(stdout);                   \
        stdout = consola;                 \
    }
    REENVIA(OnTestProgramStart, ::testing::UnitTest)
    REENVIA(OnEnvironmentsSetUpStart, ::testing::UnitTest)
    REENVIA(OnEnvironmentsSetUpEnd, ::testing::UnitTest)
    REENVIA(OnTestSuiteStart, ::testing::TestSuite)
    REENVIA(OnTestStart, ::testing::TestInfo)
    REENVIA(OnTestPartResult, ::testing::TestPartResult)
    REENVIA(OnTestEnd, ::testing::TestInfo)
    REENVIA(OnTestSuiteEnd, ::testing::TestSuite)
    REENVIA(OnEnvironmentsTearDownStart, ::testing::UnitTest)
    REENVIA(OnEnvironmentsTearDownEnd, ::testing::UnitTest)
    REENVIA(OnTestProgramEnd, ::testing::UnitTest)
#undef REENVIA
    void OnTestIterationStart(const ::testing::UnitTest& u, int i) override {
        dentro_->OnTestIterationStart(u, i);
    }
    void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override {
        dentro_->OnTestIterationEnd(u, i);
    }

  private:
    std::unique_ptr<::testing::TestEventListener> dentro_;
};

const bool impresora_puesta = [] {
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    if (auto* printer = listeners.Release(listeners.default_result_printer()))
        listeners.Append(new Impresora(printer));
    return true;
}();

// One tick of the manual clock, given while the processor waits.
void tic() {
    pc::clock::tick();
    // The tick was delivered here, inside the processor's wait: wake that wait so
    // that it sees it.
    pc::cpu::attention();
}

// Keys as PC key codes, typed as a terminal sends them.
void teclear(const std::vector<int>& keys) {
    std::string terminal;
    for (int key : keys) {
        switch (key) {
            case 0x148:
                terminal += "\x1b[A";
                break;
            case 0x150:
                terminal += "\x1b[B";
                break;
            case 0x14D:
                terminal += "\x1b[C";
                break;
            case 0x14B:
                terminal += "\x1b[D";
                break;
            default:
                if (key > 0xFF) throw std::invalid_argument("no terminal sequence for this key");
                terminal.push_back(static_cast<char>(key));
        }
    }
    pc::keyboard::type_keys(terminal);
}

}  // namespace

Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string texto(const Bytes& data) {
    return std::string(data.begin(), data.end());
}

std::string pide(const std::string& nombre) {
    return std::string(1, static_cast<char>(nombre.size())) + nombre;
}

void Linea::espera() {
    atendidos_->store(entregados_, std::memory_order_release);
    pc::cpu::attention();  // the PC may be asleep waiting for the board to settle
    while (!parar_->load()) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            atendidos_->store(kOcupada, std::memory_order_release);
            uint8_t data[4096];
            const ssize_t n = ::read(master_, data, sizeof data);
            if (n > 0) {
                pendientes_.insert(pendientes_.end(), data, data + n);
                std::lock_guard lock(*registro_mutex_);
                registro_->insert(registro_->end(), data, data + n);
                return;
            }
            atendidos_->store(entregados_, std::memory_order_release);
        }
    }
    throw Parada{};
}

void Linea::espera_tomado() {
    const size_t escritos = escritos_->load(std::memory_order_acquire);
    for (size_t tomados; (tomados = tomados_->load(std::memory_order_acquire)) < escritos;) {
        pc::cpu::attention();  // the PC takes the bytes in its wait
        tomados_->wait(tomados, std::memory_order_acquire);
    }
    if (parar_->load()) throw Parada{};
}

uint8_t Linea::lee() {
    if (pendientes_.empty()) espera();
    const uint8_t byte = pendientes_.front();
    pendientes_.erase(pendientes_.begin());
    ++entregados_;
    return byte;
}

std::string Linea::lee_linea() {
    std::string linea;
    for (uint8_t byte = lee(); byte != '\r'; byte = lee()) {
        linea.push_back(static_cast<char>(byte));
        escribe(Bytes{byte});
    }
    return linea;
}

Bytes Linea::lee(size_t count) {
    Bytes data;
    while (data.size() < count) data.push_back(lee());
    return data;
}

void Linea::calla(unsigned long count) {
    const unsigned long hasta = tics_->load() + count;
    tope_->store(hasta);
    atendidos_->store(entregados_ + pendientes_.size(), std::memory_order_release);
    pc::cpu::attention();
    // What the PC sends meanwhile is taken, as a board's ring takes it, and read after.
    while (tics_->load() < hasta) {
        if (parar_->load()) throw Parada{};
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN)) {
            uint8_t data[4096];
            const ssize_t n = ::read(master_, data, sizeof data);
            if (n > 0) {
                pendientes_.insert(pendientes_.end(), data, data + n);
                std::lock_guard lock(*registro_mutex_);
                registro_->insert(registro_->end(), data, data + n);
            }
        }
        atendidos_->store(entregados_ + pendientes_.size(), std::memory_order_release);
        pc::cpu::attention();
    }
    atendidos_->store(kOcupada, std::memory_order_release);
    tope_->store(0);
}

void Linea::escribe(const Bytes& data) {
    escritos_->fetch_add(data.size(), std::memory_order_release);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(master_, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 20);
            if (parar_->load()) throw Parada{};
        }
    }
}

void Banco::SetUp() {
    pty_.emplace();  // its slave kept raw: no echo of the board's bytes by the pty itself
    master_ = pty_->master();
    nombre_esclavo_ = pty_->device();
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    antes_ = std::filesystem::current_path();
    std::string plantilla = (std::filesystem::temp_directory_path() / "orbita-XXXXXX").string();
    ASSERT_NE(mkdtemp(plantilla.data()), nullptr);
    carpeta_ = plantilla;
    std::filesystem::current_path(carpeta_);

    pc::Config config = kit::headless_pc();
    config.stdio_on_console = true;
    // Time here is virtual; the transmitter's pace on a real line is the bench's.
    config.paced_line = false;
    config.com1_device = nombre_esclavo_;
    config.com2_device = nombre_esclavo_;
    pc::power_on(config);
    pc::video::clear_for_mode(3);  // the screen model outlives a power cycle

    pc::bus::set_trace([this](const pc::bus::PortAccess& access) {
        if (access.write && access.port == 0x3FB) dlab_ = (access.value & 0x80) != 0;
        if (access.write && access.port == 0x3F8 && !dlab_) ++enviados_;
        // Every store of the receive handler shows at its next port access.
        recibidos_ += static_cast<uint16_t>(ser_rinx - ultimo_rinx_) & 0x1FF;
        ultimo_rinx_ = ser_rinx;
        publica_recibidos();
    });
    ultimo_rinx_ = ser_rinx;
    pc::cpu::set_idle([this] { al_reposo(); });

    fuentes.INPUT_SOURCE = 0;
    fin_terminal = 0;
    buf_load_file[0] = '\0';
}

void Banco::TearDown() {
    apaga();
}

void Banco::apaga() {
    parar_ = true;
    tomados_.store(SIZE_MAX, std::memory_order_release);
    tomados_.notify_all();
    if (simulada_) simulada_->stop();  // its waker ends with it
    if (despertador_.joinable()) despertador_.join();
    if (hilo_.joinable()) hilo_.join();
    if (pc::powered()) {
        termina_rs232c();
        pc::power_off();
    }
    pty_.reset();
    master_ = -1;
    std::error_code error;
    if (!antes_.empty()) std::filesystem::current_path(antes_, error);
    if (!carpeta_.empty()) std::filesystem::remove_all(carpeta_, error);
    carpeta_.clear();
}

void Banco::sosiega() {
    pc::cpu::wait_until([this] { return tranquilo(); });
}

void Banco::abre_com1() {
    InitCom(1, 9600);
    vacia_rs232c();
}

void Banco::publica_recibidos() {
    if (tomados_.load(std::memory_order_relaxed) == recibidos_) return;
    tomados_.store(recibidos_, std::memory_order_release);
    tomados_.notify_all();
}

bool Banco::tranquilo() {
    recibidos_ += static_cast<uint16_t>(ser_rinx - ultimo_rinx_) & 0x1FF;
    ultimo_rinx_ = ser_rinx;
    publica_recibidos();
    if (simulada_) {
        // The board's own count of what it took and sent.
        return simulada_->inspect([this](const board::Machine& machine) {
            return machine.received_count() == enviados_ && !machine.has_output() &&
                   machine.sent_count() == recibidos_;
        });
    }
    if (atendidos_.load(std::memory_order_acquire) != enviados_) return false;
    return escritos_.load(std::memory_order_acquire) == recibidos_;
}

void Banco::al_reposo() {
    if (!tranquilo()) return;
    if (!teclas_.empty() && (!teclas_.front().cuando || teclas_.front().cuando())) {
        teclear(teclas_.front().keys);
        teclas_.erase(teclas_.begin());
        return;
    }
    // A wait of real milliseconds (delay) sees the line as it is, and no tick.
    if (pc::cpu::in_timed_wait()) return;
    if (const unsigned long tope = tope_.load(); tope != 0 && tics_.load() >= tope) return;
    if (simulada_) {
        // What orbita-board has taken out to write but not yet written is not seen,
        // so the line can look quiet for a moment while it is not. Its ticks are
        // spaced in real time, so that such a moment cannot pass for a time-out.
        const auto ahora = std::chrono::steady_clock::now();
        if (ahora - ultimo_tic_ < kEntreTicsSimulada) {
            pc::cpu::wake_by(ultimo_tic_ + kEntreTicsSimulada);
            return;
        }
        ultimo_tic_ = ahora;
    }
    if (++tics_ > kTicsMaximos) throw std::runtime_error("the operation never ended");
    tic();
}

void Banco::placa(Guion guion) {
    atendidos_ = kOcupada;
    hilo_ = std::thread([this, guion = std::move(guion)] {
        Linea linea;
        linea.master_ = master_;
        linea.parar_ = &parar_;
        linea.atendidos_ = &atendidos_;
        linea.escritos_ = &escritos_;
        linea.tomados_ = &tomados_;
        linea.registro_mutex_ = &registro_mutex_;
        linea.registro_ = &registro_;
        linea.tics_ = &tics_;
        linea.tope_ = &tope_;
        try {
            guion(linea);
            for (;;) linea.lee();
        } catch (const Parada&) {
        }
    });
}

Bytes Banco::recibido() {
    fflush(stdout);
    // The PC's last bytes may still be on their way.
    pc::cpu::wait_until([this] {
        const size_t atendidos = atendidos_.load(std::memory_order_acquire);
        return atendidos == enviados_;
    });
    if (hilo_.joinable()) {
        parar_ = true;
        hilo_.join();
    }
    std::lock_guard lock(registro_mutex_);
    return registro_;
}

void Banco::teclea(const std::string& keys, std::function<bool()> cuando) {
    std::vector<int> codes;
    for (char c : keys) codes.push_back(static_cast<uint8_t>(c));
    teclea(codes, std::move(cuando));
}

void Banco::teclea(const std::vector<int>& keys, std::function<bool()> cuando) {
    teclas_.push_back({keys, std::move(cuando)});
}

board::Board& Banco::placa_simulada(const board::Options& options) {
    simulada_ = board::Board::start_on_fd(::dup(master_), options);
    // Each change of what the board has taken, sent or holds to send wakes the
    // processor to look again.
    despertador_ = std::thread([this] {
        const auto cuentas = [](const board::Machine& machine) {
            return std::tuple(machine.received_count(), machine.sent_count(), machine.has_output());
        };
        auto vistas = simulada_->inspect(cuentas);
        while (!parar_.load() && !simulada_->finished()) {
            simulada_->wait_until(
                [&](const board::Machine& machine) { return cuentas(machine) != vistas; },
                std::chrono::seconds(1));
            vistas = simulada_->inspect(cuentas);
            pc::cpu::attention();
        }
    });
    return *simulada_;
}

std::string pantalla() {
    fflush(stdout);
    const pc::video::TextScreen& screen = pc::video::text_screen();
    std::vector<std::string> rows;
    for (int row = 0; row < pc::video::kRows; ++row) {
        std::string line;
        for (int column = 0; column < pc::video::kColumns; ++column) {
            line.push_back(static_cast<char>(screen.at(column, row).character));
        }
        line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) text += (i ? "\n" : "") + rows[i];
    return text;
}

std::string Banco::pantalla() {
    return banco::pantalla();
}

std::string hex(int value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string show(const pc::bus::PortAccess& access) {
    return access.write ? "w " + hex(access.port, 3) + " " + hex(access.value, 2)
                        : "r " + hex(access.port, 3);
}

int unread() {
    return (ser_rinx - ser_routx) & 0x1FF;
}

void Banco::escribe_fichero(const std::string& name, const std::string& content) {
    std::ofstream file(carpeta_ / name, std::ios::binary);
    file << content;
}

std::string Banco::lee_fichero(const std::string& name) {
    std::ifstream file(carpeta_ / name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace banco
