// The relabel step at its exact limits. A camera whose projection of the
// configuration's plane is exact in binary (u = 2x + 320, v = y + 240 at depth
// 500), with a strong lens distortion that the prediction must not apply, and
// configurations made in memory, so that sums of squared corner distances
// land exactly on the match limit and on either side of it.
#include <MV/multi.h>

#include "core_state.h"
#include "multi_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Markers of the configuration: their pattern slots and centres (x, y) on
// the object; width 10 unless given.
struct Spot {
    int patt_id;
    double x, y, width = 10.0;
};

class RelabelLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        const double mat[3][4] = {{1000.0, 0.0, 320.0, 0.0},
                                  {0.0, 500.0, 240.0, 0.0},
                                  {0.0, 0.0, 1.0, 0.0}};
        const double dist[4] = {0.0, 0.0, 300.0, 1.0};
        MVParam cam = mvtest::cameraRecord(640, 480, mat, dist);
        mvInitCparam(&cam);
    }

    void configure(const std::vector<Spot> &spots)
    {
        markers_.assign(spots.size(), MVMultiMarker{});
        for (size_t i = 0; i < spots.size(); i++) {
            MVMultiMarker &m = markers_[i];
            std::memset(&m, 0, sizeof m);
            m.patt_id = spots[i].patt_id;
            m.width = spots[i].width;
            for (int r = 0; r < 3; r++) m.trans[r][r] = 1.0;
            m.trans[0][3] = spots[i].x;
            m.trans[1][3] = spots[i].y;
            m.info_index = -1;
        }
        std::memset(&config_, 0, sizeof config_);
        config_.marker = markers_.data();
        config_.marker_num = static_cast<int>(markers_.size());
        for (int r = 0; r < 3; r++) config_.trans[r][r] = 1.0;
        config_.trans[2][3] = 500.0;
        config_.prev_valid = 1;
    }

    // A detection where marker i is predicted, its predicted corner k on
    // vertex (r + k) mod 4 moved by delta[k].
    MVMarkerInfo at(int i, int r, int id, double cf, const double delta[4][2] = nullptr) const
    {
        MVMarkerInfo d;
        std::memset(&d, 0, sizeof d);
        d.id = id;
        d.cf = cf;
        d.dir = 0;
        d.area = 50;
        const MVMultiMarker &m = markers_[i];
        for (int k = 0; k < 4; k++) {
            double x, y;
            mvMultiMarkerCorner(&m, k, &x, &y);
            double *v = d.vertex[(r + k) % 4];
            v[0] = 2.0 * (x + m.trans[0][3]) + 320.0 + (delta ? delta[k][0] : 0.0);
            v[1] = y + m.trans[1][3] + 240.0 + (delta ? delta[k][1] : 0.0);
        }
        return d;
    }

    int relabel(std::vector<MVMarkerInfo> &rec)
    {
        return mvMultiRelabelMarkers(rec.data(), static_cast<int>(rec.size()), &config_);
    }

    mvtest::CoreStateGuard core_;
    std::vector<MVMultiMarker> markers_;
    MVMultiConfig config_;
};

// The limit is half the predicted box widened by 1.0 on each side: for a box
// of 20 x 10 pixels, (21 x 11) / 2 = 115.5, and a match must lie strictly
// below it. The unwidened box gives 100, a box widened by more or one of
// the sides taken twice another value: each shows on one side of 115.5.
TEST_F(RelabelLimits, AMatchLiesStrictlyWithinTheWidenedBox)
{
    const struct Case {
        double sum;
        double delta[4][2];
        bool match;
    } cases[] = {
        {0.0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, true},
        {112.5, {{7.5, 0}, {0, -7.5}, {0, 0}, {0, 0}}, true},
        {115.25, {{7.5, 0}, {0, -7.5}, {1.5, 0.5}, {0.5, 0}}, true},
        {115.5, {{7.5, 0}, {0, -7.5}, {1.5, 0.5}, {0.5, 0.5}}, false},
        {116.0, {{7.5, 0}, {0, -7.5}, {1.5, 0.5}, {1.0, 0}}, false},
        {138.0, {{-8, 0}, {0, 8}, {0, -3.0}, {-1.0, 0}}, false},
    };
    configure({{3, 0.0, 0.0}});
    for (const Case &c : cases)
        for (int r = 0; r < 4; r++) {
            // The marker's own id at confidence 0.9: a match agrees, and
            // marks the detection with confidence 1.0; without one nothing
            // changes.
            std::vector<MVMarkerInfo> rec = {at(0, r, 3, 0.9, c.delta)};
            EXPECT_EQ(relabel(rec), c.match ? 0 : -1) << "sum " << c.sum << " r " << r;
            EXPECT_EQ(rec[0].cf, c.match ? 1.0 : 0.9) << "sum " << c.sum << " r " << r;
            EXPECT_EQ(rec[0].dir, c.match ? (4 - r) % 4 : 0) << "sum " << c.sum << " r " << r;
        }
}

// Candidates for a marker: unidentified detections, its own id, and other
// ids at confidence 0.7 or less; another pattern's id above 0.7 never.
TEST_F(RelabelLimits, OtherPatternsAreCandidatesUpToConfidence07)
{
    const struct Case {
        int id;
        double cf;
        bool relabelled;
    } cases[] = {
        {9, 0.7, true},   {9, std::nextafter(0.7, 1.0), false},
        {9, 0.3, true},   {9, 0.95, false},
        {-1, 0.95, true}, {7, 0.95, true},
        {7, 0.3, true},
    };
    configure({{3, 0.0, 0.0}, {7, 40.0, 0.0}, {5, 80.0, 0.0}});
    for (const Case &c : cases) {
        // Markers 0 and 2 agree; the detection at marker 1 is the one tried.
        std::vector<MVMarkerInfo> rec = {at(0, 0, 3, 0.9), at(1, 3, c.id, c.cf), at(2, 1, 5, 0.9)};
        EXPECT_EQ(relabel(rec), 0) << c.id << " " << c.cf;
        EXPECT_EQ(rec[1].id, c.relabelled ? 7 : c.id) << c.id << " " << c.cf;
        EXPECT_EQ(rec[1].cf, c.relabelled ? 1.0 : c.cf) << c.id << " " << c.cf;
        EXPECT_EQ(rec[1].dir, c.relabelled ? 1 : 0) << c.id << " " << c.cf;
    }
}

// A match with the marker's own id agrees, one with another id disagrees,
// an unidentified one counts for neither; the step goes ahead only with more
// agreements than disagreements, and otherwise changes nothing.
TEST_F(RelabelLimits, MoreAgreementsThanDisagreementsAreNeeded)
{
    const int kOther = 9, kNone = -2;
    const struct Case {
        int ids[3]; // of the detections at markers 0 to 2: kNone for -1
        bool relabels;
    } cases[] = {
        {{3, kNone, kNone}, true},
        {{3, kOther, kNone}, false},
        {{3, 7, kOther}, true},
        {{3, kOther, kOther}, false},
        {{kNone, kNone, kNone}, false},
        {{kOther, kNone, kNone}, false},
        {{3, 7, 5}, true},
    };
    configure({{3, 0.0, 0.0}, {7, 40.0, 0.0}, {5, 80.0, 0.0}});
    for (const Case &c : cases) {
        std::vector<MVMarkerInfo> rec;
        for (int i = 0; i < 3; i++) {
            const int id = c.ids[i] == kNone ? -1 : c.ids[i];
            rec.push_back(at(i, i, id, id == kOther ? 0.5 : 0.9));
        }
        const std::vector<MVMarkerInfo> before = rec;
        const std::string what = std::to_string(c.ids[0]) + " " + std::to_string(c.ids[1]) + " " +
                                 std::to_string(c.ids[2]);
        EXPECT_EQ(relabel(rec), c.relabels ? 0 : -1) << what;
        if (c.relabels) {
            const int want[3] = {3, 7, 5};
            for (int i = 0; i < 3; i++) {
                EXPECT_EQ(rec[i].id, want[i]) << what;
                EXPECT_EQ(rec[i].cf, 1.0) << what;
            }
        } else {
            EXPECT_EQ(0, std::memcmp(rec.data(), before.data(), sizeof(MVMarkerInfo) * rec.size()))
                << what;
        }
    }
}

// Ties: of equally near detections the earlier one matches, of equal
// rotations the first; a later marker takes over a detection that an
// earlier one was given.
TEST_F(RelabelLimits, TiesKeepTheFirstAndLaterMarkersTakeOver)
{
    // Two copies of one square where marker 0 is predicted.
    configure({{3, 0.0, 0.0}, {5, 80.0, 0.0}});
    std::vector<MVMarkerInfo> rec = {at(1, 0, 5, 0.9), at(0, 2, -1, 0.5), at(0, 2, -1, 0.5)};
    EXPECT_EQ(relabel(rec), 0);
    EXPECT_EQ(rec[1].id, 3);
    EXPECT_EQ(rec[1].dir, 2);
    EXPECT_EQ(rec[2].id, -1);

    // Markers 0 and 1 predicted at one place: the detection there ends with
    // marker 1's id, and marker 0 is on none.
    configure({{3, 0.0, 0.0}, {7, 0.0, 0.0}, {5, 80.0, 0.0}});
    rec = {at(0, 1, -1, 0.5), at(2, 0, 5, 0.9)};
    EXPECT_EQ(relabel(rec), 0);
    EXPECT_EQ(rec[0].id, 7);
    EXPECT_EQ(rec[0].dir, 3);

    // A marker of no size is predicted at one point: every rotation fits
    // alike, and the first (dir 0) is kept.
    configure({{3, 0.0, 0.0, 0.0}, {5, 80.0, 0.0}});
    const double spread[4][2] = {{0.25, 0}, {0, 0.25}, {-0.25, 0}, {0, -0.25}};
    rec = {at(0, 1, -1, 0.5, spread), at(1, 0, 5, 0.9)};
    EXPECT_EQ(relabel(rec), 0);
    EXPECT_EQ(rec[0].id, 3);
    EXPECT_EQ(rec[0].dir, 0);
}

} // namespace
