// Multi-marker pose on detection records made from known board poses: which
// detections serve which marker (confidence, per-marker error, failed fits),
// the seed, the previous-pose rules, and the relabelling by prediction.
//
// Which way the estimate went is told by comparing its pose bit for bit with
// the same core calls made here along one path: fits from different starts
// end a little apart when the corners are not an exact projection.
#include <MV/multi.h>

#include "board_fixture.h"
#include "core_state.h"
#include "multi_internal.h"
#include "multi_test_fixture.h"
#include "pose_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using mvtest::boardMarkerPose;
using mvtest::kBoardMarkers;

using mvtest::kPatternDir;
using mvtest::samePose;

// Result of one fit made by the tests themselves. It starts with the error -1.0, the value the
// library gives when there is no pose.
struct Fit {
    double err = -1.0;
    double trans[3][4] = {};
};

// Turns only the rotation part and leaves the translation column alone, so the board turns about
// its own origin. The product goes into a separate array and is then copied back.
void rotateBy(double trans[3][4], double ax, double ay, double az, double deg)
{
    double r[3][3], rot[3][3], out[3][3];
    posefix::axisRotation(ax, ay, az, posefix::deg(deg), r);
    posefix::rotOf(trans, rot);
    posefix::matMul3(rot, r, out);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) trans[i][j] = out[i][j];
}

// Moves a record's corners across the image (and its lines with them).
void shiftRecord(MVMarkerInfo &info, double dx, double dy)
{
    for (int k = 0; k < 4; k++) {
        info.vertex[k][0] += dx;
        info.vertex[k][1] += dy;
    }
    // The edge lines must follow the corners, because the fit of a single marker takes its start
    // rotation from them. The area is left as it was, so a shift does not change which record is
    // the largest.
    posefix::linesFromCorners(&info);
}

// Repeats the steps of the estimate with separate core calls. points() must run before jointFrom()
// or one of the seed fits, since these use whatever pos2d_ and pos3d_ hold at that time.
class MultiPose : public mvtest::BoardAtTruth {
protected:
    // Record j shows marker j, so in tests that use this list marker and record indices are the
    // same.
    std::vector<MVMarkerInfo> allRecords(double jitter = 0.05)
    {
        return records({0, 1, 2, 3, 4, 5}, jitter);
    }

    // Hands over the test's own records, not a copy. When a previous pose is valid, the
    // relabelling may change their id, dir and cf, so a test that needs the originals must build
    // them again.
    double estimate(std::vector<MVMarkerInfo> &rec)
    {
        return mvMultiGetTransMat(rec.data(), static_cast<int>(rec.size()), config);
    }

    // Image and object points of the markers served by the given records
    // (pairs of marker and record index), in configuration order.
    void points(const std::vector<MVMarkerInfo> &rec, std::vector<std::pair<int, int>> used)
    {
        // Pairs sort by marker index first: {3,0},{1,1} becomes {1,1},{3,0}. The order matters
        // because floating-point sums taken in another order can differ in their last bits, and
        // the poses are compared bit for bit.
        std::sort(used.begin(), used.end());
        pos2d_.clear();
        pos3d_.clear();
        for (auto [i, j] : used)
            for (int k = 0; k < 4; k++) {
                // Finds the image vertex that belongs to model corner k. With dir 1, the corners
                // 0, 1, 2, 3 are at the vertices 3, 0, 1, 2; with dir 0 the numbers agree.
                const int v = (4 - rec[j].dir + k) % 4;
                pos2d_.push_back({rec[j].vertex[v][0], rec[j].vertex[v][1]});
                const double *p = config->marker[i].pos3d[k];
                pos3d_.push_back({p[0], p[1], p[2]});
            }
    }
    // The joint fit from the rotation of `start`: one call, and a second
    // while the error is 10.0 or more unless `once`.
    Fit jointFrom(const double start[3][4], bool once = false)
    {
        Fit f;
        double rot[3][3];
        posefix::rotOf(start, rot);
        const int n = static_cast<int>(pos2d_.size());
        // The arrays lie one after another in the vector, so they can be passed as plain rows of
        // two and three doubles. The pointers hold only as long as the vectors are not refilled.
        auto p2 = reinterpret_cast<double(*)[2]>(pos2d_.data());
        auto p3 = reinterpret_cast<double(*)[3]>(pos3d_.data());
        f.err = mvGetTransMat4(rot, p2, p3, n, f.trans);
        // The second call gets rot as the first one left it, not the rotation of start again. A
        // failed fit gives -1.0, which is below 10.0, and is not repeated.
        if (!once && f.err >= 10.0) f.err = mvGetTransMat4(rot, p2, p3, n, f.trans);
        return f;
    }
    // The joint fit seeded by marker i's own pose from record j.
    Fit seedFit(std::vector<MVMarkerInfo> &rec, int i, int j, bool once = false)
    {
        MVMultiMarker &m = config->marker[i];
        double own[3][4], start[3][4];
        EXPECT_GE(mvGetTransMat(&rec[j], m.center, m.width, own), 0.0);
        // The marker's pose in the camera times the inverse of its pose on the board gives the
        // board's pose in the camera, from which the joint fit starts.
        mvUtilMatMul(own, m.inv_trans, start);
        return jointFrom(start, once);
    }
    // The seed of records that serve markers 0, 1, ... in that order: the
    // largest, the first among equals.
    Fit seedFitOfLargest(std::vector<MVMarkerInfo> &rec)
    {
        // The strict comparison keeps the first of equal areas. The index found is used for both
        // marker and record, so this helper suits only lists in which record j serves marker j.
        size_t best = 0;
        for (size_t j = 1; j < rec.size(); j++)
            if (rec[j].area > rec[best].area) best = j;
        return seedFit(rec, static_cast<int>(best), static_cast<int>(best));
    }
    // What the relabel step makes of the records under the current previous pose.
    std::vector<MVMarkerInfo> relabelled(std::vector<MVMarkerInfo> rec)
    {
        // Works on a copy, so the caller can still pass the untouched records to the estimate. The
        // previous pose must be set in config before this call, as the predictions come from it.
        mvMultiRelabelMarkers(rec.data(), static_cast<int>(rec.size()), config);
        return rec;
    }

    void expectNearTruth(const double trans[3][4], double deg, double mm)
    {
        double r1[3][3], r2[3][3];
        posefix::rotOf(trans, r1);
        posefix::rotOf(truth, r2);
        EXPECT_LT(posefix::rotationErrorDeg(r1, r2), deg);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(trans[i][3], truth[i][3], mm) << i;
    }

    std::vector<std::array<double, 2>> pos2d_;
    std::vector<std::array<double, 3>> pos3d_;
};

TEST_F(MultiPose, AllMarkersVisibleGiveTheBoardPose)
{
    // In another order than the configuration, each reported in its own orientation.
    std::vector<MVMarkerInfo> rec = records({4, 1, 5, 0, 3, 2});
    double err = estimate(rec);
    EXPECT_GE(err, 0.0);
    EXPECT_LT(err, 0.05);
    expectNearTruth(config->trans, 0.5, 1.0);
    // Turns the list above around: marker 0 is the fourth record, so its info_index is 3, and
    // marker 4 is the first, so it gets 0.
    const int where[kBoardMarkers] = {3, 1, 5, 4, 0, 2};
    for (int i = 0; i < kBoardMarkers; i++) EXPECT_EQ(config->marker[i].info_index, where[i]) << i;
    EXPECT_EQ(config->prev_valid, 1);
}

TEST_F(MultiPose, ADetectionServesItsMarkerFromConfidence07)
{
    const struct {
        double cf;
        bool used;
    } cases[] = {{0.7, true}, {0.69, false}, {1.0, true}, {0.0, false}};
    for (const auto &c : cases) {
        std::vector<MVMarkerInfo> rec = records({2});
        rec[0].cf = c.cf;
        // Drops the pose left by the case before. With a valid previous pose the relabelling would
        // run first and could raise a confidence of 0.69 to 1.0, which would hide the limit under
        // test.
        config->prev_valid = 0;
        double err = estimate(rec);
        EXPECT_EQ(config->marker[2].info_index, c.used ? 0 : -1) << c.cf;
        if (c.used) {
            EXPECT_GE(err, 0.0) << c.cf;
        } else {
            EXPECT_EQ(err, -1.0) << c.cf;
            EXPECT_EQ(config->prev_valid, 0);
        }
    }
}

TEST_F(MultiPose, TheMostConfidentDetectionServesTheEarliestAmongEquals)
{
    std::vector<MVMarkerInfo> rec = records({0, 0, 0});
    shiftRecord(rec[0], 30.0, 0.0);
    shiftRecord(rec[2], -30.0, 0.0);
    // In the last case the second and third record tie at 0.9, and the second wins because it
    // comes first.
    const struct {
        double cf[3];
        int chosen;
    } cases[] = {{{0.8, 0.9, 0.85}, 1}, {{0.9, 0.9, 0.9}, 0}, {{0.75, 0.9, 0.9}, 1}};
    for (const auto &c : cases) {
        for (int j = 0; j < 3; j++) rec[j].cf = c.cf[j];
        config->prev_valid = 0;
        estimate(rec);
        EXPECT_EQ(config->marker[0].info_index, c.chosen);
    }
}

TEST_F(MultiPose, AMarkerFitAbove2IsNotVisible)
{
    // Jitter of marker 1's corners for single-marker errors on both sides of 2.0.
    auto singleError = [&](double jitter) {
        MVMarkerInfo r = records({1}, jitter)[0];
        double conv[3][4];
        return mvGetTransMat(&r, config->marker[1].center, config->marker[1].width, conv);
    };
    double lo = 0.0, hi = 20.0;
    ASSERT_GT(singleError(hi), 2.0);
    // Fifty halvings shrink the interval from 20 to about 2e-14. An error above 2.0 moves hi and
    // any other moves lo, so the two end up as neighbours on either side of the limit.
    for (int n = 0; n < 50; n++) {
        double mid = (lo + hi) / 2.0;
        (singleError(mid) > 2.0 ? hi : lo) = mid;
    }
    // Makes sure that both ends lie close to 2.0, so the test checks the limit itself and not some
    // jump in the error.
    ASSERT_GT(singleError(lo), 1.8);
    ASSERT_LT(singleError(hi), 2.2);

    for (double jitter : {lo, hi}) {
        std::vector<MVMarkerInfo> rec = records({0, 2});
        // Marker 1's record is added last, so it has index 2 when its fit is accepted.
        rec.push_back(records({1}, jitter)[0]);
        config->prev_valid = 0;
        EXPECT_GE(estimate(rec), 0.0);
        EXPECT_EQ(config->marker[1].info_index, jitter == lo ? 2 : -1)
            << "single error " << singleError(jitter);
        EXPECT_EQ(config->marker[0].info_index, 0);
    }
}

TEST_F(MultiPose, AFailedMarkerFitCountsAsNotVisible)
{
    // Coincident opposite edges: the single-marker fit finds no start rotation.
    std::vector<MVMarkerInfo> rec = records({0, 4});
    std::memcpy(rec[0].line[2], rec[0].line[0], sizeof rec[0].line[2]);
    // Makes the broken record by far the largest. If a failed fit still counted as visible, it
    // would be picked as the seed and spoil the pose.
    rec[0].area = 100000;
    double conv[3][4];
    ASSERT_EQ(mvGetTransMat(&rec[0], config->marker[0].center, config->marker[0].width, conv),
              -1.0);

    EXPECT_GE(estimate(rec), 0.0);
    EXPECT_EQ(config->marker[0].info_index, -1);
    EXPECT_EQ(config->marker[4].info_index, 1);
    expectNearTruth(config->trans, 0.5, 1.0);

    // Alone it makes no estimate and leaves the pose alone.
    rec.pop_back();
    double sentinel[3][4];
    // Fills the pose with values from 7 to 12 that no estimate would produce, so that any write to
    // it shows.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) sentinel[i][j] = config->trans[i][j] = 7.0 + i + j;
    EXPECT_EQ(estimate(rec), -1.0);
    EXPECT_EQ(config->marker[0].info_index, -1);
    EXPECT_EQ(config->prev_valid, 0);
    EXPECT_TRUE(samePose(config->trans, sentinel));
}

TEST_F(MultiPose, TheLargestVisibleMarkerSeedsTheFitTheEarlierOnEqualAreas)
{
    // Record 0 serves marker 3, record 1 marker 1; corners off the projection.
    std::vector<MVMarkerInfo> rec = records({3, 1}, 1.0);
    points(rec, {{3, 0}, {1, 1}});
    Fit from1 = seedFit(rec, 1, 1), from3 = seedFit(rec, 3, 0);
    // Without this the test would prove nothing: if both seeds ended in the same pose, the
    // comparison below could not tell which one was used.
    ASSERT_FALSE(samePose(from1.trans, from3.trans));

    // With equal areas marker 1 wins although its record is the second one, so the order of the
    // configuration decides, not that of the records. One unit more, 5001 against 5000, is enough
    // for marker 3.
    const struct {
        int area3, area1;
        const Fit *want;
    } cases[] = {{5000, 5000, &from1}, {5001, 5000, &from3}, {4000, 5000, &from1}};
    for (const auto &c : cases) {
        rec[0].area = c.area3;
        rec[1].area = c.area1;
        config->prev_valid = 0;
        // Equality of doubles is intended here: the same calls with the same input give the same
        // bits.
        EXPECT_EQ(estimate(rec), c.want->err);
        EXPECT_TRUE(samePose(config->trans, c.want->trans)) << c.area3 << " " << c.area1;
    }
}

TEST_F(MultiPose, OneVisibleMarkerGivesItsOwnPoseCarriedToTheBoard)
{
    std::vector<MVMarkerInfo> rec = records({5}, 0.8);
    points(rec, {{5, 0}});
    Fit want = seedFit(rec, 5, 0);
    EXPECT_EQ(estimate(rec), want.err);
    EXPECT_TRUE(samePose(config->trans, want.trans));
    // The limits are wider than for the whole board, because here four jittered corners alone
    // determine the pose.
    expectNearTruth(config->trans, 5.0, 15.0);
}

TEST_F(MultiPose, ATurnedMarkerSeedsThroughItsInverse)
{
    // An object with one marker flat on top and one on a slanted face, turned
    // in its plane and off-centre.
    mvtest::TempDir dir;
    const std::string path = dir.File("box.dat");
    double r[3][3];
    posefix::axisRotation(1.0, 0.4, 0.2, posefix::deg(70), r);
    FILE *fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fprintf(fp, "2\n%spatt.flag\n60\n0 0\n1 0 0 -70\n0 1 0 0\n0 0 1 0\n", kPatternDir.c_str());
    std::fprintf(fp, "%spatt.ring\n50\n5 -4\n", kPatternDir.c_str());
    for (int i = 0; i < 3; i++)
        std::fprintf(fp, "%.17g %.17g %.17g %g\n", r[i][0], r[i][1], r[i][2], i == 0 ? 60.0 : 15.0);
    std::fclose(fp);
    MVMultiConfig *box = mvMultiReadConfigFile(path.c_str());
    ASSERT_NE(box, nullptr);

    double object[3][4];
    mvtest::facingPose(-30.0, 10.0, 25.0, 0.0, 0.0, 500.0, object);
    // The marker on the slanted face comes first. Its inverse includes a rotation, while that of
    // the flat one is only a shift by 70.
    for (int seen : {1, 0}) {
        MVMultiMarker &m = box->marker[seen];
        double conv[3][4];
        mvUtilMatMul(object, m.trans, conv);
        std::vector<MVMarkerInfo> rec = {
            posefix::markerRecord(mvParam.mat, conv, m.center, m.width, 1, 0.05)};
        // The id must be the pattern slot, which need not equal the marker's index in the file.
        rec[0].id = m.patt_id;
        box->prev_valid = 0;
        EXPECT_GE(mvMultiGetTransMat(rec.data(), 1, box), 0.0);
        double r1[3][3], r2[3][3];
        posefix::rotOf(box->trans, r1);
        posefix::rotOf(object, r2);
        EXPECT_LT(posefix::rotationErrorDeg(r1, r2), 1.0) << "marker " << seen;
        for (int i = 0; i < 3; i++) EXPECT_NEAR(box->trans[i][3], object[i][3], 3.0) << seen;
    }
    // Freed here because the box was read by this test and is not the configuration in config.
    mvMultiFreeConfig(box);
}

TEST_F(MultiPose, APoorSeedFitIsTriedTwiceAndClearsThePreviousPose)
{
    // Marker 5 displaced on the image: each marker fits alone, not together.
    std::vector<MVMarkerInfo> rec = records({0, 5});
    shiftRecord(rec[1], 15.0, 10.0);
    points(rec, {{0, 0}, {5, 1}});
    // The larger record has to be marker 0's, since the expected values are computed with it as
    // the seed.
    ASSERT_GT(rec[0].area, rec[1].area);
    Fit twice = seedFit(rec, 0, 0), once = seedFit(rec, 0, 0, true);
    ASSERT_GE(once.err, 10.0);
    // Shows that the second call changes the result; otherwise one try could not be told from two.
    ASSERT_NE(twice.err, once.err);

    EXPECT_EQ(estimate(rec), twice.err);
    EXPECT_TRUE(samePose(config->trans, twice.trans));
    // The pose is still returned, but it is not kept as a start for the next image.
    EXPECT_EQ(config->prev_valid, 0);
}

TEST_F(MultiPose, AGoodPreviousPoseFitIsTriedOnceAndKept)
{
    std::vector<MVMarkerInfo> rec = allRecords(1.0);
    std::memcpy(config->trans, truth, sizeof truth);
    // Two degrees off the truth: near enough to match the markers, yet a different start from the
    // seed, so the two fits end in different bits.
    rotateBy(config->trans, 1, 1, 0, 2.0);
    config->prev_valid = 1;
    // The estimate relabels before it fits, so the expected fit must also use the records as they
    // are after that step.
    std::vector<MVMarkerInfo> seen = relabelled(rec);
    points(seen, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    Fit want = jointFrom(config->trans, true);
    ASSERT_LT(want.err, 10.0);
    Fit seed = seedFitOfLargest(seen);
    ASSERT_FALSE(samePose(want.trans, seed.trans));

    EXPECT_EQ(estimate(rec), want.err);
    EXPECT_TRUE(samePose(config->trans, want.trans));
    EXPECT_EQ(config->prev_valid, 1);
}

TEST_F(MultiPose, APreviousPoseFitBelow20IsAcceptedWithoutTheSeed)
{
    bool found = false;
    for (double shift = 1.0; shift < 12.0 && !found; shift += 0.25) {
        std::vector<MVMarkerInfo> rec = allRecords();
        shiftRecord(rec[5], shift, -shift / 2);
        std::memcpy(config->trans, truth, sizeof truth);
        config->prev_valid = 1;
        std::vector<MVMarkerInfo> seen = relabelled(rec);
        points(seen, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
        Fit prev = jointFrom(config->trans);
        // Only an error from 10.0 up to, but not including, 20.0 is of use here, so the other
        // shifts are passed over. The sweep stops at the first one that fits.
        if (prev.err < 10.0 || prev.err >= 20.0) continue;
        found = true;
        Fit seed = seedFitOfLargest(seen);
        ASSERT_FALSE(samePose(prev.trans, seed.trans));

        // jointFrom() writes to its own result and not to config, so the estimate starts from the
        // same previous pose as the expected fit.
        EXPECT_EQ(estimate(rec), prev.err) << "shift " << shift;
        EXPECT_TRUE(samePose(config->trans, prev.trans));
        // The flag stays set although the error is above 10.0. On this path the limit is 20.0; a
        // pose that comes from the seed keeps the flag only below 10.0.
        EXPECT_EQ(config->prev_valid, 1);
    }
    // Fails the test if no shift ever reached the checks above, which would otherwise pass without
    // having run.
    EXPECT_TRUE(found) << "no shift gives a previous-pose error from 10 to 20";
}

TEST_F(MultiPose, APreviousPoseFitOf20OrMoreGivesWayToABetterSeedOnly)
{
    // Both outcomes: the seed fit better (its pose taken) and not better (the
    // previous-pose fit kept); prev_valid follows the error kept.
    bool seed_better = false, prev_kept = false;
    // Goes through shifts and starting angles until both outcomes have been met once.
    for (double shift = 0.0; shift < 30.0 && !(seed_better && prev_kept); shift += 1.0) {
        for (double off : {40.0, 60.0, 80.0}) {
            std::vector<MVMarkerInfo> rec = allRecords();
            shiftRecord(rec[5], shift, shift / 3);
            std::memcpy(config->trans, truth, sizeof truth);
            rotateBy(config->trans, 1, -1, 0.5, off);
            config->trans[0][3] += 400.0; // predictions far from every detection
            config->prev_valid = 1;
            std::vector<MVMarkerInfo> seen = relabelled(rec);
            points(seen, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
            Fit prev = jointFrom(config->trans);
            if (prev.err < 20.0) continue;
            Fit seed = seedFitOfLargest(seen);
            // The comparison is strict, so with equal errors the previous-pose fit is the one
            // expected.
            const bool better = seed.err < prev.err;
            // Skips an outcome that has already been checked, so each of the two is verified on
            // one example.
            if ((better && seed_better) || (!better && prev_kept)) continue;
            (better ? seed_better : prev_kept) = true;
            const Fit &want = better ? seed : prev;

            EXPECT_EQ(estimate(rec), want.err) << "shift " << shift << " off " << off;
            EXPECT_TRUE(samePose(config->trans, want.trans));
            EXPECT_EQ(config->prev_valid, want.err < 10.0 ? 1 : 0);
        }
    }
    EXPECT_TRUE(seed_better);
    EXPECT_TRUE(prev_kept);
}

TEST_F(MultiPose, NoDetectionsGiveNoEstimateAndChangeNothing)
{
    std::memcpy(config->trans, truth, sizeof truth);
    config->prev_valid = 1;
    MVMarkerInfo none[1];
    EXPECT_EQ(mvMultiRelabelMarkers(none, 0, config), -1);
    EXPECT_EQ(mvMultiGetTransMat(none, 0, config), -1.0);
    // An empty image clears the flag but leaves the pose itself in place.
    EXPECT_EQ(config->prev_valid, 0);
    EXPECT_TRUE(samePose(config->trans, truth));
    for (int i = 0; i < kBoardMarkers; i++) EXPECT_EQ(config->marker[i].info_index, -1);
}

class Relabel : public MultiPose {
protected:
    // Gives the predictions the true pose, so detections made from the board lie where they are
    // expected. The base SetUp must run first, because the lines after it write into config.
    void SetUp() override
    {
        MultiPose::SetUp();
        std::memcpy(config->trans, truth, sizeof truth);
        config->prev_valid = 1;
    }
    int relabel(std::vector<MVMarkerInfo> &rec)
    {
        return mvMultiRelabelMarkers(rec.data(), static_cast<int>(rec.size()), config);
    }
};

TEST_F(Relabel, AWrongIdAtLowConfidenceIsMendedWhenMostMatchesAgree)
{
    std::vector<MVMarkerInfo> rec = allRecords();
    const int true_dir = rec[2].dir;
    rec[2].id = patt(4);
    rec[2].cf = 0.6;
    // One quarter turn off as well, so the test sees whether the direction is mended along with
    // the id.
    rec[2].dir = (true_dir + 1) % 4;
    EXPECT_EQ(relabel(rec), 0);
    for (int i = 0; i < kBoardMarkers; i++) {
        EXPECT_EQ(rec[i].id, patt(i)) << i;
        // Record i is made with direction (i * 3) % 4. For marker 2 that is 2, and the 3 set above
        // must return to it.
        EXPECT_EQ(rec[i].dir, (i * 3) % 4) << i;
        EXPECT_EQ(rec[i].cf, 1.0) << i;
    }

    // Through the estimate, the mended record serves marker 2.
    rec = allRecords();
    rec[2].id = patt(4);
    rec[2].cf = 0.6;
    rec[2].dir = (true_dir + 1) % 4;
    EXPECT_GE(estimate(rec), 0.0);
    EXPECT_EQ(config->marker[2].info_index, 2);
    EXPECT_EQ(config->marker[4].info_index, 4);
    expectNearTruth(config->trans, 0.5, 1.0);
}

TEST_F(Relabel, NothingChangesUnlessAgreementsOutnumberDisagreements)
{
    // Agreements: marker 0; disagreements: the records of markers 2 and 3,
    // then of marker 2 alone (one each).
    for (int wrong : {2, 1}) {
        // One agreement stands against two disagreements in the first round and against one in the
        // second, so a tie is not enough either. The record with id -1 in the second round counts
        // on neither side.
        std::vector<MVMarkerInfo> rec = records({0, 2, 3});
        rec[1].id = patt(4);
        rec[1].cf = 0.5;
        if (wrong == 2) {
            rec[2].id = patt(5);
            rec[2].cf = 0.4;
        } else {
            rec[2].id = -1;
        }
        const std::vector<MVMarkerInfo> before = rec;
        EXPECT_EQ(relabel(rec), -1) << wrong;
        // Compares the whole records byte by byte, so a change to any field would show, not only
        // one to the id.
        EXPECT_EQ(0, std::memcmp(rec.data(), before.data(), sizeof(MVMarkerInfo) * rec.size()));
    }
    // No agreement at all: unidentified matches only.
    std::vector<MVMarkerInfo> rec = records({1, 4});
    rec[0].id = rec[1].id = -1;
    EXPECT_EQ(relabel(rec), -1);
    EXPECT_EQ(rec[0].id, -1);
}

TEST_F(Relabel, AnIdFarFromItsPredictionMovesToTheMatch)
{
    std::vector<MVMarkerInfo> rec = allRecords();
    rec[1].id = -1; // the square where marker 1 should be, not identified
    rec[1].cf = 0.3;
    MVMarkerInfo far = rec[1];
    shiftRecord(far, 150.0, 90.0);
    far.id = patt(1);
    far.cf = 0.95;
    // The stray record gets index 6, after the six of the board. It loses its id in spite of a
    // confidence of 0.95, because the record at the predicted place takes the id over.
    rec.push_back(far);
    EXPECT_EQ(relabel(rec), 0);
    EXPECT_EQ(rec[1].id, patt(1));
    EXPECT_EQ(rec[1].cf, 1.0);
    EXPECT_EQ(rec[6].id, -1);
}

TEST_F(Relabel, AMarkerWithoutAMatchLosesItsIdAndConfidentOthersAreNoCandidates)
{
    std::vector<MVMarkerInfo> rec = allRecords();
    shiftRecord(rec[5], 200.0, -120.0); // far from marker 5's prediction
    rec[3].id = patt(0);                // confidently another pattern
    rec[3].cf = 0.9;
    EXPECT_EQ(relabel(rec), 0);
    // Marker 5 has no detection near its prediction, so its id must not remain on any record, not
    // even on the shifted one that had it before.
    for (const MVMarkerInfo &r : rec) EXPECT_NE(r.id, patt(5));
    // Record 3 lies exactly where marker 3 is predicted, but with a confidence of 0.9 for another
    // pattern it is not given marker 3's id.
    EXPECT_NE(rec[3].id, patt(3));
    EXPECT_EQ(rec[0].id, patt(0));

    rec = allRecords();
    shiftRecord(rec[5], 200.0, -120.0);
    EXPECT_GE(estimate(rec), 0.0);
    EXPECT_EQ(config->marker[5].info_index, -1);
    expectNearTruth(config->trans, 0.5, 1.0);
}

TEST_F(Relabel, AMatchLiesWithinHalfThePredictedBoxArea)
{
    // Marker 5's box, widened by 1 on each side, from its true corners.
    double conv[3][4];
    boardMarkerPose(truth, 5, conv);
    double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
    const double center[2] = {0.0, 0.0};
    for (int k = 0; k < 4; k++) {
        double p[3], x[2];
        posefix::modelCorner(k, center, mvtest::kBoardMarkerSide, p);
        posefix::project(mvParam.mat, conv, p, x);
        minx = std::min(minx, x[0]);
        maxx = std::max(maxx, x[0]);
        miny = std::min(miny, x[1]);
        maxy = std::max(maxy, x[1]);
    }
    // For example, extents of 39 and 49 give 40 * 50 / 2 = 1000. The factor 0.9 then makes a shift
    // of sqrt(225) = 15, and 4 * 15 * 15 = 900 lies below the limit; the factor 1.1 gives 1100,
    // above it.
    const double limit = (maxx - minx + 1.0) * (maxy - miny + 1.0) / 2.0;
    // A shift d moves every corner by d: a sum of 4 d^2.
    for (double f : {0.9, 1.1}) {
        // No jitter, so the shift is the only distance between record and prediction. Markers 0
        // and 1 stay in place and provide the agreements without which nothing would be
        // relabelled.
        std::vector<MVMarkerInfo> rec = records({0, 1, 5}, 0.0);
        shiftRecord(rec[2], std::sqrt(f * limit / 4.0), 0.0);
        // Below 1.0 on purpose: a match raises the confidence to 1.0, while a record that merely
        // loses its id keeps its 0.8.
        rec[2].cf = 0.8;
        EXPECT_EQ(relabel(rec), 0);
        EXPECT_EQ(rec[2].id, f < 1.0 ? patt(5) : -1) << f;
        EXPECT_EQ(rec[2].cf, f < 1.0 ? 1.0 : 0.8) << f;
    }
}

TEST_F(MultiPose, ActivatingOrDeactivatingForgetsThePreviousPose)
{
    std::vector<MVMarkerInfo> rec = allRecords(1.0);
    EXPECT_GE(estimate(rec), 0.0);
    ASSERT_EQ(config->prev_valid, 1);
    points(rec, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    // The pose expected when no previous one is used. It is computed once, since the same jitter
    // gives the same records in both rounds.
    Fit fresh = seedFitOfLargest(rec);

    for (auto change : {mvMultiDeactivate, mvMultiActivate}) {
        rec = allRecords(1.0);
        // Set again in each round, so the clearing seen below is the work of the call under test
        // and not left over from before.
        config->prev_valid = 1;
        EXPECT_EQ(change(config), 0);
        EXPECT_EQ(config->prev_valid, 0);
        // A previous pose that would lead the estimate astray is not used.
        rotateBy(config->trans, 0, 1, 0, 50.0);
        estimate(rec);
        // Also holds while the patterns are switched off, because the records are made by hand and
        // do not pass through the pattern matching.
        EXPECT_TRUE(samePose(config->trans, fresh.trans));
    }
}

} // namespace
