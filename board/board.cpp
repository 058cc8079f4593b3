#include "board.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <system_error>

namespace board {
namespace {

using namespace std::chrono_literals;

struct Timed {
    std::uint8_t byte;
    Clock::time_point due;
};

// How long a given descriptor that reports a hang-up is left alone before it is polled
// again: such a descriptor polls as ready for ever, and spinning on it is no use.
constexpr auto hangup_backoff = 200ms;

timespec to_timespec(Clock::duration d) {
    if (d < Clock::duration::zero()) d = Clock::duration::zero();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - s);
    return {static_cast<time_t>(s.count()), static_cast<long>(ns.count())};
}

void trace(Direction d, const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        std::fprintf(stderr, "%s %02X\n", d == Direction::received ? "<" : ">", bytes[i]);
}

}  // namespace

std::unique_ptr<Board> Board::start(const Options& options) {
    if (!options.device.empty())
        return std::unique_ptr<Board>(
            new Board(open_device(options.device), Fd(), options.device, options));
    Pty pty = open_pty();
    return std::unique_ptr<Board>(
        new Board(std::move(pty.master), std::move(pty.slave), std::move(pty.slave_path), options));
}

std::unique_ptr<Board> Board::start_on_fd(int fd, const Options& options) {
    Fd line(fd);
    prepare_fd(line.get());
    return std::unique_ptr<Board>(new Board(std::move(line), Fd(), std::string(), options));
}

Board::Board(Fd line, Fd hold, std::string path, const Options& options)
    : options_(options),
      line_(std::move(line)),
      hold_(std::move(hold)),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      path_(std::move(path)),
      machine_(options) {
    if (!wake_) throw std::system_error(errno, std::generic_category(), "eventfd");
    struct stat st {};
    socket_ = fstat(line_.get(), &st) == 0 && S_ISSOCK(st.st_mode);
    thread_ = std::thread([this] { run(); });
}

Board::~Board() {
    stop();
}

void Board::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
}

void Board::wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_.get(), &one, sizeof one);
}

bool Board::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void Board::wait_finished() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_; });
}

bool Board::wait_finished(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return finished_; });
}

bool Board::wait_until(const std::function<bool(const Machine&)>& condition,
                       std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return finished_ || condition(machine_); });
    return condition(machine_);
}

bool Board::wait_received(std::size_t count, std::chrono::milliseconds limit) const {
    return wait_until([count](const Machine& m) { return m.received_count() >= count; }, limit);
}

bool Board::wait_sent(std::size_t count, std::chrono::milliseconds limit) const {
    return wait_until([count](const Machine& m) { return m.sent_count() >= count; }, limit);
}

bool Board::wait_mode(Mode mode, std::chrono::milliseconds limit) const {
    return wait_until([mode](const Machine& m) { return m.mode() == mode; }, limit);
}

std::vector<std::uint8_t> Board::memory(std::uint16_t address, std::size_t length) const {
    return inspect([&](const Machine& m) { return m.memory(address, length); });
}

void Board::poke(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        machine_.memory().poke(static_cast<std::uint16_t>(address + i), bytes[i]);
}

std::vector<LogEntry> Board::log() const {
    return inspect([](const Machine& m) { return m.log(); });
}
std::vector<std::uint8_t> Board::received() const {
    return inspect([](const Machine& m) { return m.received(); });
}
std::vector<std::uint8_t> Board::sent() const {
    return inspect([](const Machine& m) { return m.sent(); });
}
std::vector<InterpretedLine> Board::lines() const {
    return inspect([](const Machine& m) { return m.lines(); });
}
std::vector<std::int16_t> Board::stack() const {
    return inspect([](const Machine& m) { return m.stack(); });
}
Mode Board::mode() const {
    return inspect([](const Machine& m) { return m.mode(); });
}
Faults Board::faults() const {
    return inspect([](const Machine& m) { return m.faults(); });
}

void Board::set_faults(const Faults& faults) {
    {
        std::lock_guard lock(mutex_);
        machine_.set_faults(faults);
    }
    wake();
}

void Board::send(const std::vector<std::uint8_t>& bytes) {
    {
        std::lock_guard lock(mutex_);
        machine_.send_raw(bytes);
    }
    wake();
}

// The board's one loop: bytes read get their arrival slot on the receive pacer and are
// fed to the machine when it comes; what the machine makes gets a slot on the send
// pacer and is written when that comes. Between events the thread sleeps in ppoll.
class Board::Loop {
  public:
    explicit Loop(Board& board)
        : b_(board),
          in_pacer_(board.options_.bytes_per_second),
          out_pacer_(board.options_.bytes_per_second) {}

    void run() {
        for (;;) {
            if (!step_machine(Clock::now())) break;
            b_.changed_.notify_all();
            if (!write_due(Clock::now())) break;
            if (!wait_and_read()) break;
        }
    }

  private:
    static constexpr Clock::time_point never = Clock::time_point::max();

    // Feeds the bytes that have arrived, runs the time-outs and the noise, and schedules
    // what the machine made. False once the board is to stop.
    bool step_machine(Clock::time_point now) {
        std::lock_guard lock(b_.mutex_);
        if (b_.stopping_) return false;
        Machine& m = b_.machine_;
        while (!in_.empty() && in_.front().due <= now) {
            const auto arrived = in_.front().due;
            m.feed(in_.front().byte, arrived);
            in_.pop_front();
            if (const auto t = m.take_warm_start()) {
                // What a real line would not have carried by then is not sent.
                std::erase_if(out_, [t](const Timed& x) { return x.due > *t; });
                out_pacer_.free_from(*t);
            }
            schedule(m, arrived);
        }
        m.tick(now);
        if (m.faults().noise_period_ms != noise_period_ms_) {
            noise_period_ms_ = m.faults().noise_period_ms;
            next_noise_ = noise_period_ms_ > 0 ? now + noise_period() : never;
        }
        if (now >= next_noise_) {
            m.noise_byte();
            next_noise_ = now + noise_period();
        }
        schedule(m, now);
        machine_deadline_ = m.deadline().value_or(never);
        return true;
    }

    // What the machine made, each byte in its slot; where the board works (MS), the
    // bytes after wait for the work to end after the byte before it.
    void schedule(Machine& m, Clock::time_point ready) {
        const auto work = m.take_work();
        const auto bytes = m.take_output();
        std::size_t w = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            for (; w < work.size() && work[w].first <= i; ++w)
                ready = std::max(ready, out_.empty() ? ready : out_.back().due) + work[w].second;
            out_.push_back({bytes[i], out_pacer_.slot(ready)});
        }
    }

    std::chrono::milliseconds noise_period() const {
        return std::chrono::milliseconds(noise_period_ms_);
    }

    // Writes what is due, as one chunk. False if the board is to end.
    bool write_due(Clock::time_point now) {
        if (blocked_ || hung_until_ != never) return true;
        chunk_.clear();
        for (const auto& t : out_) {
            if (t.due > now) break;
            chunk_.push_back(t.byte);
        }
        if (chunk_.empty()) return true;
        const int fd = b_.line_.get();
        const ssize_t n = b_.socket_ ? ::send(fd, chunk_.data(), chunk_.size(), MSG_NOSIGNAL)
                                     : ::write(fd, chunk_.data(), chunk_.size());
        if (n > 0) {
            const auto written = static_cast<std::size_t>(n);
            if (b_.options_.trace) trace(Direction::sent, chunk_.data(), written);
            {
                std::lock_guard lock(b_.mutex_);
                // Logged at the time the line's pace gave it: a chunk written late
                // still went out one byte time apart on the wire.
                for (std::size_t i = 0; i < written; ++i)
                    b_.machine_.note_sent(chunk_[i], out_[i].due);
            }
            out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(written));
            b_.changed_.notify_all();
            if (written < chunk_.size()) full(chunk_.size() - written);
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            full(chunk_.size());
            return true;
        }
        if (n < 0 && errno == EINTR) return true;
        return end_of_line(now);  // EIO: no one has the slave open
    }

    // The line took none of the `due` bytes at the front of out_: they wait for room,
    // or, on a line without flow control, they are lost.
    void full(std::size_t due) {
        if (!b_.options_.drop_when_full) {
            blocked_ = true;
            return;
        }
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(due));
        {
            std::lock_guard lock(b_.mutex_);
            b_.machine_.note_lost(due);
        }
        b_.changed_.notify_all();
    }

    // A hang-up, an end of file or EIO: no one has the far end open. False when that
    // ends the board.
    bool end_of_line(Clock::time_point now) {
        const bool detect = b_.options_.exit_on_close && !b_.hold_;
        if (detect && recheck_) return false;
        hung_until_ =
            now + (detect ? std::chrono::milliseconds(b_.options_.close_grace_ms)
                          : std::chrono::duration_cast<std::chrono::milliseconds>(hangup_backoff));
        return true;
    }

    Clock::time_point next_event() const {
        Clock::time_point next = machine_deadline_;
        if (!in_.empty()) next = std::min(next, in_.front().due);
        if (!out_.empty() && !blocked_) next = std::min(next, out_.front().due);
        next = std::min(next, next_noise_);
        return std::min(next, hung_until_);
    }

    // Sleeps until the next event, an API call or the line; reads what came.
    bool wait_and_read() {
        const Clock::time_point next = next_event();
        pollfd fds[2] = {{b_.wake_.get(), POLLIN, 0}, {b_.line_.get(), POLLIN, 0}};
        if (blocked_) fds[1].events |= POLLOUT;
        // A hung-up line polls as ready for ever: it is left alone until hung_until_.
        const nfds_t nfds = hung_until_ != never ? 1 : 2;
        timespec ts{};
        if (next != never) ts = to_timespec(next - Clock::now());
        if (ppoll(fds, nfds, next != never ? &ts : nullptr, nullptr) < 0 && errno != EINTR)
            return false;
        const auto now = Clock::now();

        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const auto n = ::read(b_.wake_.get(), &count, sizeof count);
        }
        if (hung_until_ != never) {
            if (now >= hung_until_) {
                // Look at the line again: a hang-up seen now is a close that lasted.
                hung_until_ = never;
                recheck_ = true;
            }
            return true;
        }
        if (fds[1].revents & POLLOUT) blocked_ = false;
        if (fds[1].revents & POLLIN) return read_line(now);
        if (fds[1].revents & (POLLHUP | POLLERR)) return end_of_line(now);
        return true;
    }

    bool read_line(Clock::time_point now) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(b_.line_.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (n <= 0) return end_of_line(now);
        if (b_.options_.trace) trace(Direction::received, buffer, static_cast<std::size_t>(n));
        for (ssize_t i = 0; i < n; ++i) in_.push_back({buffer[i], in_pacer_.slot(now)});
        recheck_ = false;
        if (!far_end_seen_) {
            far_end_seen_ = true;
            // From now on a hang-up on the master means the far end closed.
            if (b_.options_.exit_on_close) b_.hold_.reset();
        }
        return true;
    }

    Board& b_;
    Pacer in_pacer_;
    Pacer out_pacer_;
    std::deque<Timed> in_;
    std::deque<Timed> out_;
    std::vector<std::uint8_t> chunk_;
    unsigned noise_period_ms_ = 0;
    Clock::time_point next_noise_ = never;
    Clock::time_point machine_deadline_ = never;
    bool blocked_ = false;  // the line takes no more bytes until POLLOUT
    // After a hang-up the line is left alone until this time, then looked at again.
    Clock::time_point hung_until_ = never;
    bool recheck_ = false;  // the last look at the line found it hung up
    bool far_end_seen_ = false;
};

void Board::run() {
    Loop(*this).run();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

}  // namespace board
