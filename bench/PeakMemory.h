#pragma once
// What a piece of work adds to the process's resident memory at its peak: the high-water
// mark is reset to the current resident size (clear_refs 5), the work runs, and the mark
// is read again (VmHWM), so what earlier work left behind does not count.
#include <malloc.h>

#include <fstream>
#include <string>

namespace tallyra::bench {

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in MiB.
inline double StatusMiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
inline double PeakMiB() { return StatusMiB("VmHWM:"); }

// How far above the resident size before it the peak went while F ran, in MiB. The heap
// first hands back what it holds free, so memory earlier work freed is not reused unseen.
template <class F>
double PeakGrowthMiB(F&& f) {
    malloc_trim(0);
    ResetPeak();
    const double before = StatusMiB("VmRSS:");
    f();
    return PeakMiB() - before;
}

}  // namespace tallyra::bench
