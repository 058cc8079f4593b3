#include "board.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
void Board::run() {
    Pacer in_pacer(options_.bytes_per_second);
    Pacer out_pacer(options_.bytes_per_second);
    std::deque<Timed> in;
    std::deque<Timed> out;
    std::optional<Clock::time_point> next_noise;
    unsigned noise_period_ms = 0;
    bool blocked = false;  // the line takes no more bytes until POLLOUT
    // A hang-up seen: the line is left alone until this time, then looked at again.
    std::optional<Clock::time_point> hung_until;
    bool far_end_seen = false;
    bool recheck = false;  // the last look at the line found it hung up
    std::vector<std::uint8_t> chunk;

    // A hang-up, an end of file or EIO: no one has the far end open.
    auto end_of_line = [&](Clock::time_point now) {
        if (recheck && options_.exit_on_close && !hold_) return false;
        const bool detect = options_.exit_on_close && !hold_;
        hung_until =
            now + (detect ? std::chrono::milliseconds(options_.close_grace_ms)
                          : std::chrono::duration_cast<std::chrono::milliseconds>(hangup_backoff));
        return true;
    };

    for (;;) {
        auto now = Clock::now();
        std::optional<Clock::time_point> machine_deadline;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            while (!in.empty() && in.front().due <= now) {
                const auto arrived = in.front().due;
                machine_.feed(in.front().byte, arrived);
                in.pop_front();
                if (const auto t = machine_.take_warm_start()) {
                    // What a real line would not have carried by then is not sent.
                    std::erase_if(out, [t](const Timed& x) { return x.due > *t; });
                    out_pacer.free_from(*t);
                }
                for (const auto b : machine_.take_output())
                    out.push_back({b, out_pacer.slot(arrived)});
            }
            machine_.tick(now);
            if (machine_.faults().noise_period_ms != noise_period_ms) {
                noise_period_ms = machine_.faults().noise_period_ms;
                next_noise.reset();
                if (noise_period_ms > 0)
                    next_noise = now + std::chrono::milliseconds(noise_period_ms);
            }
            if (next_noise && now >= *next_noise) {
                machine_.noise_byte();
                next_noise = now + std::chrono::milliseconds(noise_period_ms);
            }
            for (const auto b : machine_.take_output()) out.push_back({b, out_pacer.slot(now)});
            machine_deadline = machine_.deadline();
        }
        changed_.notify_all();

        // Write what is due, as one chunk.
        if (!blocked && !hung_until) {
            chunk.clear();
            for (const auto& t : out) {
                if (t.due > now) break;
                chunk.push_back(t.byte);
            }
            if (!chunk.empty()) {
                const ssize_t n =
                    socket_ ? ::send(line_.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL)
                            : ::write(line_.get(), chunk.data(), chunk.size());
                if (n > 0) {
                    const auto written = static_cast<std::size_t>(n);
                    if (options_.trace) trace(Direction::sent, chunk.data(), written);
                    {
                        std::lock_guard lock(mutex_);
                        for (std::size_t i = 0; i < written; ++i) machine_.note_sent(chunk[i], now);
                    }
                    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
                    changed_.notify_all();
                    if (written < chunk.size()) blocked = true;
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    blocked = true;
                } else if (n < 0 && errno != EINTR) {
                    if (!end_of_line(now)) break;  // EIO: no one has the slave open
                }
            }
        }

        // The next thing to do on time.
        std::optional<Clock::time_point> next = machine_deadline;
        auto sooner = [&next](Clock::time_point t) {
            if (!next || t < *next) next = t;
        };
        if (!in.empty()) sooner(in.front().due);
        if (!out.empty() && !blocked) sooner(out.front().due);
        if (next_noise) sooner(*next_noise);
        if (hung_until) sooner(*hung_until);

        pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {line_.get(), POLLIN, 0}};
        if (blocked) fds[1].events |= POLLOUT;
        const nfds_t nfds = hung_until ? 1 : 2;
        timespec ts{};
        if (next) ts = to_timespec(*next - Clock::now());
        if (ppoll(fds, nfds, next ? &ts : nullptr, nullptr) < 0 && errno != EINTR) break;
        now = Clock::now();

        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const auto n = ::read(wake_.get(), &count, sizeof count);
        }

        if (hung_until && now >= *hung_until) {
            // Look at the line again: a hang-up seen now is a close that lasted.
            hung_until.reset();
            recheck = true;
            continue;
        }
        if (nfds < 2) continue;

        if (fds[1].revents & POLLOUT) blocked = false;
        if (fds[1].revents & POLLIN) {
            std::uint8_t buffer[4096];
            const ssize_t n = ::read(line_.get(), buffer, sizeof buffer);
            if (n > 0) {
                if (options_.trace) trace(Direction::received, buffer, static_cast<std::size_t>(n));
                for (ssize_t i = 0; i < n; ++i) in.push_back({buffer[i], in_pacer.slot(now)});
                if (!far_end_seen) {
                    far_end_seen = true;
                    // From now on a hang-up on the master means the far end closed.
                    if (options_.exit_on_close) hold_.reset();
                }
                recheck = false;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (!end_of_line(now)) break;
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            if (!end_of_line(now)) break;
        }
    }

    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

}  // namespace board
