// What the end-to-end tests of the dot-grid calibration programs share: a
// frame folder whose picture the test changes between grabs, the program
// started on it under a private X server, and a user's marking of a view.
#ifndef MV_TESTS_PROGRAMS_CALIB_E2E_H
#define MV_TESTS_PROGRAMS_CALIB_E2E_H

#include "calibration.h"
#include "dot_marking.h"
#include "e2e_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mvtest {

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

// The help blocks of the situations the tests meet.
inline std::string helpStart()
{
    return helpBlock(
        {" Left   : Grab image.\n", " Right  : Quit.\n", " Tilt the board in every view.\n"});
}
inline std::string helpMarking()
{
    return helpBlock({" Left   : Rubber-bounding of feature. (6 x 4)\n",
                      " Right  : Cansel rubber-bounding & Retry grabbing.\n"});
}
inline std::string helpWithFrames()
{
    return helpBlock({" Left   : Grab next image.\n", " Right  : Calc parameter.\n",
                      " Tilt the board in every view.\n"});
}
inline std::string helpChecking(int frames)
{
    return helpBlock(
        {" Left   : Check fittness.\n", " Right  :\n", "   1/" + std::to_string(frames) + ".\n"});
}

// Expects, from `at` on, the distortion search's printout: its 43 progress
// lines ("[x0, y0, f] error"), the four lines of the scale and the factors;
// returns the position after the factors.
inline size_t expectSearchPrintout(const std::string &out, size_t at)
{
    int progress = 0;
    for (size_t pos = out.find("\n[", at - 1); pos != std::string::npos;
         pos = out.find("\n[", pos + 1)) {
        double a, b, c, e;
        if (std::sscanf(out.c_str() + pos + 1, "[%lf, %lf, %lf] %lf\n", &a, &b, &c, &e) == 4)
            progress++;
    }
    EXPECT_EQ(43, progress) << out;
    EXPECT_EQ(4, countOf(out, "Olen = ")) << out;
    return expectInOrder(out,
                         {"--------------\nCenter X: ", "\n       Y: ", "\nDist Factor: ",
                          "\nSize Adjust: ", "\n--------------\n"},
                         at);
}

// The last progress line of the distortion search ("[x0, y0, f] error"),
// the best candidate and its error; false when there is none.
inline bool lastSearchLine(const std::string &out, double best[4])
{
    const size_t scale = out.find("Olen = ");
    if (scale == std::string::npos || scale < 2) return false;
    const size_t line = out.rfind("\n[", scale - 2);
    if (line == std::string::npos) return false;
    return std::sscanf(out.c_str() + line + 1, "[%lf, %lf, %lf] %lf\n", &best[0], &best[1],
                       &best[2], &best[3]) == 4;
}

// An image set of the views' marked dots (6 x 4 each), over the dots themselves.
struct MarkedSet {
    std::vector<std::vector<MVCalibPoint>> points;
    MVCalibImageSet set = {};
    explicit MarkedSet(const std::vector<std::vector<Point2>> &dots)
    {
        for (const std::vector<Point2> &view : dots) {
            points.emplace_back();
            for (const Point2 &d : view) points.back().push_back(MVCalibPoint{d.x, d.y});
        }
        set.grid_cols = 6;
        set.grid_rows = 4;
        set.frame_num = int(points.size());
        for (size_t k = 0; k < points.size(); k++) set.grid_point[k] = points[k].data();
    }
};

// Expects the search's last progress line to show the error that `score`
// gives the marked dots at its candidate (printed to 0.1 pixel, which the
// candidates' steps keep exact up to the factor's rounding).
inline void expectSearchScore(const std::string &out, const std::vector<std::vector<Point2>> &dots,
                              double (*score)(const MVCalibImageSet *, const double *))
{
    double best[4];
    ASSERT_TRUE(lastSearchLine(out, best)) << out;
    MarkedSet marked(dots);
    const double factor[4] = {best[0], best[1], best[2], 1.0};
    const double want = score(&marked.set, factor);
    EXPECT_NEAR(want, best[3], 1e-6 + 1e-4 * want)
        << "candidate " << best[0] << ", " << best[1] << ", " << best[2];
}

class CalibProgramTest : public ProgramTest {
protected:
    // Makes the frame what the camera sees from now on. The frames folder
    // holds two copies, each replaced whole by a rename, so that every frame
    // read is a whole picture (a folder of one image would be read only once).
    void show(const Frame &frame)
    {
        for (const char *name : {"a.png", "b.png"}) {
            const std::string tmp = staging_.File(name);
            ASSERT_TRUE(writePng(frame, tmp));
            std::filesystem::rename(tmp, framesdir() + "/" + name);
        }
    }

    // Starts the program with its console answers written and its input
    // closed after them.
    Program &startAnswered(const std::string &name, const std::string &answers,
                           const std::vector<std::string> &args = {})
    {
        Program &prog = start(name, args);
        prog.write(answers);
        prog.closeInput();
        return prog;
    }

    // Waits until the window shows the view: dark at each of its dots. (The
    // frame grabber's programs grab the frame they showed last.)
    bool waitForView(const GrabbedView &view)
    {
        Screenshot shot;
        return waitForScreen(shot, [&](const Screenshot &s) {
            for (const Point2 &c : view.centres) {
                const int px = int(c.x + 0.5), py = int(c.y + 0.5);
                if (px < 0 || py < 0 || px >= s.width || py >= s.height) return false;
                const unsigned char *p = s.at(px, py);
                if (p[0] > 100 || p[1] > 100 || p[2] > 100) return false;
            }
            return true;
        });
    }

    // Once the window shows the view, grabs it with a left click and encloses
    // its dots in marking order (each band from another corner), then keeps
    // the frame with a left click; waits for the listing and returns the dots
    // the program must have taken.
    std::vector<Point2> markView(const GrabbedView &view, int number, int threshold)
    {
        EXPECT_TRUE(waitForView(view));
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
        EXPECT_TRUE(x().xdotool(words));
        const std::string listing = dotListing(number, dots, 6);
        EXPECT_TRUE(program().waitForOutput(listing, 60.0))
            << "no listing\n"
            << listing << "--- output ---\n"
            << program().output() << program().errorOutput();
        return dots;
    }

    // Starts dotboard with its console answers, grabs and marks the two
    // views (threshold 200), has it calculate and steps through both checks
    // of fitness, after which the program ends; program() is the program.
    void calibrateTwoViews(const GrabbedView views[2], const std::string &answers)
    {
        show(views[0].frame);
        Program &prog = startAnswered("dotboard", answers);
        ASSERT_TRUE(waitForWindow());
        for (int i = 0; i < 2; i++) {
            show(views[i].frame);
            markView(views[i], i + 1, 200);
        }
        ASSERT_TRUE(x().click(8, 8, 3));
        ASSERT_TRUE(prog.waitForOutput(helpChecking(2), 120.0)) << prog.output();
        ASSERT_TRUE(x().xdotool(clickWords(1, 8, 8) + clickWords(1, 8, 8)));
    }

private:
    TempDir staging_;
};

} // namespace mvtest

#endif
