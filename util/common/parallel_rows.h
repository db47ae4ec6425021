// Runs the independent candidates of one scan row on several threads. The
// calibration searches keep their results per candidate and combine them in
// scan order afterwards, so the outcome does not depend on the thread count.
#ifndef MV_COMMON_PARALLEL_ROWS_H
#define MV_COMMON_PARALLEL_ROWS_H

#include <functional>

// Calls task(i) once for every i in 0 .. count-1, spread over the worker
// threads; returns when all calls have returned. Falls back to the calling
// thread alone when no thread can be started.
void calibParallelFor(int count, const std::function<void(int)> &task);

// Ends the process with exit code 1 and no message, from the calling thread
// or a worker: the first caller exits, any other waits for the end.
[[noreturn]] void calibExit();

#endif
