// A Linux tty (a serial port, a USB adapter, the slave of a pty) as the far side
// of one of the PC's UARTs.
//
// Principles of operation: the device is opened at construction, held exclusively
// (TIOCEXCL and an flock, so that a second instance of the program is refused even
// when run by root), put in raw mode without flow control at the format the UART
// holds when it is opened (its registers as they are then), and read into a
// queue of its own as the bytes come, whether or not the UART takes
// them: a line without flow control does not wait, and the kernel holds little
// (a tty's read buffer is 4 KiB, about 4 s at 9600 baud), so what the program does
// not take at once (it waits at a prompt, its ring is full) waits here, up to
// queue_bytes (four and a half minutes at 9600 baud). Only then does reading stop,
// and the kernel's buffers fill. The device is read by the program's own wait
// (pc/host/events.h): every sleep of the program, whatever it waits for, reads what
// came into the queue, and a write that waits for the device to drain reads too.
// Everything runs on the program's thread.
//
//   TtyLine(device, format, on_failure)   opens at format; throws OpenError with
//                          the errno of the step that failed and the group that owns
//                          the device; on_failure runs when the device goes away
//   send, receive, set_format, set_modem_control   the UART's side, as the serial
//                          family hands it on (pc/serial/tty_port.h; program
//                          thread); send refuses a byte while the device's output
//                          buffer is full (its far side does not read), the device
//                          watched in the wait until it takes more
//   lost()                 program thread: the errno once the device went away (0:
//                          hang-up or end of file; a read or write's error), the
//                          device closed then (so that the kernel may give its name
//                          to the next one), what it still held to send given 0.1 s
//                          and then dropped; bytes sent from then on are lost, as on
//                          a cut cable
//   come_back()            program thread, after a loss: the same path opened again
//                          as at construction, with the format and modem lines last
//                          set; true once it is open (lost() is then empty), false
//                          while it cannot be (the bytes not yet taken stay). A pty
//                          under the number of the one lost is not taken, unless
//                          the path is a link made anew since the loss
//   release()              the device closed, as at a loss (the destructor's)
//   standard_speed(b)      the standard speed nearest to b bits a second
#ifndef PC_HOST_TTY_LINE_H
#define PC_HOST_TTY_LINE_H

#include <sys/types.h>

#include <array>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace pc::host {

// The line's format in the order a tty is set to it (the character's size, its stop
// bits, its parity, the speed; a break apart): what the program's side decoded from
// its UART.
enum class Parity { none, odd, even, mark, space };
struct LineFormat {
    int data_bits = 8;  // 5 to 8
    int stop_bits = 1;  // 1 or 2 (with five data bits, 2 stands for one and a half)
    Parity parity = Parity::none;
    uint32_t bits_per_second = 9600;
    bool break_on = false;  // the line held at space
};

// A symbolic link as made: the same name made again is another link.
struct LinkIdentity {
    dev_t device;
    ino_t inode;
    time_t made_s;
    long made_ns;
    bool operator==(const LinkIdentity&) const = default;
};

class TtyLine final {
  public:
    struct Received {
        uint8_t data = 0;
        uint8_t errors = 0;  // a tty reports none
    };
    struct OpenError : std::runtime_error {
        OpenError(int error_number, std::string owner)
            : std::runtime_error("serial device not opened"),
              error(error_number),
              group(std::move(owner)) {}
        int error;          // errno
        std::string group;  // the group that owns the device, "" when unknown
    };

    static constexpr size_t queue_bytes = size_t{256} << 10;  // 273 s at 960 B/s
    static constexpr size_t run_bytes = 4096;  // the most handed over before a settle

    TtyLine(const std::string& device, const LineFormat& format,
            std::function<void()> on_failure = {});
    ~TtyLine();
    TtyLine(const TtyLine&) = delete;
    TtyLine& operator=(const TtyLine&) = delete;

    bool send(uint8_t byte);
    std::optional<Received> receive();
    void set_format(const LineFormat& settings);
    void set_modem_control(bool dtr, bool rts);
    std::optional<int> lost() const;
    bool come_back();

    void release();

  private:
    int open_device();  // 0, or the errno of the step that failed (nothing left open)
    void on_ready(short revents);
    void read_device();
    void settle();
    std::optional<Received> receive_run();
    void fail(int error);
    short wanted_events() const;
    void let_output_go();

    std::string device_;
    std::function<void()> on_failure_;
    int fd_ = -1;
    std::optional<dev_t> opened_pty_;          // the device number of the pty open, if it is one
    std::optional<dev_t> lost_pty_;            // that of the pty lost: never opened again
    std::optional<LinkIdentity> opened_link_;  // the path, when it is a link
    std::optional<LinkIdentity> lost_link_;    // that link at the loss
    // What the UART set last (program thread), given again to a device opened anew.
    LineFormat format_;
    std::optional<std::pair<bool, bool>> modem_control_;

    std::unique_ptr<uint8_t[]> queue_;  // queue_bytes, touched only as far as it is used
    size_t head_ = 0;
    size_t count_ = 0;
    // The run of the queue being handed over, [ready_, ready_end_): its bytes are
    // still counted in count_ until settle().
    const uint8_t* ready_ = nullptr;
    const uint8_t* ready_end_ = nullptr;
    bool paused_ = false;         // the queue is full: the device is not read
    bool backed_up_ = false;      // the device took no more: watched for room
    std::optional<int> failure_;  // the errno of the loss
};

uint32_t standard_speed(uint32_t bits_per_second);

}  // namespace pc::host

#endif
