// The keyboard: decoded keys into the key buffer, the keyboard's interrupt line and
// the BIOS's handler on vector 9.
#include "pc/console/keyboard.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "pc/console/key_decoder.h"
#include "pc/core/bus.h"
#include "pc/core/cpu.h"
#include "pc/core/irq.h"

namespace pc::keyboard {
namespace {

constexpr uint16_t kDataPort = 0x60;

// Shared between the threads that type (a test's) and the program's thread.
std::mutex mutex;
console::KeyDecoder decoder;
std::vector<uint8_t> decoded;  // the decoder's output, kept from one arrival to the next
std::deque<uint8_t> buffer;
// The buffer's size as of its last change, read without the mutex: kbhit looks at the
// keyboard at every turn of the program's loops.
std::atomic<size_t> waiting{0};
// read_key gave the 0 of an extended key: the buffer begins with its scan code.
bool scan_code_first = false;
std::atomic<bool> arrived{false};

// The keyboard controller's data port: reading it takes what the controller holds,
// and its request line falls. The keys themselves are in the buffer already.
class DataPort final : public bus::PortDevice {
  public:
    uint8_t read_port(uint16_t) override {
        irq::lower(irq::keyboard_line);
        return 0;
    }
    void write_port(uint16_t, uint8_t) override {}
};
DataPort data_port;

// Vector 9: the BIOS's keyboard handler reads the controller and ends the interrupt.
void bios_keyboard_interrupt() {
    (void)bus::in(kDataPort);
    irq::end_of_interrupt();
}

// What an arrival left: keys stored, an Esc that still waits for the rest of a sequence.
struct Arrival {
    bool keys = false;
    bool escape_pending = false;
};

// The bytes decoded straight into the buffer, in one hold of the mutex.
Arrival decode(std::string_view bytes, bool resolve_escape) {
    std::lock_guard lock(mutex);
    decoded.clear();
    decoder.feed(bytes, decoded);
    if (resolve_escape) decoder.escape_timeout(decoded);
    for (const uint8_t key : decoded) {
        if (buffer.size() < kBufferBytes) buffer.push_back(key);
    }
    waiting.store(buffer.size(), std::memory_order_relaxed);
    if (!decoded.empty()) arrived.store(true, std::memory_order_release);
    return {!decoded.empty(), decoder.escape_pending()};
}

}  // namespace

void type_keys(std::string_view terminal_bytes) {
    if (decode(terminal_bytes, true).keys) cpu::attention();  // the program's thread may sleep
}

// From the program's own wait: the polls look when it returns, whatever it read.
bool from_terminal(std::string_view terminal_bytes) {
    return decode(terminal_bytes, false).escape_pending;
}

void escape_timeout() {
    (void)decode({}, true);
}

bool key_waiting() {
    return waiting.load(std::memory_order_relaxed) != 0;
}

uint8_t read_key() {
    std::lock_guard lock(mutex);
    if (buffer.empty()) return 0;
    const uint8_t key = buffer.front();
    buffer.pop_front();
    waiting.store(buffer.size(), std::memory_order_relaxed);
    scan_code_first = !scan_code_first && key == 0;
    return key;
}

namespace {

// Where the first waiting ordinary key of that code is (the mutex held); the end of
// the buffer when there is none.
size_t position_of(uint8_t key) {
    size_t i = scan_code_first ? 1 : 0;
    while (i < buffer.size()) {
        if (buffer[i] == 0) {
            i += 2;  // an extended key: 0 and its scan code
        } else if (buffer[i] == key) {
            return i;
        } else {
            ++i;
        }
    }
    return buffer.size();
}

}  // namespace

bool take_key(uint8_t key) {
    std::lock_guard lock(mutex);
    const size_t i = position_of(key);
    if (i >= buffer.size()) return false;
    buffer.erase(buffer.begin() + static_cast<std::ptrdiff_t>(i));
    waiting.store(buffer.size(), std::memory_order_relaxed);
    return true;
}

bool find_key(uint8_t key) {
    std::lock_guard lock(mutex);
    return position_of(key) < buffer.size();
}

void install() {
    {
        std::lock_guard lock(mutex);
        decoder = console::KeyDecoder{};
        buffer.clear();
        waiting.store(0);
        scan_code_first = false;
    }
    arrived.store(false);
    bus::claim_ports(kDataPort, kDataPort, &data_port);
    cpu::set_vector(irq::vector_of(irq::keyboard_line), &bios_keyboard_interrupt);
    cpu::add_poll([] {
        // The keys are in the buffer before the line rises; it stays high until the
        // handler reads the controller.
        if (arrived.exchange(false, std::memory_order_acq_rel)) irq::raise(irq::keyboard_line);
    });
}

void remove() {
    std::lock_guard lock(mutex);
    buffer.clear();
    waiting.store(0);
    scan_code_first = false;
    decoder = console::KeyDecoder{};
}

}  // namespace pc::keyboard
