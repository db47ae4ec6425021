// Allocation probe: a program that uses it gets operator new and delete of its
// own, which note the largest single request and can refuse large ones.
//
// A reader that takes memory by a header before it checks its data passes
// every test of its results; the probe shows the allocation itself.
#ifndef MV_TESTS_ALLOC_PROBE_H
#define MV_TESTS_ALLOC_PROBE_H

#include <cstddef>

namespace mvtest {

// Forgets the largest request seen so far.
void ResetLargestAllocation();
// The largest single request of operator new (any form) since the last reset.
std::size_t LargestAllocation();
// From now on a request of more than bytes (0: no limit) ends the process
// with a message on standard error and abort(), as a sanitizer would.
void SetAllocationLimit(std::size_t bytes);

} // namespace mvtest

#endif
