// A Linux tty (a serial port, a USB adapter, the slave of a pty) as the far side
// of one of the PC's UARTs.
//
// Principles of operation: the device is opened at construction, held exclusively
// (TIOCEXCL and an flock, so that a second orbita is refused even when run by
// root), put in raw mode at 9600 8N1 without flow control, and read by a host
// thread into a queue of its own as the bytes come, whether or not the UART takes
// them: a line without flow control does not wait, and the kernel holds little
// (a tty's read buffer is 4 KiB, about 4 s at 9600 baud), so what the program does
// not take at once (it waits at a prompt, its ring is full) waits here, up to
// queue_bytes (four and a half minutes at 9600 baud). Only then does the thread stop
// reading, and the kernel's buffers fill. The thread blocks in poll() on the device
// and a wake event, and calls pc::cpu::attention() when bytes arrive or the device
// goes away. Everything else runs on the program's thread.
//
//   TtyLine(device, port)  opens; throws OpenError with the user's message
//   send, receive, set_format, set_modem_control   the SerialLine side (program thread)
//   failure()              program thread: the message once the device went away
//                          (read error, hang-up, end of file, failed write); bytes
//                          sent from then on are lost, as on a cut cable
//   release()              program thread, after a failure: the device closed (so
//                          that the kernel may give its name to the next one)
//   reopen()               program thread, after a failure: the same path opened
//                          again as at construction, with the format and modem lines
//                          last set; true once it is open (failure() is then empty),
//                          false while it cannot be (the bytes not yet taken stay)
//   speed_for_divisor(d)   the standard speed nearest to 115200 / d
//   open_error_message, gone_message   the texts, for the tests
#ifndef PC_HOST_TTY_LINE_H
#define PC_HOST_TTY_LINE_H

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "pc/chips/serial_line.h"

namespace pc::host {

class TtyLine final : public chips::SerialLine {
  public:
    struct OpenError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    static constexpr size_t queue_bytes = size_t{256} << 10;  // 273 s at 960 B/s

    TtyLine(const std::string& device, const std::string& port);
    ~TtyLine() override;
    TtyLine(const TtyLine&) = delete;
    TtyLine& operator=(const TtyLine&) = delete;

    void send(uint8_t byte) override;
    std::optional<Received> receive() override;
    void set_format(uint16_t divisor, uint8_t lcr) override;
    void set_modem_control(bool dtr, bool rts) override;

    std::optional<std::string> failure();
    void release();
    bool reopen();

  private:
    int open_device();  // 0, or the errno of the step that failed (nothing left open)
    void read_loop();
    void fail(int error);
    void wake();

    std::string device_;
    std::string port_;
    int fd_ = -1;
    int wake_fd_ = -1;
    std::thread reader_;
    // What the UART set last (program thread), given again to a device opened anew.
    std::optional<std::pair<uint16_t, uint8_t>> format_;
    std::optional<std::pair<bool, bool>> modem_control_;

    // The program's thread only: bytes taken from the queue in one go, so that the
    // lock is not taken for every byte the UART receives.
    std::array<uint8_t, 256> taken_{};
    size_t taken_head_ = 0;
    size_t taken_count_ = 0;

    std::mutex mutex_;                  // guards what follows
    std::unique_ptr<uint8_t[]> queue_;  // queue_bytes, touched only as far as it is used
    size_t head_ = 0;
    size_t count_ = 0;
    bool paused_ = false;  // the reader waits for room
    bool stopping_ = false;
    std::optional<std::string> failure_;
};

uint32_t speed_for_divisor(uint16_t divisor);
std::string open_error_message(const std::string& port, const std::string& device, int error,
                               const std::string& group);
std::string gone_message(const std::string& port, const std::string& device, int error);

}  // namespace pc::host

#endif
