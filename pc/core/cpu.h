// The PC's one processor, realised as the program's thread.
//
// Principles of operation: chips and the BIOS live on the program's thread and are
// touched only there. The processor sleeps in one place (pc/host/events.h): the
// serial devices and the user's terminal are read there, on this thread, and the
// sleep ends at the next tick (set_timer); after every sleep the polls look. Other
// threads and signal handlers (tests typing keys, pushing bytes or ticking a manual
// clock) never touch the chips: they call attention(), which wakes the sleep; at the
// next PC operation service() runs every device's poll (which may raise interrupt
// lines) and then delivers the interrupts the controller grants, each handler to
// its end with interrupts disabled, while the program's interrupt flag is set.
//
//   service()            program thread, at the start of every facade call
//   disable(), enable()  the interrupt flag; enable() delivers what waits
//   vector(n), set_vector(n, h)  the vector table (256 entries)
//   halt()               the wait-for-interrupt of dos.h
//   halt_for_input()     the same, ended by an interrupt other than the tick (vector
//                        8): the sleep has no tick deadline; the ticks that came are
//                        delivered when something else wakes it
//   wake_by(t)           program thread: a device needs its poll by t (a lost line's
//                        next try); the next sleep ends there at the latest
//   take_slept_through_ticks()  program thread: a sleep went past a tick on purpose
//                        since the clock last asked (and the answer is forgotten)
//   wait_until(ready)    for PC operations that wait (getch, line input, delay):
//                        sleeps and delivers until ready() holds
//   attention()          any thread: something needs the processor; wakes a halt
//   set_timer(t)         program thread: the next tick's time; a sleep ends there
//   set_controller(f)    the interrupt controller's acknowledge: the vector to run
//                        now, or -1; called with the flag set and no handler running
//   set_controller(f, true)  the same for a controller that calls request_changed()
//                        whenever its answer may change: until then an operation
//                        does not ask it again after a -1
//   add_poll(f), set_idle(f)  device polls run by service(); the idle hook runs just
//                        before the processor sleeps (the renderer flushes there)
//   halting()            program thread: the program is in halt() (a poll may tell
//                        the program waits for an interrupt, not for the console)
//   in_timed_wait()      program thread: the program is in a wait with a deadline of
//                        real time (delay): a hand clock does not tick in it
//   poll_at_halt()       program thread: the next halt() runs the polls first
//   set_reading_line(b), reading_line()   program thread: the program waits in a
//                        line input of the console (a poll may leave what it finds
//                        for after the Enter)
#ifndef PC_CPU_H
#define PC_CPU_H

#include <chrono>
#include <functional>

namespace pc::cpu {

using Handler = void (*)();

using Time = std::chrono::steady_clock::time_point;

void reset();  // empty vector table (harmless handlers), flag on, no polls
void service();
void disable();
void enable();
bool interrupts_enabled();
Handler vector(int number);
void set_vector(int number, Handler handler);
void halt();
void halt_for_input();
void wake_by(Time when);
bool take_slept_through_ticks();
void wait_until(const std::function<bool()>& ready);
// The same, giving up at the deadline (delay() waits this way).
void wait_until(const std::function<bool()>& ready, std::chrono::steady_clock::time_point deadline);
// Runs the handler of a vector at once, as an INT instruction would (the BIOS's
// tick handler calls 1Ch this way).
void call_vector(int number);

void attention();
// Program thread: the time of the next tick; a sleep ends there (max: none).
void set_timer(Time when);
using Acknowledge = int (*)();
void set_controller(Acknowledge acknowledge, bool tells_changes = false);
void request_changed();  // program thread: a line moved or the controller was written
// A poll is a plain function: one is called at every wake, all of them in turn.
using Poll = void (*)();
void add_poll(Poll poll);
void set_idle(std::function<void()> idle);
bool halting();
bool in_timed_wait();
void poll_at_halt();
void set_reading_line(bool reading);
bool reading_line();

// Number of interrupts delivered since reset (for tests and figures).
unsigned long delivered();

}  // namespace pc::cpu

#endif
