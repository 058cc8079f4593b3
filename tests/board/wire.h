// The test's end of the cable: opens a board's pty slave and reads and writes bytes,
// with a safety limit on every read that fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board.h"
#include "pty.h"

namespace board_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// Byte by byte: GCC 12 at -O2 sees a false array bound in vector::insert here.
inline Bytes cat(Bytes a, const Bytes& b) {
    a.reserve(a.size() + b.size());
    for (const auto x : b) a.push_back(x);
    return a;
}

class Wire {
  public:
    explicit Wire(const std::string& path) { open(path); }
    ~Wire() { close(); }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    void open(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        EXPECT_GE(fd_, 0) << path;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    void write(const Bytes& b) {
        std::size_t done = 0;
        while (done < b.size()) {
            const ssize_t n = ::write(fd_, b.data() + done, b.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }
    void write(const std::string& s) { write(bytes(s)); }

    // Exactly n bytes; fewer if the safety limit ran out (the comparison then fails).
    Bytes read(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return kit::read_bytes(fd_, n, limit);
    }
    std::string read_text(std::size_t n) {
        const Bytes b = read(n);
        return std::string(b.begin(), b.end());
    }

    // Writes a command and reads as many bytes as the expected answer has.
    Bytes ask(const Bytes& command, std::size_t answer_length) {
        write(command);
        return read(answer_length);
    }

    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// A board on a new pty with the test's end of the cable open.
struct Bench {
    explicit Bench(const board::Options& options = {})
        : board(board::Board::start(options)), wire(board->path()) {}
    std::unique_ptr<board::Board> board;
    Wire wire;
};

// Monitor frames, as the PC sends them.
inline std::uint8_t sum8(const Bytes& b) {
    std::uint8_t s = 0;
    for (const auto x : b) s = static_cast<std::uint8_t>(s + x);
    return s;
}
inline Bytes write_memory(std::uint16_t a, const Bytes& data) {
    const Bytes body =
        cat({static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a),
             static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())},
            data);
    return cat(cat({0x83}, body), {sum8(body)});
}
inline Bytes read_memory(std::uint16_t a, std::uint16_t n) {
    const Bytes body{static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a),
                     static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    return cat(cat({0x82}, body), {sum8(body)});
}
inline Bytes execute(std::uint16_t a) {
    const Bytes body{static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
    return cat(cat({0x86}, body), {sum8(body)});
}
// The board's answer to a read of data.
inline Bytes block(const Bytes& data) {
    return cat(cat({0x82}, data), {sum8(data)});
}

inline Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i + 1);
    return b;
}

inline const std::string rom_banner = "eForth stand-in at $0100\r\n ok\r\n";

}  // namespace board_test
