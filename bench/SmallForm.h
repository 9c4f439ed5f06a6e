#pragma once
// The benchmarks' small form: with TALLYRA_BENCH_SMALL=1 (ctest's bench_<name> entries) a
// benchmark fills a small database and takes a few samples once, to show that every case
// runs to its end and reports its figures; the real sizes are for runs by hand. A size,
// a sample count or a repetition count that the small form shrinks is written
// Sized(real, small).
#include <cstdlib>
#include <cstring>

namespace tallyra::bench {

inline bool SmallForm() {
    static const bool small = [] {
        const char* v = std::getenv("TALLYRA_BENCH_SMALL");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return small;
}

inline int Sized(int real, int small) { return SmallForm() ? small : real; }

}  // namespace tallyra::bench
