#pragma once
// Counts the calling thread's calls of operator new, so that a test or a benchmark can hold a
// path of the server (a visitor's first page) to a number of allocations, a figure that does
// not move with the machine's load as a time does:
//
//     const size_t before = testing::AllocationsOnThisThread();
//     ... the path ...
//     EXPECT_LE(testing::AllocationsOnThisThread() - before, 2000u);
//
// The count comes from replacing the global operator new of the executable that uses it
// (this object is linked only into those); other threads' allocations are not counted.
#include <cstddef>

namespace tallyra::testing {

size_t AllocationsOnThisThread();

}  // namespace tallyra::testing
