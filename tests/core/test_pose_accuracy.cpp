// Pose accuracy end to end: markers rendered at known poses through a camera
// with lens distortion, detected, and fitted.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core_state.h"
#include "detection_internal.h"
#include "frame_render.h"
#include "image_files.h"
#include "pose_fixture.h"

namespace {

using namespace mvtest;

// Measures how far a fitted marker pose lies from the pose it was rendered at. The fixture first
// learns the pattern from its own frontal view, so each case can pick its marker by slot_.
// measure() renders one pose, detects once and fits that one detection in both fitting modes,
// giving two Measure results. The test sweeps distance, tilt, axis and spin, checks each result
// against its bounds and gathers it in a Row that printTable() prints at the end. Detection
// history and fitting mode are library globals, so measure() sets them before the call that
// follows.
const int kThresh = 100;
const double kWidth = 80.0;

struct Measure {
    // Stays false when no marker matched and when the fit failed. The errors then stay 0 and pass
    // their bounds, so a lost marker shows only through this flag.
    bool found = false;
    double rot_deg = 0.0;
    double trans_pct = 0.0;
};

class PoseAccuracy : public ::testing::Test {
public:
    void SetUp() override
    {
        cam_ = standardTestCamera();
        // The library gets a pointer to a copy, so the call cannot alter cam_, which render() goes
        // on using.
        MVParam install = cam_;
        mvInitCparam(&install);
        pic_ = randomBlockPicture(23);
        ASSERT_FALSE(dir_.path().empty());
        path_ = dir_.File("patt");
        // The pattern as the pattern maker would learn it from a frontal view.
        Frame f = render(0, 0, 0, 0, 0, 500);
        MVMarkerInfo *info = nullptr;
        int num = 0;
        ASSERT_EQ(0, mvDetectMarkerLite(f.data(), kThresh, &info, &num));
        // Exactly one marker must be seen, because info[0] is saved as the pattern without further
        // choice.
        ASSERT_EQ(1, num);
        ASSERT_EQ(0, mvSavePatt(f.data(), &info[0], path_.c_str()));
        slot_ = mvLoadPatt(path_.c_str());
        ASSERT_GE(slot_, 0);
    }
    void TearDown() override { mvFreePatt(slot_); }

    Frame render(double ax, double ay, double az, double tx, double ty, double tz)
    {
        double trans[3][4];
        facingPose(ax, ay, az, tx, ty, tz, trans);
        Frame f = makeFrame(cam_.xsize, cam_.ysize, gray(200));
        MarkerLook look;
        look.picture = &pic_;
        look.width = kWidth;
        look.margin = 12.0;
        renderMarker(f, cam_, trans, look);
        return f;
    }

    // Detects the marker at the pose and fits it with fitting mode 1 (the
    // default) into m[0] and with mode 0 into m[1]; errors against the truth.
    void measure(double ax, double ay, double az, double tx, double ty, double tz, Measure m[2])
    {
        double truth[3][4];
        facingPose(ax, ay, az, tx, ty, tz, truth);
        Frame f = render(ax, ay, az, tx, ty, tz);
        mvMarkerHistoryNum = 0; // every case is a first sighting
        MVMarkerInfo *info = nullptr;
        int num = 0;
        ASSERT_EQ(0, mvDetectMarker(f.data(), kThresh, &info, &num));
        // Index of the most confident detection carrying our pattern, -1 while there is none. On a
        // tie the earlier one stays: confidences 0.7, 0.9, 0.9 give index 1.
        int best = -1;
        for (int i = 0; i < num; i++)
            if (info[i].id == slot_ && (best < 0 || info[i].cf > info[best].cf)) best = i;
        // Leaves both results as not found; the caller reports that with the pose, and the sweep
        // goes on.
        if (best < 0) return;
        for (int k = 0; k < 2; k++) {
            // Index and mode run opposite ways, index 0 being mode 1, which is why the test prints
            // the mode as 1 - k.
            mvFittingMode = k == 0 ? 1 : 0;
            double center[2] = {0, 0}, conv[3][4];
            // A negative return means the fit failed. Only this mode counts as lost; the other is
            // still tried.
            if (mvGetTransMat(&info[best], center, kWidth, conv) < 0.0) continue;
            double r1[3][3], r2[3][3];
            posefix::rotOf(truth, r1);
            posefix::rotOf(conv, r2);
            m[k].rot_deg = posefix::rotationErrorDeg(r1, r2);
            // Squared lengths of the translation error and of the true translation. Truth (0, 0,
            // 200) fitted as (0, 0, 204) gives 100 * sqrt(16 / 40000) = 2 percent. The true
            // translation must not be zero, or the division has no meaning.
            double d = 0.0, n = 0.0;
            for (int i = 0; i < 3; i++) {
                d += (conv[i][3] - truth[i][3]) * (conv[i][3] - truth[i][3]);
                n += truth[i][3] * truth[i][3];
            }
            m[k].trans_pct = 100.0 * std::sqrt(d / n);
            m[k].found = true;
        }
    }

    MVParam cam_;
    Picture pic_;
    TempDir dir_;
    std::string path_;
    int slot_ = -1;
    CoreStateGuard state_;
};

struct Row {
    double max_rot = 0.0, max_trans = 0.0, sum_rot = 0.0, sum_trans = 0.0;
    int n = 0, lost = 0;
    // Lost markers are counted apart and never reach the sums, so they cannot pull the means down
    // with their zero errors.
    void add(const Measure &m)
    {
        if (!m.found) {
            lost++;
            return;
        }
        n++;
        max_rot = std::max(max_rot, m.rot_deg);
        max_trans = std::max(max_trans, m.trans_pct);
        sum_rot += m.rot_deg;
        sum_trans += m.trans_pct;
    }
};

const double kDistances[] = {200, 400, 600, 800, 1000};
const double kTilts[] = {0, 20, 40, 60};
// Must equal the lengths of the two arrays above; they also size the rows and the bounds per
// distance.
const int kD = 5, kT = 4;

void printTable(const char *title, const Row rows[kD][kT])
{
    std::printf("%s\n| distance | tilt (deg) | rotation error max / mean (deg) | translation error "
                "max / mean "
                "(%% of distance) | not found |\n",
                title);
    for (int i = 0; i < kD; i++)
        for (int j = 0; j < kT; j++) {
            const Row &r = rows[i][j];
            // The guarded divisions print 0.00 for a cell in which every marker was lost, instead
            // of dividing zero by zero.
            std::printf("| %4.0f | %2.0f | %.2f / %.2f | %.2f / %.2f | %d |\n", kDistances[i],
                        kTilts[j], r.max_rot, r.n ? r.sum_rot / r.n : 0.0, r.max_trans,
                        r.n ? r.sum_trans / r.n : 0.0, r.lost);
        }
}

} // namespace

// Markers of width 80 at distances 200 to 1000 and tilts up to 60 degrees,
// the tilt about three axes of the marker plane, two turns about the normal,
// off the optical axis; worst and mean errors per distance and tilt.
TEST_F(PoseAccuracy, RenderedMarkersWithinMeasuredBounds)
{
    // Bounds per distance: measured worst case with a margin.
    //                            200   400   600   800  1000
    const double rot_mode1[kD] = {1.0, 1.5, 2.0, 4.0, 10.0};
    const double trans_mode1[kD] = {3.0, 3.5, 4.5, 5.0, 6.5};
    const double rot_mode0[kD] = {0.5, 1.5, 2.0, 4.0, 10.0};
    const double trans_mode0[kD] = {1.0, 2.0, 3.0, 3.5, 5.0};

    static Row rows[2][kD][kT];
    const double axis_deg[] = {0, 60, 120};
    const double spin_deg[] = {15, 160};
    for (int i = 0; i < kD; i++)
        for (int j = 0; j < kT; j++)
            for (double ad : axis_deg)
                for (double sd : spin_deg) {
                    // Splits the tilt over two axes: tilt 40 about the axis at 60 degrees gives ax
                    // = 20 and ay = 34.6. At tilt 0 the three axes give the same pose, so that
                    // cell repeats it.
                    const double ax = kTilts[j] * std::cos(posefix::deg(ad));
                    const double ay = kTilts[j] * std::sin(posefix::deg(ad));
                    // The offset grows with the distance, 24 at 200 and 120 at 1000, so the marker
                    // keeps the same direction from the camera. The spin picks the side.
                    const double off = 0.12 * kDistances[i];
                    Measure m[2];
                    measure(ax, ay, sd, sd > 90 ? off : -off, 0.5 * off, kDistances[i], m);
                    for (int k = 0; k < 2; k++) {
                        rows[k][i][j].add(m[k]);
                        const double rb = k == 0 ? rot_mode1[i] : rot_mode0[i];
                        const double tb = k == 0 ? trans_mode1[i] : trans_mode0[i];
                        // EXPECT rather than ASSERT, so one bad pose does not end the sweep and
                        // the tables still cover every cell.
                        EXPECT_TRUE(m[k].found)
                            << kDistances[i] << " " << kTilts[j] << " " << ad << " " << sd;
                        EXPECT_LT(m[k].rot_deg, rb)
                            << "mode " << (1 - k) << " at " << kDistances[i] << " tilt "
                            << kTilts[j] << " axis " << ad << " spin " << sd;
                        EXPECT_LT(m[k].trans_pct, tb)
                            << "mode " << (1 - k) << " at " << kDistances[i] << " tilt "
                            << kTilts[j] << " axis " << ad << " spin " << sd;
                    }
                }
    printTable("fitting mode 1 (targets distorted)", rows[0]);
    printTable("fitting mode 0 (ideal targets)", rows[1]);
}
