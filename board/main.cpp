// orbita-board: prints the line's path, then plays the board until told to stop.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "board_cpu.h"
#include "board_options.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (board::cpu_requested(args)) return board::cpu_main(args);  // the firmware on s51
    const auto parsed = board::parse_options(args);
    if (parsed.help) {
        std::fputs((board::usage_text() + board::cpu_usage_text()).c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "orbita-board: %s\n(try --help)\n", parsed.error.c_str());
        return 2;
    }

    // The signals that end the board are taken by sigwait below, on this thread only;
    // SIGUSR1 comes from the waiter when the board ended by itself.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<board::Board> b;
    try {
        b = board::Board::start(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orbita-board: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", b->path().c_str());
    std::fflush(stdout);

    std::thread waiter([&b] {
        b->wait_finished();
        kill(getpid(), SIGUSR1);
    });
    int signal_number = 0;
    sigwait(&ending, &signal_number);
    b->stop();
    waiter.join();
    return 0;
}
