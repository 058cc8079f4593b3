// The keyboard: decoded keys into the key buffer, the keyboard's interrupt line.
#include "pc/keyboard.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "pc/cpu.h"
#include "pc/host/key_decoder.h"
#include "pc/irq.h"

namespace pc::keyboard {
namespace {

constexpr int kKeyboardLine = 1;

// Shared between the host threads that type and the program's thread that reads.
std::mutex mutex;
host::KeyDecoder decoder;
std::deque<uint8_t> buffer;
// read_key gave the 0 of an extended key: the buffer begins with its scan code.
bool scan_code_first = false;
std::atomic<bool> arrived{false};

void store(const std::vector<uint8_t>& keys) {
    if (keys.empty()) return;
    {
        std::lock_guard lock(mutex);
        for (const uint8_t key : keys) {
            if (buffer.size() < kBufferBytes) buffer.push_back(key);
        }
    }
    arrived.store(true, std::memory_order_release);
    cpu::attention();
}

void decode(std::string_view bytes, bool resolve_escape) {
    std::vector<uint8_t> keys;
    {
        std::lock_guard lock(mutex);
        decoder.feed(bytes, keys);
        if (resolve_escape) decoder.escape_timeout(keys);
    }
    store(keys);
}

}  // namespace

void type_keys(std::string_view terminal_bytes) {
    decode(terminal_bytes, true);
}

void from_terminal(std::string_view terminal_bytes) {
    decode(terminal_bytes, false);
}

bool escape_pending() {
    std::lock_guard lock(mutex);
    return decoder.escape_pending();
}

void escape_timeout() {
    decode({}, true);
}

bool key_waiting() {
    std::lock_guard lock(mutex);
    return !buffer.empty();
}

uint8_t read_key() {
    std::lock_guard lock(mutex);
    if (buffer.empty()) return 0;
    const uint8_t key = buffer.front();
    buffer.pop_front();
    scan_code_first = !scan_code_first && key == 0;
    return key;
}

bool take_key(uint8_t key) {
    std::lock_guard lock(mutex);
    size_t i = scan_code_first ? 1 : 0;
    while (i < buffer.size()) {
        if (buffer[i] == 0) {
            i += 2;  // an extended key: 0 and its scan code
        } else if (buffer[i] == key) {
            buffer.erase(buffer.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

void install() {
    {
        std::lock_guard lock(mutex);
        decoder = host::KeyDecoder{};
        buffer.clear();
        scan_code_first = false;
    }
    arrived.store(false);
    cpu::add_poll([] {
        if (arrived.exchange(false, std::memory_order_acq_rel)) {
            irq::raise(kKeyboardLine);  // the keys are in the buffer before the edge
            irq::lower(kKeyboardLine);
        }
    });
}

void remove() {
    std::lock_guard lock(mutex);
    buffer.clear();
    scan_code_first = false;
    decoder = host::KeyDecoder{};
}

}  // namespace pc::keyboard
