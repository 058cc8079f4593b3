/*
 * Plays the far end of a serial line through a pseudo-terminal: the test reads and writes the
 * master while the program under test opens the slave by name. The constructor sets up both ends,
 * and the slave descriptor kept here holds the line open between openers. Reads return whatever
 * arrived before a time limit or a silence, so a short result signals a timeout or a closed line,
 * while failed writes throw.
 */
#include "linea.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace e2e {

Linea::Linea() {
    // Close-on-exec: the tmux servers a test starts later must not keep the line open.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("no pty");
    }
    slave_ = ptsname(master_);
    keep_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    tcgetattr(keep_, &raw);
    // Raw mode stops the line discipline from echoing the test's bytes back to the master or
    // translating CR and LF.
    cfmakeraw(&raw);
    tcsetattr(keep_, TCSANOW, &raw);
}

Linea::~Linea() {
    if (keep_ >= 0) close(keep_);
    if (master_ >= 0) close(master_);
}

std::vector<uint8_t> Linea::read(size_t n, std::chrono::milliseconds limit) {
    std::vector<uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t chunk[4096];
        // Capped at what is still missing, so surplus bytes wait in the pty for the next call.
        const ssize_t r = ::read(master_, chunk, std::min(sizeof chunk, n - got.size()));
        if (r <= 0) break;
        got.insert(got.end(), chunk, chunk + r);
    }
    return got;
}

std::vector<uint8_t> Linea::read_until_quiet(std::chrono::milliseconds quiet) {
    std::vector<uint8_t> got;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        // The wait restarts after each chunk, so a sender that never pauses keeps this looping.
        if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return got;
        uint8_t chunk[4096];
        const ssize_t r = ::read(master_, chunk, sizeof chunk);
        if (r <= 0) return got;
        got.insert(got.end(), chunk, chunk + r);
    }
}

void Linea::write(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (w <= 0) throw std::runtime_error("pty write");
        done += static_cast<size_t>(w);
    }
}

void Linea::hang_up() {
    if (master_ >= 0) close(master_);
    // Keeps the destructor from closing the same descriptor number twice.
    master_ = -1;
}

void Linea::write(const std::string& text) {
    write(std::vector<uint8_t>(text.begin(), text.end()));
}

void Linea::write_paced(const std::string& text, int bytes_per_second) {
    constexpr auto every = std::chrono::milliseconds(5);
    // Two hundred pieces a second, rounded down: 960 gives 4 bytes every 5 ms, and anything under
    // 400 gives 1.
    const size_t piece = std::max<size_t>(1, static_cast<size_t>(bytes_per_second) / 200);
    auto next = std::chrono::steady_clock::now();
    for (size_t at = 0; at < text.size(); at += piece) {
        write(text.substr(at, piece));
        next += every;
        std::this_thread::sleep_until(next);
    }
}

termios Linea::settings() const {
    termios settings{};
    // Terminal settings belong to the device, so this sees what another opener of the slave set.
    tcgetattr(keep_, &settings);
    return settings;
}

}  // namespace e2e
