// Marker detection and the pattern file writer on rendered frames.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core_state.h"
#include "detection_internal.h"
#include "frame_render.h"
#include "image_files.h"

namespace {

using namespace mvtest;

const int kThresh = 100;

class Detection : public ::testing::Test {
protected:
    void SetUp() override
    {
        cam_ = standardTestCamera();
        MVParam install = cam_;
        // Both images of the stereo pair through the same camera.
        MVSParam stereo = stereoPairOf(cam_);
        mvsInitCparam(&stereo);
        mvInitCparam(&install);
        mvMarkerHistoryNum = 0;
        mvsMarkerHistoryNum[0] = mvsMarkerHistoryNum[1] = 0;
        pic_ = randomBlockPicture(11);
        ASSERT_FALSE(dir_.path().empty());
    }
    void TearDown() override
    {
        for (int slot : slots_) mvFreePatt(slot);
    }
    std::string temp_file(const std::string &name) { return dir_.File(name); }

    // A frame with the marker (picture `pic`, null for a white inside) turned
    // by az degrees about its normal, at (tx, ty, tz).
    Frame frame_with(const Picture *pic, double az, double tx = 0.0, double ty = 0.0,
                     double tz = 500.0)
    {
        Frame f = makeFrame(cam_.xsize, cam_.ysize, gray(220));
        add_marker(f, pic, az, tx, ty, tz);
        return f;
    }
    void add_marker(Frame &f, const Picture *pic, double az, double tx, double ty, double tz)
    {
        double trans[3][4];
        facingPose(0, 0, az, tx, ty, tz, trans);
        MarkerLook look;
        look.picture = pic;
        look.width = 80.0;
        renderMarker(f, cam_, trans, look);
    }
    Frame blank() { return makeFrame(cam_.xsize, cam_.ysize, gray(220)); }

    // Writes the pattern file of the one marker in the frame and loads it.
    int learn(const Frame &f)
    {
        MVMarkerInfo *info = nullptr;
        int num = 0;
        EXPECT_EQ(0, mvDetectMarkerLite(f.data(), kThresh, &info, &num));
        EXPECT_EQ(1, num);
        if (num != 1) return -1;
        std::string path = temp_file("patt" + std::to_string(learned_++));
        EXPECT_EQ(0, mvSavePatt(f.data(), &info[0], path.c_str()));
        int slot = mvLoadPatt(path.c_str());
        if (slot >= 0) slots_.push_back(slot);
        return slot;
    }

    std::vector<MVMarkerInfo> detect(const Frame &f, bool full = true)
    {
        MVMarkerInfo *info = nullptr;
        int num = -5;
        int r = full ? mvDetectMarker(f.data(), kThresh, &info, &num)
                     : mvDetectMarkerLite(f.data(), kThresh, &info, &num);
        EXPECT_EQ(0, r);
        return std::vector<MVMarkerInfo>(info, info + num);
    }
    std::vector<MVMarkerInfo> sdetect(const Frame &f, int side)
    {
        MVMarkerInfo *info = nullptr;
        int num = -5;
        EXPECT_EQ(0, mvsDetectMarker(f.data(), kThresh, &info, &num, side));
        return std::vector<MVMarkerInfo>(info, info + num);
    }

    CoreStateGuard state_;
    MVParam cam_;
    Picture pic_;
    TempDir dir_;
    int learned_ = 0;
    std::vector<int> slots_;
};

bool same_records(const std::vector<MVMarkerInfo> &a, const std::vector<MVMarkerInfo> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MVMarkerInfo)) == 0);
}

TEST_F(Detection, EmptyHistoryGivesTheLightResult)
{
    int slot = learn(frame_with(&pic_, 0));
    ASSERT_GE(slot, 0);
    Frame f = frame_with(&pic_, 30, -120, -40);
    add_marker(f, nullptr, 0, 110, 50, 550); // unidentified: white inside
    add_marker(f, &pic_, 200, 130, -90, 650);
    std::vector<MVMarkerInfo> lite = detect(f, false);
    ASSERT_EQ(3u, lite.size());
    EXPECT_EQ(0, mvMarkerHistoryNum); // the light form keeps no history
    std::vector<MVMarkerInfo> full = detect(f, true);
    EXPECT_TRUE(same_records(lite, full));
    int known = 0;
    for (const MVMarkerInfo &m : full) {
        if (m.id == slot) {
            known++;
            EXPECT_GT(m.cf, 0.9);
        } else {
            // Below the confidence limit: no id, confidence and dir kept.
            EXPECT_EQ(-1, m.id);
            EXPECT_LT(m.cf, 0.5);
        }
    }
    EXPECT_EQ(2, known);
    EXPECT_EQ(1, mvMarkerHistoryNum); // one entry per identified id
}

// Frame A shows the marker turned by 85 degrees, frame B by 93: the corner
// list of B starts at another corner of the marker. With a white inside B is
// not identified by itself, so it takes A's id and confidence, with dir
// turned to follow the corners: the dir that B would have with its picture.
// A dark rectangle of w x h labeling cells with a light hole of hw x hh cells
// in its middle and a spike, one cell wide and `spike` cells high, on the
// middle of its top edge: a region of w * h - hw * hh + spike cells whose
// outline the hole leaves alone. At half resolution (scale 2) a cell is 2 x 2
// pixels.
Frame regionFrame(int scale, int w, int h, int hw, int hh, int spike)
{
    Frame f = makeFrame(640, 480, gray(220));
    auto cells = [&](int x0, int y0, int x1, int y1, Color c) {
        fillRect(f, x0 * scale, y0 * scale, x1 * scale + scale - 1, y1 * scale + scale - 1, c);
    };
    const int x0 = 40, y0 = 60;
    cells(x0, y0, x0 + w - 1, y0 + h - 1, kBlack);
    if (hw > 0) {
        const int hx = x0 + (w - hw) / 2, hy = y0 + (h - hh) / 2;
        cells(hx, hy, hx + hw - 1, hy + hh - 1, gray(220));
    }
    if (spike > 0) cells(x0 + w / 2, y0 - spike, x0 + w / 2, y0 - 1, kBlack);
    return f;
}

// The limits that detection gives the candidate search: regions of 70 to
// 100000 pixels (a quarter of that in cells at half resolution), and corners
// at more than area / 75 squared cells from a chord.
TEST_F(Detection, CandidateLimitsOfTheDetection)
{
    struct Case {
        const char *what;
        int mode, w, h, hw, hh, spike;
        int area; // of the record found, 0: none found
    } cases[] = {
        {"69 cells", 0, 10, 7, 1, 1, 0, 0},
        {"70 cells", 0, 10, 7, 0, 0, 0, 70},
        {"100000 cells", 0, 401, 250, 2, 125, 0, 100000},
        {"100001 cells", 0, 401, 250, 3, 83, 0, 0},
        {"16 half-resolution cells", 1, 5, 4, 2, 2, 0, 0},
        {"17 half-resolution cells", 1, 5, 4, 3, 1, 0, 68},
        {"25000 half-resolution cells", 1, 201, 125, 5, 25, 0, 100000},
        {"25001 half-resolution cells", 1, 201, 125, 4, 31, 0, 0},
        // The spike's tip is 9 cells from the chord of the top edge, 81 squared:
        // below the threshold 81.12 of 6084 cells, beyond 80.92 of 6069.
        {"spike below the corner threshold", 0, 81, 75, 0, 0, 9, 6084},
        {"spike beyond the corner threshold", 0, 101, 60, 0, 0, 9, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mvImageProcMode = c.mode;
        mvMarkerHistoryNum = 0;
        std::vector<MVMarkerInfo> found =
            detect(regionFrame(c.mode ? 2 : 1, c.w, c.h, c.hw, c.hh, c.spike));
        if (c.area == 0) {
            EXPECT_EQ(0u, found.size());
        } else {
            ASSERT_EQ(1u, found.size());
            EXPECT_EQ(c.area, found[0].area);
        }
    }
}

TEST_F(Detection, WeakRedetectionTakesEarlierIdentification)
{
    int slot = learn(frame_with(&pic_, 0));
    ASSERT_GE(slot, 0);
    std::vector<MVMarkerInfo> truth_b = detect(frame_with(&pic_, 93), false);
    ASSERT_EQ(1u, truth_b.size());
    ASSERT_EQ(slot, truth_b[0].id);

    std::vector<MVMarkerInfo> a = detect(frame_with(&pic_, 85));
    ASSERT_EQ(1u, a.size());
    ASSERT_EQ(slot, a[0].id);
    ASSERT_NE(a[0].dir, truth_b[0].dir) << "fixture: the corner list should start elsewhere";

    std::vector<MVMarkerInfo> b = detect(frame_with(nullptr, 93));
    ASSERT_EQ(1u, b.size());
    EXPECT_EQ(slot, b[0].id);
    EXPECT_EQ(a[0].cf, b[0].cf);
    EXPECT_EQ(truth_b[0].dir, b[0].dir);
}

TEST_F(Detection, LostMarkerIsReportedForTwoFrames)
{
    int slot = learn(frame_with(&pic_, 0));
    ASSERT_GE(slot, 0);
    Frame seen = frame_with(&pic_, 10, 40, 20);
    add_marker(seen, nullptr, 0, -150, -60, 500);
    std::vector<MVMarkerInfo> t = detect(seen);
    ASSERT_EQ(2u, t.size());
    const MVMarkerInfo *known = t[0].id == slot ? &t[0] : &t[1];
    ASSERT_EQ(slot, known->id);

    // Only the unidentified marker stays: the known one is re-reported behind it.
    Frame rest = blank();
    add_marker(rest, nullptr, 0, -150, -60, 500);
    for (int frame = 1; frame <= 3; frame++) {
        std::vector<MVMarkerInfo> r = detect(rest);
        if (frame < 3) {
            ASSERT_EQ(2u, r.size()) << "frame t+" << frame;
            EXPECT_EQ(-1, r[0].id);
            EXPECT_EQ(0, std::memcmp(known, &r[1], sizeof(MVMarkerInfo)));
        } else {
            EXPECT_EQ(1u, r.size()) << "frame t+3";
        }
    }
}

TEST_F(Detection, StereoHistoriesStayApart)
{
    int slot = learn(frame_with(&pic_, 0));
    ASSERT_GE(slot, 0);
    std::vector<MVMarkerInfo> truth_b = detect(frame_with(&pic_, 93), false);
    ASSERT_EQ(1u, truth_b.size());

    ASSERT_EQ(slot, sdetect(frame_with(&pic_, 85), 1).at(0).id);
    // The right image has its own, empty history: no carry-over.
    std::vector<MVMarkerInfo> right = sdetect(frame_with(nullptr, 93), 0);
    ASSERT_EQ(1u, right.size());
    EXPECT_EQ(-1, right[0].id);
    // The left history still carries the identification over.
    std::vector<MVMarkerInfo> left = sdetect(frame_with(nullptr, 93), 1);
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(slot, left[0].id);
    EXPECT_EQ(truth_b[0].dir, left[0].dir);
    // Any other non-zero side is the left image, with the left history.
    EXPECT_EQ(slot, sdetect(frame_with(nullptr, 93), 2).at(0).id);
    // A marker missed once is forgotten; the single-camera history was never touched.
    EXPECT_TRUE(sdetect(blank(), 1).empty());
    EXPECT_EQ(-1, sdetect(frame_with(nullptr, 93), 1).at(0).id);
    EXPECT_EQ(0, mvMarkerHistoryNum);
}

TEST_F(Detection, LabelingFailureLeavesEverythingAsItWas)
{
    int slot = learn(frame_with(&pic_, 0));
    ASSERT_GE(slot, 0);
    ASSERT_EQ(1u, detect(frame_with(&pic_, 0)).size());
    MVTrackedMarker history[MV_MAX_HISTORY];
    std::memcpy(history, mvMarkerHistory, sizeof history);
    int history_num = mvMarkerHistoryNum;
    MVMarkerInfo2 *cands = mvLastCandidates;
    int last_num = mvLastMarkerNum;

    // Isolated dark pixels need more provisional labels than a label cell holds.
    Frame dots = blank();
    for (int y = 2; y < dots.height - 2; y += 2)
        for (int x = 2; x < dots.width - 2; x += 2) setPixel(dots, x, y, kBlack);
    MVMarkerInfo *info = reinterpret_cast<MVMarkerInfo *>(&history_num);
    MVMarkerInfo *untouched = info;
    int num = 7;
    EXPECT_EQ(-1, mvDetectMarker(dots.data(), kThresh, &info, &num));
    EXPECT_EQ(0, num);
    EXPECT_EQ(untouched, info);
    EXPECT_EQ(history_num, mvMarkerHistoryNum);
    EXPECT_EQ(0, std::memcmp(history, mvMarkerHistory, sizeof history));
    EXPECT_EQ(cands, mvLastCandidates);
    EXPECT_EQ(last_num, mvLastMarkerNum);
    for (int side = 0; side < 2; side++) {
        num = 7;
        EXPECT_EQ(-1, mvsDetectMarker(dots.data(), kThresh, &info, &num, side));
        EXPECT_EQ(0, num);
        num = 7;
        EXPECT_EQ(-1, mvsDetectMarkerLite(dots.data(), kThresh, &info, &num, side));
        EXPECT_EQ(0, num);
    }
    num = 7;
    EXPECT_EQ(-1, mvDetectMarkerLite(dots.data(), kThresh, &info, &num));
    EXPECT_EQ(0, num);
    EXPECT_EQ(untouched, info);
}

// ---- Pattern file writer ----

TEST_F(Detection, SavedPatternIdentifiesItsMarker)
{
    Frame f = frame_with(&pic_, 25, 30, -20, 450);
    std::vector<MVMarkerInfo> found = detect(f, false);
    ASSERT_EQ(1u, found.size());
    MVMarkerInfo *info = nullptr;
    int num = 0;
    ASSERT_EQ(0, mvDetectMarkerLite(f.data(), kThresh, &info, &num));
    // Over an older file, which is replaced.
    std::string path = temp_file("saved.patt");
    {
        std::ofstream old(path);
        old << std::string(5000, '7') << "\n";
    }
    ASSERT_EQ(0, mvSavePatt(f.data(), &info[0], path.c_str()));

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(196u, lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
        bool blank_line = i % 49 == 48;
        EXPECT_EQ(blank_line ? 0u : 64u, lines[i].size()) << "line " << i;
    }

    int slot = mvLoadPatt(path.c_str());
    ASSERT_GE(slot, 0);
    slots_.push_back(slot);
    std::vector<MVMarkerInfo> again = detect(f, false);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(slot, again[0].id);
    EXPECT_EQ(2, again[0].dir);
    EXPECT_NEAR(1.0, again[0].cf, 1e-9);
}

TEST_F(Detection, SaveRefusesRecordsNotAmongTheLatestCandidates)
{
    std::vector<MVMarkerInfo> old = detect(frame_with(&pic_, 0, -100, 0), false);
    ASSERT_EQ(1u, old.size());
    std::vector<MVMarkerInfo> now = detect(frame_with(&pic_, 0, 100, 0), false);
    ASSERT_EQ(1u, now.size());
    Frame f = frame_with(&pic_, 0, 100, 0);

    MVMarkerInfo moved = now[0];
    moved.pos[0] += 1e-9;
    MVMarkerInfo resized = now[0];
    resized.area += 1;
    const MVMarkerInfo *refused[] = {&old[0], &moved, &resized};
    for (const MVMarkerInfo *m : refused) {
        std::string path = temp_file("refused.patt");
        EXPECT_EQ(-1, mvSavePatt(f.data(), m, path.c_str()));
        EXPECT_NE(0, access(path.c_str(), F_OK));
    }
    EXPECT_EQ(-1, mvSavePatt(f.data(), &now[0], dir_.File("missing/dir.patt").c_str()));
    EXPECT_EQ(0, mvSavePatt(f.data(), &now[0], temp_file("ok.patt").c_str()));
}

// Only the first N candidates count, N being the number of records of the
// latest detection (fewer than the candidates when a line fit failed).
TEST_F(Detection, SaveSearchesOnlyTheHandedOutCount)
{
    std::vector<MVMarkerInfo> now = detect(frame_with(&pic_, 0), false);
    ASSERT_EQ(1u, now.size());
    MVMarkerInfo2 *cands = mvLastCandidates;
    int saved_num = mvLastMarkerNum;
    static MVMarkerInfo2 two[2];
    two[0] = cands[0];
    two[0].area += 10;
    two[1] = cands[0];
    int saved_cands = mvLastCandidateNum;
    mvLastCandidates = two;
    mvLastCandidateNum = 2;
    mvLastMarkerNum = 1;
    Frame f = frame_with(&pic_, 0);
    std::string path = temp_file("second.patt");
    EXPECT_EQ(-1, mvSavePatt(f.data(), &now[0], path.c_str()));
    mvLastMarkerNum = 2;
    EXPECT_EQ(0, mvSavePatt(f.data(), &now[0], path.c_str()));
    mvLastCandidates = cands;
    mvLastMarkerNum = saved_num;
    mvLastCandidateNum = saved_cands;
}

// A lost marker is re-reported from the history, but it has no candidate in
// this frame: its pattern cannot be written from it.
TEST_F(Detection, SaveRefusesReReportedRecords)
{
    int slot = learn(frame_with(&pic_, 0));
    ASSERT_GE(slot, 0);
    std::vector<MVMarkerInfo> seen = detect(frame_with(&pic_, 0));
    ASSERT_EQ(1u, seen.size());
    Frame empty = blank();
    std::vector<MVMarkerInfo> lost = detect(empty);
    ASSERT_EQ(1u, lost.size());
    ASSERT_EQ(slot, lost[0].id);
    std::string path = temp_file("lost.patt");
    EXPECT_EQ(-1, mvSavePatt(empty.data(), &lost[0], path.c_str()));
    EXPECT_NE(0, access(path.c_str(), F_OK));
}

} // namespace
