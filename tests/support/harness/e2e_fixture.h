// End-to-end tests of the programs, run as a user runs them: each test gets a
// private X server, a fresh working folder holding Data/, and a folder of
// frames that the program reads as its camera (MV_VIDEO_SOURCE).
//
//     TEST_F(ProgramTest, ...)
//     {
//         linkData();                          // or copyData({"patt.kanji"})
//         addFrame(frame);                     // PNG frames, in order
//         Program &prog = start("calibprog", {"-v"}, {"MV_SOME=1"});
//         ASSERT_TRUE(waitForWindow());
//         ASSERT_TRUE(prog.waitForOutput("Enter the distance: ", 10.0));
//         prog.write("40.0\n");
//         x().drag(100, 100, 300, 200);        // window coordinates
//         Screenshot shot;
//         ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) { return ...; }));
//         ASSERT_TRUE(x().key("Escape"));
//         prog.closeInput();
//         EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
//     }
//
// Tests wait for conditions (a window, a printed line, a screen that shows
// what they expect), each with a generous upper bound, not for fixed times.
#ifndef MV_TESTS_E2E_FIXTURE_H
#define MV_TESTS_E2E_FIXTURE_H

#include "frame_render.h"
#include "image_files.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace mvtest {

// A program started without one of its Data/ files: it prints `message` and
// ends with 1 without opening a window; with camera_printed, the camera's
// description is printed before the message, else not at all.
struct MissingFile {
    const char *program;
    const char *omit;
    const char *message;
    bool camera_printed;
};
// "<program>_without_<file>", as a test name.
std::string missingFileName(const ::testing::TestParamInfo<MissingFile> &info);
// How the test framework shows a case: its program and the file left out.
void PrintTo(const MissingFile &c, std::ostream *os);

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Data/ in the working folder: a link to the shipped bin/Data.
    void linkData();
    // Data/ as a copy of the shipped files but the ones named in `omit`.
    void copyData(const std::vector<std::string> &omit = {});
    // Writes the frame as the next image of the frames folder.
    void addFrame(const Frame &frame);

    // The program built as `name` (a debug build's name ends in d).
    static std::string exe(const std::string &name);
    // Starts the program in the working folder with the arguments and extra
    // environment entries ("NAME=value"), on the frames and this test's X server.
    Program &start(const std::string &name, const std::vector<std::string> &args = {},
                   const std::vector<std::string> &env = {});
    // The same with the traced build of the program (mv_add_traced_program):
    // its standard output also reports the frames, keys and pose estimates it
    // handles, line by line as they happen (program_trace.h).
    Program &startTraced(const std::string &name, const std::vector<std::string> &args = {},
                         const std::vector<std::string> &env = {});
    // Types the key (an xdotool name) into the traced program and waits until
    // the program has handled it and called its frame callback again.
    bool typeKey(const std::string &keyname, double seconds = 30.0);
    // Programs started from now on run in `folder` (made when missing) instead
    // of the working folder, for programs that open data by other relative paths.
    void runIn(const std::string &folder);
    // Waits until the program's window is on the screen; on time-out the test
    // fails with the program's output.
    bool waitForWindow(double seconds = 30.0);
    // Takes screenshots of the window until one satisfies `ready` and leaves it
    // in shot; on time-out, or when the program has ended, the test fails with
    // the program's output and shot holds the last screenshot taken.
    bool waitForScreen(Screenshot &shot, const std::function<bool(const Screenshot &)> &ready,
                       double seconds = 30.0);
    // Waits until the window shows a frame that the program drew after it had
    // taken all the input sent so far, and leaves it in shot. The frames must
    // carry numbers (stampFrameCode) that change from each frame to the next,
    // as those of a folder of two numbered images do; `code` reads the number
    // from a screenshot, -1 when none is shown. The number has to change
    // twice: the frame of the first change may have been begun before the
    // program took the input.
    bool waitForFreshFrame(Screenshot &shot, const std::function<int(const Screenshot &)> &code,
                           double seconds = 30.0);
    // The same with the number read across the top of the window.
    bool waitForFreshFrame(Screenshot &shot, double seconds = 30.0);
    // Starts the program with Data/ lacking c.omit (and the frames added so far)
    // and checks what it prints (see MissingFile) and that it never created a
    // window while it ran.
    void expectRefusal(const MissingFile &c);
    // Starts the traced program with Data/ linked and a plain frame for the
    // open, but no frame while it runs, and checks that Escape prints a rate
    // of 0 and ends it with 0.
    void expectZeroRateOnEarlyEscape(const std::string &program);
    // Starts the traced program with Data/ linked on the frames added so far,
    // types the keys (xdotool names) and checks that each reached the program
    // and that it printed nothing for them and went on taking frames; then
    // ends it with Escape.
    void expectKeysIgnored(const std::string &program, const std::vector<std::string> &keys);
    // Types Escape, closes the program's input and waits for its end; its
    // exit status (see Program::wait).
    int quit(Program &prog, double seconds = 30.0);

    XSession &x() { return x_; }
    Program &program() { return *program_; }
    const std::string &workdir() const { return work_; }
    const std::string &framesdir() const { return frames_; }

private:
    Program &launch(const std::string &path, const std::vector<std::string> &args,
                    const std::vector<std::string> &env);

    TempDir root_;
    XSession x_;
    std::string work_, frames_, run_dir_;
    int frame_count_ = 0;
    std::unique_ptr<Program> program_;
};

// True when a pixel within `reach` pixels of (x, y) (in both directions)
// satisfies `want` (which gets the pixel's red, green and blue).
bool pixelNear(const Screenshot &shot, double x, double y, int reach,
               const std::function<bool(const unsigned char *)> &want);

// True for a frame-rate line ("*** 29.3 (frame/sec)").
bool isRateLine(const std::string &line);
// The rate of the first rate line the program printed ("*** 29.3 (frame/sec)"),
// -1 when there is none.
double frameRateIn(const std::string &out);

// How many times `what` stands in `text`, overlaps counted.
int countOf(const std::string &text, const std::string &what);
// Waits until the program's output holds `text` `count` times; false when
// the program ends first or the time runs out.
bool waitForCount(Program &prog, const std::string &text, int count, double seconds = 30.0);

} // namespace mvtest

#endif
