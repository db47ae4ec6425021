/*
 * Runs a windowed test body in a forked child and checks the child's exit status in the parent.
 */
#include "window_process.h"

#include "image_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

void inWindowProcess(const std::function<void()> &body)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr)
        << "no X display: run the tests through scripts/test, which starts Xvfb";
    mvtest::ChildResult r = mvtest::RunInChild(
        [&] {
            alarm(60); // a case that hangs (a main loop that never calls back) fails
            body();
            // Failures recorded in the child's memory end with it, so the status has to carry
            // them.
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        true);
    EXPECT_EQ(r.exit_code, 0) << "window process failed (-1: killed by a signal); its output:\n"
                              << r.out;
}
