// The program runner of the end-to-end tests: answers written to a running
// program's standard input, waits on what it prints, and its exit code.
#include "x_session.h"

#include <gtest/gtest.h>

using namespace mvtest;

namespace {

TEST(ProgramRunner, AnswersPromptsWhileRunningAndSeesEndOfInput)
{
    TempDir dir;
    Program prog("/bin/sh", dir.path(),
                 {"-c", "printf 'name? '; read a; echo \"got $a\"; read b; echo \"err $b\" >&2; "
                        "if read c; then exit 1; fi; pwd; exit 3"},
                 {"MV_UNUSED=1"});
    ASSERT_TRUE(prog.waitForOutput("name? ", 10.0));
    EXPECT_FALSE(prog.waitForOutput("got", 0.2));
    ASSERT_TRUE(prog.write("one\n"));
    ASSERT_TRUE(prog.waitForOutput("got one\n", 10.0)) << prog.output();
    ASSERT_TRUE(prog.write("two\n"));
    ASSERT_TRUE(prog.waitForErrorOutput("err two\n", 10.0)) << prog.errorOutput();
    EXPECT_TRUE(prog.running());
    prog.closeInput();
    EXPECT_EQ(3, prog.wait(10.0));
    EXPECT_NE(std::string::npos, prog.output().find(dir.path() + "\n")) << prog.output();
    EXPECT_FALSE(prog.waitForOutput("never printed", 5.0)); // at once: the program has ended
    EXPECT_FALSE(prog.write("late\n"));
}

} // namespace
