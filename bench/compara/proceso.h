// What /proc tells of a running program: CPU used (utime + stime of all its
// threads, in seconds at the kernel's tick) and its peak resident memory.
#ifndef COMPARA_PROCESO_H
#define COMPARA_PROCESO_H

#include <sys/types.h>

namespace compara {

double cpu_seconds(pid_t pid);      // -1 when the process is gone
long peak_resident_kib(pid_t pid);  // VmHWM; -1 when the process is gone
bool alive(pid_t pid);

// From the scheduler's statistics of every thread now alive: time on a CPU in
// nanoseconds and the times a thread was put on one (about its wake-ups). Finer than
// the ticks of cpu_seconds, for the idle figure.
struct Scheduled {
    double cpu_ns = 0;
    double runs = 0;
};
Scheduled scheduled(pid_t pid);

// Voluntary and involuntary context switches of every thread now alive.
double context_switches(pid_t pid);

}  // namespace compara

#endif
