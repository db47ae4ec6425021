// What the end-to-end tests of the dot-grid calibration programs share: a
// frame folder whose picture the test changes between grabs, the program
// started on it under a private X server, and a user's marking of a view.
#ifndef MV_TESTS_PROGRAMS_CALIB_E2E_H
#define MV_TESTS_PROGRAMS_CALIB_E2E_H

#include "dot_marking.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mvtest {

// Waits until the program's output holds `text` (`count` times); false when
// the program ends first or the time runs out.
inline bool waitForOutput(Program &prog, const std::string &text, double seconds, int count = 1)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const std::string out = prog.output();
        int n = 0;
        for (size_t pos = out.find(text); pos != std::string::npos; pos = out.find(text, pos + 1))
            n++;
        if (n >= count) return true;
        if (!prog.running() || std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

inline int countOf(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        n++;
    return n;
}

// Expects the pieces in the text in their order; returns the position after
// the last one found.
inline size_t expectInOrder(const std::string &text, const std::vector<std::string> &pieces,
                            size_t from = 0)
{
    for (const std::string &p : pieces) {
        size_t at = text.find(p, from);
        EXPECT_NE(std::string::npos, at) << "missing after offset " << from << ":\n"
                                         << p << "\n--- in ---\n"
                                         << text;
        if (at == std::string::npos) return from;
        from = at + p.size();
    }
    return from;
}

// The help block of a situation, as the programs print it.
inline std::string helpBlock(const std::vector<std::string> &lines)
{
    std::string s = "\n-----------\nMouse Button\n";
    for (const std::string &l : lines) s += l;
    return s + "-----------\n";
}

class CalibProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root_.path().empty());
        work_ = root_.File("run");
        frames_ = root_.File("frames");
        std::filesystem::create_directories(work_);
        std::filesystem::create_directories(frames_);
    }

    // Makes the frame what the camera sees from now on. The folder holds two
    // copies, replaced one at a time by a rename, so that every frame read is
    // a whole picture (a folder of one image would be read only once).
    void show(const Frame &frame)
    {
        for (const char *name : {"a.png", "b.png"}) {
            const std::string tmp = root_.File(std::string("next_") + name);
            ASSERT_TRUE(writePng(frame, tmp));
            std::filesystem::rename(tmp, frames_ + "/" + name);
        }
    }

    std::vector<std::string> env(const XSession &x) const
    {
        // The programs end with exit() from a GLUT callback while the window
        // and the OpenGL driver still hold memory: no leak of theirs.
        return {"MV_VIDEO_SOURCE=" + frames_, "DISPLAY=" + x.display(),
                "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"};
    }
    static std::string exe(const char *name)
    {
        std::string path = std::string(MV_BIN_DIR) + "/" + name;
        if (!std::filesystem::exists(path)) path += "d"; // debug build
        return path;
    }

    // Grabs the view with a left click and encloses its dots in marking order
    // (each band from another corner), then keeps the frame with a left click;
    // waits for the listing and returns the dots the program must have taken.
    std::vector<Point2> markView(const XSession &x, Program &prog, const BoardView &view,
                                 int number, int threshold)
    {
        std::string words = clickWords(1, 8, 8);
        std::vector<Point2> dots;
        for (size_t k = 0; k < view.centres.size(); k++) {
            Band band = bandAround(view.centres, int(k), int(k % 4));
            Point2 dot;
            EXPECT_TRUE(bandDot(view.frame, band, threshold, &dot)) << "dot " << k;
            dots.push_back(dot);
            words += bandWords(band);
        }
        words += clickWords(1, 8, 8);
        EXPECT_TRUE(x.xdotool(words));
        const std::string listing = dotListing(number, dots, 6);
        EXPECT_TRUE(waitForOutput(prog, listing, 60.0)) << "no listing\n"
                                                        << listing << "--- output ---\n"
                                                        << prog.output() << prog.errorOutput();
        return dots;
    }

    TempDir root_;
    std::string work_, frames_;
};

} // namespace mvtest

#endif
