// What /proc tells of a running program: CPU used (utime + stime of all its
// threads, in seconds at the kernel's tick) and its peak resident memory.
#ifndef COMPARA_PROCESO_H
#define COMPARA_PROCESO_H

#include <sys/types.h>

namespace compara {

double cpu_seconds(pid_t pid);      // -1 when the process is gone
long peak_resident_kib(pid_t pid);  // VmHWM; -1 when the process is gone
bool alive(pid_t pid);

}  // namespace compara

#endif
