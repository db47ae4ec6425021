// The shipped marker board on rendered frames: its configuration and
// patterns, identification of its six markers, and the object pose with all
// markers in view and with one to four of them hidden under paper, against
// the true pose and beside the best single marker's own pose.
#include <MV/multi.h>

#include "board_fixture.h"
#include "core_state.h"
#include "frame_render.h"
#include "pose_fixture.h"
#include "sample_data.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace mvtest;

// Compares the board's files, and the poses estimated from rendered frames, with values known in
// advance. The first two tests need only the files under bin/Data. The others share a fixture in
// which frameAt draws the board at a chosen pose, detect stores the markers found in info_ and
// num_, and mvMultiGetTransMat turns these into config->trans, to be held against the chosen pose.
// The configuration also remembers the previous pose through prev_valid, so a test that wants a
// fresh estimate clears it first.
const std::string kDataDir = std::string(MV_SOURCE_DIR) + "/bin/Data/";

std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The angle in degrees between the rotation parts of two poses; their translations play no part.
double rotationError(const double a[3][4], const double b[3][4])
{
    double r1[3][3], r2[3][3];
    posefix::rotOf(a, r1);
    posefix::rotOf(b, r2);
    return posefix::rotationErrorDeg(r1, r2);
}

double translationError(const double a[3][4], const double b[3][4])
{
    // Straight-line distance between the two translation columns, in the units of the pose.
    return std::hypot(a[0][3] - b[0][3], a[1][3] - b[1][3], a[2][3] - b[2][3]);
}

TEST(ShippedBoard, ConfigurationIsTheBoardOfTheSheet)
{
    // The texts must agree to the last character, so a change to the shipped file needs the same
    // change in boardConfigText.
    EXPECT_EQ(fileText(kDataDir + "multi/marker.dat"), boardConfigText("Data/multi/"));

    // Read as the board tracker reads it, from the folder that holds Data/.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The pattern paths in the configuration start with Data/multi/ and are relative, so they
    // resolve only from bin.
    ASSERT_EQ(chdir((std::string(MV_SOURCE_DIR) + "/bin").c_str()), 0);
    MVMultiConfig *c = mvMultiReadConfigFile("Data/multi/marker.dat");
    // Goes back before the result is checked: a failing ASSERT leaves the test at once, and later
    // tests would then run in the wrong folder.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->marker_num, kBoardMarkers);
    for (int i = 0; i < kBoardMarkers; i++) {
        EXPECT_EQ(c->marker[i].width, kBoardMarkerSide);
        // Corner 0 is half a side left of and above the marker's centre, with the board's y axis
        // pointing up.
        EXPECT_EQ(c->marker[i].pos3d[0][0], boardMarker(i).x - kBoardMarkerSide / 2);
        EXPECT_EQ(c->marker[i].pos3d[0][1], boardMarker(i).y + kBoardMarkerSide / 2);
    }
    mvMultiFreeConfig(c);
}

// Pattern file values, mean-free per orientation.
std::vector<std::vector<double>> patternOrientations(const std::string &path)
{
    std::ifstream in(path);
    // A pattern file holds four blocks of 768 values, one for each quarter turn.
    std::vector<std::vector<double>> o(4, std::vector<double>(768));
    for (auto &v : o)
        for (double &x : v) in >> x;
    // Fails for a missing file, and for one that is too short or holds something other than
    // numbers.
    EXPECT_TRUE(in.good()) << path;
    for (auto &v : o) {
        // Taking out the mean keeps overall brightness from making two patterns look alike.
        double mean = 0.0;
        for (double x : v) mean += x / v.size();
        for (double &x : v) x -= mean;
    }
    return o;
}

// Gives 1 for equal shapes whatever their contrast: for b = 2a it is 2aa / sqrt(aa * 4aa) = 1.
// Both inputs must be mean-free, equally long and not flat.
double correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); i++) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

TEST(ShippedBoard, PatternsAreUnlikeEachOtherAndTheSingleMarkersInEveryTurn)
{
    std::vector<std::string> names;
    for (int i = 0; i < kBoardMarkers; i++)
        names.push_back(kDataDir + "multi/patt." + boardMarker(i).name);
    names.push_back(kDataDir + "patt.vemo");
    names.push_back(kDataDir + "patt.kanji");
    std::vector<std::vector<std::vector<double>>> p;
    for (const std::string &n : names) p.push_back(patternOrientations(n));

    double worst = -1.0;
    // Each pair is visited once, with only b turned, since only the turn between the two matters.
    // The single markers are compared with the board but not with each other. Six board patterns
    // out of eight names make 33 pairs, or 33 * 4 - 6 = 126 comparisons.
    for (size_t a = 0; a < kBoardMarkers; a++)
        for (size_t b = a; b < names.size(); b++)
            for (int turn = 0; turn < 4; turn++) {
                // A pattern against itself unturned always gives 1. Its other turns do count, as a
                // likeness there would leave the marker's orientation in doubt.
                if (a == b && turn == 0) continue;
                double c = correlation(p[a][0], p[b][turn]);
                worst = std::max(worst, c);
                EXPECT_LT(c, 0.6) << names[a] << " against " << names[b] << " turned " << turn;
            }
    std::printf("highest correlation between different patterns or turns: %.3f\n", worst);
}

// Installs the test camera and the board tracker's processing modes (put back
// afterwards), loads the board and the two single-marker patterns, which must
// not be confused with it.
class BoardFrames : public ::testing::Test {
protected:
    // The modes set here are globals of the library, which core_ puts back after the test.
    void SetUp() override
    {
        cam_ = standardTestCamera();
        mvInitCparam(&cam_);
        mvFittingMode = 0;
        mvImageProcMode = 1;
        ASSERT_NE(board_.config, nullptr);
        vemo_ = mvLoadPatt((kDataDir + "patt.vemo").c_str());
        kanji_ = mvLoadPatt((kDataDir + "patt.kanji").c_str());
        ASSERT_GE(vemo_, 0);
        ASSERT_GE(kanji_, 0);
    }
    void TearDown() override
    {
        mvFreePatt(vemo_);
        mvFreePatt(kanji_);
    }

    // Bit i of hidden covers marker i with paper. The noise is added last, so paper and background
    // get it as well, and a fixed seed makes the frame repeatable. A caller that needs the drawn
    // positions passes view.
    Frame frameAt(const double board[3][4], unsigned hidden, uint32_t seed,
                  BoardView *view = nullptr)
    {
        Frame f = makeFrame(cam_.xsize, cam_.ysize, bgr(178, 186, 192));
        BoardView v = renderBoard(f, cam_, board, hidden);
        if (view != nullptr) *view = v;
        addNoise(f, 4, seed);
        return f;
    }
    // Replaces the previous frame's result in info_ and num_. The ASSERT leaves only this helper,
    // so a test carries on after a failed detection.
    void detect(const Frame &f) { ASSERT_EQ(mvDetectMarkerLite(f.data(), 100, &info_, &num_), 0); }

    // Declared first, so it is built before the board is loaded and destroyed after the board is
    // gone.
    CoreStateGuard core_;
    BoardConfig board_{kDataDir + "multi/"};
    MVParam cam_;
    MVMarkerInfo *info_ = nullptr;
    int num_ = 0;
    int vemo_ = -1, kanji_ = -1;
};

// Board poses across the view: frontal, tilted and turned, near and far.
const double kPoses[][6] = {
    {0, 0, 0, 0, 0, 520},      {25, -15, 10, 20, -10, 560}, {-30, 20, -25, -15, 20, 600},
    {10, 35, 160, 10, 5, 540}, {-40, -10, 80, 0, -20, 650}, {15, 25, -100, -25, 15, 500},
};

TEST_F(BoardFrames, EveryMarkerIsIdentifiedWhereItLies)
{
    for (const auto &p : kPoses) {
        double board[3][4];
        facingPose(p[0], p[1], p[2], p[3], p[4], p[5], board);
        BoardView view;
        detect(frameAt(board, 0u, 3u, &view));
        for (int i = 0; i < kBoardMarkers; i++) {
            const int id = board_.config->marker[i].patt_id;
            // Counts the detections with this marker's id; a marker missed and one reported twice
            // both fail.
            int found = 0;
            for (int j = 0; j < num_; j++) {
                if (info_[j].id != id) continue;
                found++;
                EXPECT_GE(info_[j].cf, 0.7) << boardMarker(i).name;
                // The position where the renderer placed the marker's centre in the frame; the
                // detected one may be 4 pixels off in each direction.
                const Point2 c = view.corners[i].center_observed;
                EXPECT_NEAR(info_[j].pos[0], c.x, 4.0) << boardMarker(i).name;
                EXPECT_NEAR(info_[j].pos[1], c.y, 4.0) << boardMarker(i).name;
            }
            EXPECT_EQ(found, 1) << boardMarker(i).name << " at pose " << p[0] << "," << p[1];
        }
        // The single-marker patterns are loaded but not in the picture, so no detection may carry
        // their ids.
        for (int j = 0; j < num_; j++) {
            EXPECT_NE(info_[j].id, vemo_);
            EXPECT_NE(info_[j].id, kanji_);
        }
    }
}

// Hidden sets: none, then one to four markers under paper.
const unsigned kHidden[] = {0x00, 0x01, 0x12, 0x2c, 0x1b, 0x0f, 0x3a};

// Counts the set bits, that is the hidden markers: 0x2c is 101100 in binary and gives 3.
int popcount(unsigned m)
{
    int n = 0;
    for (; m; m >>= 1) n += m & 1;
    return n;
}

TEST_F(BoardFrames, ObjectPoseFromTheVisibleMarkersBeatsTheBestSingleMarker)
{
    struct Sum {
        double rot = 0, trans = 0, worst_rot = 0, worst_trans = 0;
        int n = 0;
    };
    // The index runs from 0 to 4. Six poses fill entries 0 to 3 with 6 frames each and entry 4
    // with 18, because three of the hidden sets cover four markers.
    Sum multi[5], single[5]; // by number of hidden markers
    for (const auto &p : kPoses)
        for (unsigned hidden : kHidden) {
            double board[3][4];
            facingPose(p[0], p[1], p[2], p[3], p[4], p[5], board);
            detect(frameAt(board, hidden, 17u + hidden));
            MVMultiConfig *c = board_.config;
            // Without this the pose of the previous frame, which is unrelated, would be used as a
            // start for this one.
            c->prev_valid = 0;
            const double err = mvMultiGetTransMat(info_, num_, c);
            ASSERT_GE(err, 0.0);
            EXPECT_LE(err, 10.0);

            double best_rot = 1e9, best_trans = 1e9;
            for (int i = 0; i < kBoardMarkers; i++) {
                MVMultiMarker &m = c->marker[i];
                if (hidden & (1u << i)) {
                    // The estimate must note for each marker whether it was seen; -1 stands for
                    // not seen.
                    EXPECT_EQ(m.info_index, -1) << boardMarker(i).name;
                    continue;
                }
                ASSERT_GE(m.info_index, 0) << boardMarker(i).name;
                // The marker's own pose, carried to the board.
                double own[3][4], implied[3][4];
                ASSERT_GE(mvGetTransMat(&info_[m.info_index], m.center, m.width, own), 0.0);
                // inv_trans leads from board to marker coordinates and own from marker to camera,
                // so the product is the board's pose and can be compared with the true one.
                mvUtilMatMul(own, m.inv_trans, implied);
                // The rival is chosen with knowledge of the true pose, which makes it the hardest
                // one to beat. Its distance error belongs to the same marker and need not be the
                // smallest.
                if (rotationError(implied, board) < best_rot) {
                    best_rot = rotationError(implied, board);
                    best_trans = translationError(implied, board);
                }
            }
            // Measured worst cases with a margin: 3.4 degrees, 2.4 % of the distance.
            const double rot = rotationError(c->trans, board);
            const double trans = translationError(c->trans, board);
            EXPECT_LT(rot, 4.5) << "pose " << p[0] << "," << p[1] << " hidden " << hidden;
            // The limit scales with the board's distance: at 520 it is 15.6.
            EXPECT_LT(trans, 0.03 * board[2][3]) << "hidden " << hidden;

            Sum &ms = multi[popcount(hidden)], &ss = single[popcount(hidden)];
            ms.rot += rot;
            ms.trans += trans;
            ms.worst_rot = std::max(ms.worst_rot, rot);
            ms.worst_trans = std::max(ms.worst_trans, trans);
            ms.n++;
            ss.rot += best_rot;
            ss.trans += best_trans;
            ss.worst_rot = std::max(ss.worst_rot, best_rot);
            ss.worst_trans = std::max(ss.worst_trans, best_trans);
            ss.n++;
        }

    std::printf("hidden  frames   object pose: rot mean/worst (deg)  trans mean/worst (mm)"
                "   best single marker: rot mean/worst  trans mean/worst\n");
    // The means divide by the frame count, so kHidden must keep at least one set for every number
    // from 0 to 4.
    for (int h = 0; h < 5; h++) {
        const Sum &m = multi[h], &s = single[h];
        std::printf("%6d  %6d   %8.3f %8.3f   %8.2f %8.2f      %8.3f %8.3f   %8.2f %8.2f\n", h, m.n,
                    m.rot / m.n, m.worst_rot, m.trans / m.n, m.worst_trans, s.rot / s.n,
                    s.worst_rot, s.trans / s.n, s.worst_trans);
        // More corners: nearer on average than the best single marker, by
        // far in distance.
        EXPECT_LT(m.trans / m.n, 0.6 * s.trans / s.n) << h << " hidden";
        // With three or four markers hidden, the rotation is printed but not required to beat the
        // best single marker.
        if (h <= 2) { EXPECT_LT(m.rot / m.n, s.rot / s.n) << h << " hidden"; }
    }
}

// The previous pose is accepted while it fits below 20 (below 10 after one
// try), so in a moving sequence the estimate may lag the true rotation by a
// few degrees where the board's tilt shows little in the image: what is kept
// is where the board appears. Corners are compared in the image.
TEST_F(BoardFrames, ThePreviousPoseCarriesTheEstimateThroughAMovingSequence)
{
    MVMultiConfig *c = board_.config;
    // Cleared once only: from the second frame on, each estimate may build on the one before.
    c->prev_valid = 0;
    double worst_px = 0.0, worst_rot = 0.0;
    for (int i = 0; i < 24; i++) {
        double board[3][4];
        // Runs from 0 to 23/24, so the board moves sideways by 80 / 24 = 3.3 per frame while its
        // distance stays 560.
        const double t = i / 24.0;
        facingPose(10.0 * std::sin(3.0 * t), 12.0 * t - 6.0, 20.0 * t, -40.0 + 80.0 * t,
                   10.0 * std::sin(4.0 * t), 560.0, board);
        // Frames 5, 11, 17 and 23 hide markers 0 and 5 (0x21 is 100001 in binary), so the set of
        // visible markers changes in mid-sequence.
        const unsigned hidden = (i % 6 == 5) ? 0x21u : 0u;
        detect(frameAt(board, hidden, 100u + i));
        const double err = mvMultiGetTransMat(info_, num_, c);
        ASSERT_GE(err, 0.0) << "frame " << i;
        EXPECT_LT(err, 10.0) << "frame " << i;
        EXPECT_EQ(c->prev_valid, 1) << "frame " << i;
        for (int m = 0; m < kBoardMarkers; m++)
            EXPECT_EQ(c->marker[m].info_index < 0, (hidden >> m) & 1u) << "frame " << i;
        // All corners count, those of hidden markers too, since the pose has to place the whole
        // board correctly.
        for (int m = 0; m < kBoardMarkers; m++)
            for (int k = 0; k < 4; k++) {
                const double *p = c->marker[m].pos3d[k];
                const Point2 want = projectIdeal(cam_.mat, board, p[0], p[1], p[2]);
                const Point2 got = projectIdeal(cam_.mat, c->trans, p[0], p[1], p[2]);
                worst_px = std::max(worst_px, std::hypot(want.x - got.x, want.y - got.y));
            }
        // Collected for the printed line only; no limit is set on it.
        worst_rot = std::max(worst_rot, rotationError(c->trans, board));
    }
    std::printf("moving sequence: worst corner offset %.2f px, worst rotation error %.2f deg\n",
                worst_px, worst_rot);
    EXPECT_LT(worst_px, 9.0); // measured 6.5
}

TEST_F(BoardFrames, DeactivatedBoardIsNotFound)
{
    double board[3][4];
    facingPose(10, -10, 5, 0, 0, 560, board);
    Frame f = frameAt(board, 0u, 9u);
    // The frame was drawn before this and is used again after reactivation, so the two results
    // differ only through the board's state.
    mvMultiDeactivate(board_.config);
    detect(f);
    for (int i = 0; i < kBoardMarkers; i++)
        for (int j = 0; j < num_; j++) EXPECT_NE(info_[j].id, board_.config->marker[i].patt_id);
    // With no usable marker there is no pose, which the call reports as -1 in place of an error
    // value.
    EXPECT_EQ(mvMultiGetTransMat(info_, num_, board_.config), -1.0);

    mvMultiActivate(board_.config);
    detect(f);
    EXPECT_GE(mvMultiGetTransMat(info_, num_, board_.config), 0.0);
    for (int i = 0; i < kBoardMarkers; i++) EXPECT_GE(board_.config->marker[i].info_index, 0);
}

} // namespace
