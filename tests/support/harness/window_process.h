// Windowed test cases run in a process of their own: the graphics library
// keeps one window and its state per process.
#ifndef MV_TESTS_WINDOW_PROCESS_H
#define MV_TESTS_WINDOW_PROCESS_H

#include <functional>

// Runs `body` in a forked child and expects it to pass; the child's gtest
// failures are reported with its output and turn into a failed exit status.
void inWindowProcess(const std::function<void()> &body);

#endif
