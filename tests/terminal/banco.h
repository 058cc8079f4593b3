// The test bench for the board operations: the emulated PC powered on headless with
// COM1 on the slave of a pty, and on the master a board played by the test.
//
// Time is virtual: the clock is ticked by hand, and only when the processor is about
// to sleep and the line is quiet (every byte the PC sent has been read by the board
// and answered, every byte the board wrote is in the receive ring). A wait with
// nothing on the line thus lasts exactly its ticks, and a board that answers at
// once is never taken for a silent one. Keys queued with teclea() are typed at the
// first quiet moment, before time goes on.
//
// With orbita-board on the line (placa_simulada) the board's own counts tell when it
// is quiet; as they miss the bytes it is about to write, its ticks are also spaced
// a few milliseconds apart in real time, which no time-out of the tests depends on.
#ifndef TESTS_TERMINAL_BANCO_H
#define TESTS_TERMINAL_BANCO_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "pc/core/bus.h"
#include "pty.h"

namespace banco {

using Bytes = std::vector<uint8_t>;

constexpr size_t kOcupada = SIZE_MAX;  // the board is working on what it read

Bytes bytes(const std::string& text);
std::string texto(const Bytes& data);
// A file request's name as the board sends it after ESC 2 or ESC 5: its length, then it.
std::string pide(const std::string& nombre);

// The screen as text: 25 rows without trailing blanks, joined by '\n', the empty
// rows at the bottom left out.
std::string pantalla();
std::string hex(int value, int digits);               // upper case, zero-filled
std::string show(const pc::bus::PortAccess& access);  // "r 3F8", "w 3F8 83"
int unread();                                         // bytes waiting in the receive ring

// The board's end of the line, for the script that plays the board.
class Linea {
  public:
    // The next byte the PC sent; waits for it as long as the bench runs.
    uint8_t lee();
    Bytes lee(size_t count);
    // A line as a Forth takes it: each byte echoed as it comes, up to the CR, which is
    // not echoed; the line without it.
    std::string lee_linea();
    void escribe(const Bytes& data);
    void escribe(const std::string& data) { escribe(bytes(data)); }
    // Until the PC has taken every byte written so far into its receive ring.
    void espera_tomado();
    // The board silent while the PC's clock ticks `count` more times (a board at work
    // before it speaks): the bench ticks no further until the script goes on. What the
    // PC sends meanwhile is taken and read afterwards.
    void calla(unsigned long count);

  private:
    friend class Banco;
    void espera();
    int master_ = -1;
    Bytes pendientes_;  // read from the pty, not yet given to the script
    size_t entregados_ = 0;
    std::atomic<bool>* parar_ = nullptr;
    std::atomic<size_t>* atendidos_ = nullptr;
    std::atomic<size_t>* escritos_ = nullptr;
    std::atomic<size_t>* tomados_ = nullptr;
    std::mutex* registro_mutex_ = nullptr;
    Bytes* registro_ = nullptr;
    const std::atomic<unsigned long>* tics_ = nullptr;
    std::atomic<unsigned long>* tope_ = nullptr;
};

using Guion = std::function<void(Linea&)>;

class Banco : public ::testing::Test {
  public:
    // The screen as text: 25 rows without trailing blanks, joined by '\n', the empty
    // rows at the bottom left out.
    std::string pantalla();
    // Stops the board, switches the PC off and removes the folder (also at an exit).
    void apaga();

  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the board: the script runs on its own thread; when it ends, the board
    // goes on reading (and logging) in silence.
    void placa(Guion guion);
    // Waits until the board has read every byte the PC sent, stops it and returns
    // every byte it read.
    Bytes recibido();
    // Waits until the line is quiet: what the board wrote is in the receive ring.
    void sosiega();
    // orbita-board on the line in place of a script.
    board::Board& placa_simulada(const board::Options& options = {});
    // Keys typed at the next quiet moment (PC key codes: 0x100 + scan code for an
    // extended key), once `cuando` holds (it runs on the program's thread).
    void teclea(const std::string& keys, std::function<bool()> cuando = {});
    void teclea(const std::vector<int>& keys, std::function<bool()> cuando = {});
    // Ticks given so far; any thread may read it (a board's script notes when it stops).
    unsigned long tics() const { return tics_.load(); }
    const std::string& esclavo() const { return nombre_esclavo_; }  // COM1's device
    std::filesystem::path carpeta() const { return carpeta_; }
    void escribe_fichero(const std::string& name, const std::string& content);
    std::string lee_fichero(const std::string& name);

    // Sets COM1 up as main does.
    void abre_com1();

  private:
    void al_reposo();
    bool tranquilo();

    int master_ = -1;
    std::optional<kit::Pty> pty_;  // its slave kept open: the master sees no hang-up
    std::string nombre_esclavo_;
    std::filesystem::path carpeta_;
    std::filesystem::path antes_;
    std::thread hilo_;
    std::atomic<bool> parar_{false};
    std::mutex registro_mutex_;
    Bytes registro_;

    // Counted on the program's thread.
    bool dlab_ = false;
    size_t enviados_ = 0;
    size_t recibidos_ = 0;
    uint16_t ultimo_rinx_ = 0;
    std::atomic<unsigned long> tics_{0};
    std::atomic<unsigned long> tope_{0};  // Linea::calla: no tick past it; 0: none
    struct Tecleo {
        std::vector<int> keys;
        std::function<bool()> cuando;
    };
    std::vector<Tecleo> teclas_;
    std::unique_ptr<board::Board> simulada_;
    // orbita-board notes what it took and sent under its lock, and says so to whoever
    // waits on it: this thread, which wakes the processor to look again.
    std::thread despertador_;
    std::chrono::steady_clock::time_point ultimo_tic_{};
    // Published by the board's thread: the bytes it has read and answered, while it
    // waits for more; kOcupada while it works.
    std::atomic<size_t> atendidos_{0};
    std::atomic<size_t> escritos_{0};
    // Published by the program's thread: recibidos_, for the board's thread to wait
    // on (SIZE_MAX once the bench stops).
    std::atomic<size_t> tomados_{0};
    void publica_recibidos();
};

}  // namespace banco

#endif
