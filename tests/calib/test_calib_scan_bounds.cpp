// The scans of the calibration computations seen from inside, through two
// core calls wrapped at link time (-Wl,--wrap): mvParamObserv2Ideal notes the
// distortion factors every score undistorts with, so the factors and centres a
// search tries are known exactly; mvModifyMatrix, the last step of every pose
// fit, can be made to give back an error chosen by the test for the principal
// point it is given (keeping the pose), so that the camera matrix scan's
// choice among its candidates is known beforehand. Every scan is checked at
// its stated bounds: the first and last value taken and the first refused,
// the tie rule, the error limit and the start value of the best error. The
// plain reference is held to the same bounds.
#include "calib_views.h"
#include "calibration.h"
#include "core_state.h"
#include "dot_board.h"
#include "plain_calibration.h"
#include "scan_output.h"

#include <MV/mv.h>
#include <MV/param.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace mvtest;

// What the wrappers note and answer; the scans call them from several threads.
std::mutex seamLock;
bool noteFactors = false;
std::atomic<int> notesGeneration{0};       // counts the FactorNotes made
std::set<std::vector<double>> factorsSeen; // {x0, y0, f} of each undistortion
std::function<double(double cx, double cy)> poseError;
std::set<std::pair<double, double>> principalPointsSeen;

} // namespace

extern "C" {

int __real_mvParamObserv2Ideal(const double dist_factor[4], double ox, double oy, double *ix,
                               double *iy);
double __real_mvModifyMatrix(double rot[3][3], double trans[3], double cpara[3][4],
                             double vertex[][3], double pos2d[][2], int num);

int __wrap_mvParamObserv2Ideal(const double dist_factor[4], double ox, double oy, double *ix,
                               double *iy)
{
    // A score undistorts every dot with the same factors: each thread takes
    // the lock only when they change.
    thread_local double last[3] = {NAN, NAN, NAN};
    thread_local int last_generation = -1;
    const int generation = notesGeneration.load();
    if (generation != last_generation || std::memcmp(last, dist_factor, sizeof last) != 0) {
        std::memcpy(last, dist_factor, sizeof last);
        last_generation = generation;
        std::lock_guard<std::mutex> hold(seamLock);
        if (noteFactors) factorsSeen.insert({dist_factor[0], dist_factor[1], dist_factor[2]});
    }
    return __real_mvParamObserv2Ideal(dist_factor, ox, oy, ix, iy);
}

double __wrap_mvModifyMatrix(double rot[3][3], double trans[3], double cpara[3][4],
                             double vertex[][3], double pos2d[][2], int num)
{
    {
        std::lock_guard<std::mutex> hold(seamLock);
        if (poseError) {
            principalPointsSeen.insert({cpara[0][2], cpara[1][2]});
            return poseError(cpara[0][2], cpara[1][2]);
        }
    }
    return __real_mvModifyMatrix(rot, trans, cpara, vertex, pos2d, num);
}

} // extern "C"

namespace {

// Notes the factors undistorted with while it lives.
struct FactorNotes {
    FactorNotes()
    {
        std::lock_guard<std::mutex> hold(seamLock);
        factorsSeen.clear();
        noteFactors = true;
        notesGeneration++;
    }
    ~FactorNotes()
    {
        std::lock_guard<std::mutex> hold(seamLock);
        noteFactors = false;
    }
    std::set<double> factors() const
    {
        std::set<double> out;
        for (const std::vector<double> &f : factorsSeen) out.insert(f[2]);
        return out;
    }
    std::set<std::pair<double, double>> centres() const
    {
        std::set<std::pair<double, double>> out;
        for (const std::vector<double> &f : factorsSeen) out.insert({f[0], f[1]});
        return out;
    }
};

// Gives every pose fit the error e(cx, cy) while it lives.
struct PoseErrors {
    explicit PoseErrors(std::function<double(double, double)> e)
    {
        std::lock_guard<std::mutex> hold(seamLock);
        principalPointsSeen.clear();
        poseError = std::move(e);
    }
    ~PoseErrors()
    {
        std::lock_guard<std::mutex> hold(seamLock);
        poseError = nullptr;
    }
};

std::string printed(const std::set<double> &values)
{
    std::ostringstream out;
    out.precision(17);
    for (double v : values) out << v << " ";
    return out.str();
}

// The first and the last of a set of points, to say where it went wrong.
std::string ends(const std::set<std::pair<double, double>> &points)
{
    if (points.empty()) return "none tried";
    std::ostringstream out;
    out << "first tried (" << points.begin()->first << ", " << points.begin()->second << "), last ("
        << points.rbegin()->first << ", " << points.rbegin()->second << ")";
    return out.str();
}

// The factor values of one fit, stage by stage: 0, the coarse values (-100 to
// 190, or 10 to 190 without negative factors), then b + i and b + 0.1 i for i
// from -10 to 10 around the best b so far (values below 0 left out without
// negative factors).
std::set<double> factorValues(bool nonneg, double whole_best, double tenth_best)
{
    std::set<double> v = {0.0};
    for (int n = nonneg ? 1 : -10; n <= 19; n++) v.insert(10.0 * n);
    for (int i = -10; i <= 10; i++) {
        if (!nonneg || whole_best + i >= 0.0) v.insert(whole_best + i);
        if (!nonneg || tenth_best + 0.1 * i >= 0.0) v.insert(tenth_best + 0.1 * i);
    }
    return v;
}

// Exact dots of three views through a lens centred at (330, 230) with the
// radial factor f: the fits find the 0.1 step nearest to f within reach.
TEST(CalibScanBounds, FactorFitTriesExactlyItsStatedValues)
{
    struct Case {
        double lens_f;
        bool nonneg;
        double whole_best, tenth_best, found;
    } cases[] = {
        // Beyond the coarse stage's last value 190 (200 is not tried): 190, then
        // 200 at the second stage's last step, then 201 at the third's.
        {205.0, false, 190.0, 200.0, 201.0},
        {205.0, true, 190.0, 200.0, 201.0},
        // Below its first value -100 (-110 is not tried): -110, then -111.
        {-115.0, false, -100.0, -110.0, -111.0},
        // Without negative factors: 0, and nothing below it is tried.
        {-25.0, true, 0.0, 0.0, 0.0},
        {14.0, true, 10.0, 14.0, 14.0},
        {12.3, false, 10.0, 12.0, 12.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "lens f " << c.lens_f << (c.nonneg ? ", non-negative" : ""));
        CalibViews v = exactViews(lensCamera(330.0, 230.0, c.lens_f, 1.0), tiltedBoardViews(3));
        const std::set<double> want = factorValues(c.nonneg, c.whole_best, c.tenth_best);
        for (int plain = 0; plain < 2; plain++) {
            SCOPED_TRACE(plain ? "plain reference" : "library");
            double factor[4] = {330.0, 230.0, 77.0, 1.0};
            FactorNotes notes;
            if (plain) {
                c.nonneg ? plaincalib::distFactorFitNonNeg(v.set(), factor)
                         : plaincalib::distFactorFit(v.set(), factor);
            } else {
                c.nonneg ? calibDistFactorFitNonNeg(v.set(), factor)
                         : calibDistFactorFit(v.set(), factor);
            }
            EXPECT_NEAR(factor[2], c.found, 1e-9);
            EXPECT_EQ(notes.centres().size(), 1u);
            const std::set<double> got = notes.factors();
            EXPECT_EQ(got, want) << "tried: " << printed(got) << "\nstated: " << printed(want);
        }
    }
}

// The centre grids: 21 x 21 centres 5 pixels apart around the image centre
// (in whole pixels), then 21 x 21 centres 0.5 apart around the best of them.
// A lens centred 60 pixels out in both directions puts the best of the first
// grid on its corner (50 out) and the search's result on the second grid's
// corner (55 out).
TEST(CalibScanBounds, DistortionSearchTriesExactlyItsStatedCentres)
{
    struct Case {
        int xsize, ysize;
        double lens_dx, lens_dy; // lens centre from the image centre
        double coarse_dx, coarse_dy;
    } cases[] = {
        {640, 480, 60.0, -60.0, 50.0, -50.0},
        {641, 481, -60.0, 60.0, -50.0, 50.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.xsize << " x " << c.ysize);
        const double cx = c.xsize / 2, cy = c.ysize / 2;
        CalibViews v =
            exactViews(lensCamera(cx + c.lens_dx, cy + c.lens_dy, 30.0, 1.0), tiltedBoardViews(2));
        std::set<std::pair<double, double>> want = {{cx, cy}};
        for (int i = -10; i <= 10; i++)
            for (int j = -10; j <= 10; j++) {
                want.insert({cx + 5.0 * j, cy + 5.0 * i});
                want.insert({cx + c.coarse_dx + 0.5 * j, cy + c.coarse_dy + 0.5 * i});
            }
        for (MVCalibDistVariant variant : {MV_CALIB_DIST_DOTGRID, MV_CALIB_DIST_NONNEG_SUM}) {
            double dist[4];
            FactorNotes notes;
            testing::internal::CaptureStdout();
            calibDistSearch(v.set(), c.xsize, c.ysize, dist, variant);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(dist[0], cx + c.coarse_dx * 1.1);
            EXPECT_EQ(dist[1], cy + c.coarse_dy * 1.1);
            const std::set<std::pair<double, double>> got = notes.centres();
            EXPECT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want) << ends(got);
        }
    }
}

// A camera matrix scan: its result, the matrix (-12345 where unwritten) and
// what it printed.
struct Scan {
    int result = 0;
    double mat[3][4];
    ScanOutput out;
};

Scan scanWith(CalibViews &v, const double dist[4], int xsize, int ysize, bool plain)
{
    Scan s;
    for (auto &row : s.mat)
        for (double &x : row) x = -12345.0;
    testing::internal::CaptureStdout();
    s.result = plain ? plaincalib::cameraMatrix(v.set(), dist, xsize, ysize, s.mat)
                     : calibCameraMatrix(v.set(), dist, xsize, ysize, s.mat);
    s.out = parseScan(testing::internal::GetCapturedStdout());
    return s;
}

// Exact dots of views through a camera without lens distortion whose
// principal point is the scan's centre, so that every candidate of the scan
// has focal lengths.
CalibViews viewsAround(double x0, double y0, int frames)
{
    MVParam cam = lensCamera(x0, y0, 0.0, 1.0);
    cam.mat[0][2] = x0;
    cam.mat[1][2] = y0;
    return exactViews(cam, tiltedBoardViews(frames));
}

// The candidates of one axis: x0 + j for j from -50 to 50 with 0 <= x0 + j < size.
std::vector<double> axisCandidates(double x0, int size)
{
    std::vector<double> out;
    for (int j = -50; j <= 50; j++)
        if (x0 + j >= 0.0 && x0 + j < size) out.push_back(x0 + j);
    return out;
}

// The pose error grows with the distance from a point far out in the
// direction (sx, sy), so the candidate nearest to it wins: the scan's last
// (or first) value taken on each axis. Every candidate inside the image and
// within 50 pixels of the distortion centre is tried, no other.
TEST(CalibScanBounds, CameraMatrixScanTakesTheCandidatesInsideTheImage)
{
    CoreStateGuard guard; // the fit sets the fitting mode
    struct Case {
        double x0, y0;
        int xsize, ysize;
        int sx, sy; // direction of the pose error's least value
    } cases[] = {
        {320.0, 240.0, 640, 480, 1, -1}, // 50 to the right, 50 up
        {320.0, 240.0, 640, 480, -1, 1}, // 50 to the left, 50 down
        {620.0, 470.0, 640, 480, 1, 1},  // the last column and row: 639, 479
        {630.5, 470.5, 640, 480, 1, 1},  // 639.5, 479.5
        {20.0, 15.0, 640, 480, -1, -1},  // the first column and row: 0, 0
        {20.5, 15.5, 640, 480, -1, -1},  // 0.5, 0.5
        {200.0, 150.0, 230, 170, 1, -1}, // a small image: 229, 100
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "centre (" << c.x0 << ", " << c.y0 << ") in " << c.xsize
                                        << " x " << c.ysize);
        CalibViews v = viewsAround(c.x0, c.y0, 3);
        const double dist[4] = {c.x0, c.y0, 0.0, 1.0};
        const double tx = c.x0 + 1000.0 * c.sx, ty = c.y0 + 1000.0 * c.sy;
        const std::vector<double> xs = axisCandidates(c.x0, c.xsize);
        const std::vector<double> ys = axisCandidates(c.y0, c.ysize);
        const double best_x = c.sx > 0 ? xs.back() : xs.front();
        const double best_y = c.sy > 0 ? ys.back() : ys.front();
        std::set<std::pair<double, double>> want;
        for (double y : ys)
            for (double x : xs) want.insert({x, y});

        // The plain reference too, on the short scans.
        for (int plain = 0; plain < (want.size() < 5000 ? 2 : 1); plain++) {
            SCOPED_TRACE(plain ? "plain reference" : "library");
            PoseErrors errors([&](double cx, double cy) {
                return ((cx - tx) * (cx - tx) + (cy - ty) * (cy - ty)) / 1000.0;
            });
            const Scan s = scanWith(v, dist, c.xsize, c.ysize, plain);
            ASSERT_EQ(s.out.loops.size(), 101u);
            for (int i = 0; i < 101; i++) EXPECT_EQ(s.out.loops[i], i - 50);
            EXPECT_EQ(s.result, 0);
            EXPECT_EQ(s.mat[0][2], best_x);
            EXPECT_EQ(s.mat[1][2], best_y);
            // The first candidate in scan order is the first improvement.
            ASSERT_FALSE(s.out.improvements.empty());
            EXPECT_EQ(s.out.improvements[0][2], xs.front());
            EXPECT_EQ(s.out.improvements[0][3], ys.front());
            std::lock_guard<std::mutex> hold(seamLock);
            EXPECT_EQ(principalPointsSeen.size(), want.size());
            EXPECT_TRUE(principalPointsSeen == want) << ends(principalPointsSeen);
        }
    }
}

// Every candidate with the same pose error: the first in scan order wins and
// is the only improvement. The calibration succeeds only below an error of
// 100, and nothing improves on the start value 1e23.
TEST(CalibScanBounds, CameraMatrixScanTiesErrorLimitAndStartValue)
{
    CoreStateGuard guard; // the fit sets the fitting mode
    const double big = 1e23 * 1e23;
    ASSERT_EQ(std::sqrt(big), 1e23);
    ASSERT_EQ(std::sqrt(10000.0), 100.0);
    struct Case {
        const char *name;
        double pose_error; // of each of the two frames; the scan's error is its root
        int result;
        bool improves;
    } cases[] = {
        {"ties", 1.0, 0, true},
        {"just below the limit", 99.999 * 99.999, 0, true},
        {"at the limit", 10000.0, -1, true},
        {"just below the start value", big * (1.0 - 1e-12), -1, true},
        {"at the start value", big, -1, false},
    };
    const double x0 = 20.5, y0 = 15.5; // a short scan: rows and columns from 0.5
    CalibViews v = viewsAround(x0, y0, 2);
    const double dist[4] = {x0, y0, 0.0, 1.0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int plain = 0; plain < 2; plain++) {
            SCOPED_TRACE(plain ? "plain reference" : "library");
            PoseErrors errors([&](double, double) { return c.pose_error; });
            const Scan s = scanWith(v, dist, 640, 480, plain);
            EXPECT_EQ(s.result, c.result);
            EXPECT_EQ(s.out.loops.size(), 101u);
            if (!c.improves) {
                EXPECT_TRUE(s.out.improvements.empty());
                EXPECT_EQ(s.mat[0][2], -12345.0);
                continue;
            }
            ASSERT_EQ(s.out.improvements.size(), 1u);
            EXPECT_EQ(s.out.improvements[0][2], 0.5);
            EXPECT_EQ(s.out.improvements[0][3], 0.5);
            EXPECT_EQ(s.mat[0][2], 0.5);
            EXPECT_EQ(s.mat[1][2], 0.5);
            EXPECT_EQ(s.mat[2][2], 1.0);
        }
    }
}

} // namespace
