// The multi-marker library against a core whose answers the test chooses. The
// core's pose fits, pose products and inverses, its pattern slots and the
// heap are reached through link-time wraps (tests/multi/CMakeLists.txt): every
// call is noted in order, and a test may set the error a fit returns, so that
// each decision is driven exactly to its limit and seen from both sides.
// Without a script the wraps call straight through.
#include <MV/multi.h>
#include <MV/util.h>

#include "board_fixture.h"
#include "core_state.h"
#include "image_files.h"
#include "multi_internal.h"
#include "multi_test_fixture.h"
#include "pattern_internal.h"
#include "pose_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

struct Call {
    char kind = '?'; // S single fit, J joint fit, P pose product, I inverse,
                     // L load, F free, A activate, D deactivate (of a pattern)
    int index = -1;  // S: detection index; L, F, A, D: slot
    std::string name;
    double center[2] = {};
    double width = 0.0;
    double a[3][4] = {}, b[3][4] = {}; // P: operands; I: a, the pose inverted
    double rot[3][3] = {};             // J: the start rotation
    std::vector<std::array<double, 2>> pos2d;
    std::vector<std::array<double, 3>> pos3d;
};

struct Seam {
    bool record = false;
    const MVMarkerInfo *records = nullptr;
    std::map<int, double> single_err; // by detection index; the pose is the real fit's
    std::deque<double> joint_err;     // scripted joint fits in turn; none left: the real one
    int joint_calls = 0;
    std::vector<Call> calls;
    size_t fail_size = 0; // a request of exactly this size fails
    bool poison = false;  // fresh blocks are filled with 0xa5
};
Seam seam;

// The pose that scripted joint fit number c (from 1) writes, and whose
// rotation it leaves as the refined rotation.
void scriptedPose(int c, double t[3][4])
{
    double r[3][3];
    posefix::axisRotation(1.0, 2.0, 3.0, posefix::deg(5.0 * c), r);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) t[i][j] = r[i][j];
    }
    t[0][3] = 10.0 * c;
    t[1][3] = -5.0 * c;
    t[2][3] = 400.0 + c;
}

} // namespace

extern "C" {
double __real_mvGetTransMat(MVMarkerInfo *info, double center[2], double width, double conv[3][4]);
double __real_mvGetTransMat4(double rot[3][3], double ppos2d[][2], double ppos3d[][3], int num,
                             double conv[3][4]);
int __real_mvUtilMatMul(double a[3][4], double b[3][4], double result[3][4]);
int __real_mvUtilMatInv(double s[3][4], double result[3][4]);
int __real_mvLoadPatt(const char *filename);
int __real_mvFreePatt(int patt_no);
int __real_mvActivatePatt(int patt_no);
int __real_mvDeactivatePatt(int patt_no);
void *__real_malloc(size_t size);

double __wrap_mvGetTransMat(MVMarkerInfo *info, double center[2], double width, double conv[3][4])
{
    double err = __real_mvGetTransMat(info, center, width, conv);
    if (!seam.record) return err;
    Call c;
    c.kind = 'S';
    c.index = static_cast<int>(info - seam.records);
    c.center[0] = center[0];
    c.center[1] = center[1];
    c.width = width;
    seam.calls.push_back(c);
    auto forced = seam.single_err.find(c.index);
    return forced != seam.single_err.end() ? forced->second : err;
}

double __wrap_mvGetTransMat4(double rot[3][3], double ppos2d[][2], double ppos3d[][3], int num,
                             double conv[3][4])
{
    if (!seam.record) return __real_mvGetTransMat4(rot, ppos2d, ppos3d, num, conv);
    Call c;
    c.kind = 'J';
    std::memcpy(c.rot, rot, sizeof c.rot);
    for (int i = 0; i < num; i++) {
        c.pos2d.push_back({ppos2d[i][0], ppos2d[i][1]});
        c.pos3d.push_back({ppos3d[i][0], ppos3d[i][1], ppos3d[i][2]});
    }
    seam.calls.push_back(c);
    seam.joint_calls++;
    if (seam.joint_err.empty()) return __real_mvGetTransMat4(rot, ppos2d, ppos3d, num, conv);
    const double err = seam.joint_err.front();
    seam.joint_err.pop_front();
    scriptedPose(seam.joint_calls, conv);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) rot[i][j] = conv[i][j];
    }
    return err;
}

int __wrap_mvUtilMatMul(double a[3][4], double b[3][4], double result[3][4])
{
    if (seam.record) {
        Call c;
        c.kind = 'P';
        std::memcpy(c.a, a, sizeof c.a);
        std::memcpy(c.b, b, sizeof c.b);
        seam.calls.push_back(c);
    }
    return __real_mvUtilMatMul(a, b, result);
}

int __wrap_mvUtilMatInv(double s[3][4], double result[3][4])
{
    if (seam.record) {
        Call c;
        c.kind = 'I';
        std::memcpy(c.a, s, sizeof c.a);
        seam.calls.push_back(c);
    }
    return __real_mvUtilMatInv(s, result);
}

int __wrap_mvLoadPatt(const char *filename)
{
    const int slot = __real_mvLoadPatt(filename);
    if (seam.record) {
        Call c;
        c.kind = 'L';
        c.index = slot;
        c.name = filename;
        seam.calls.push_back(c);
    }
    return slot;
}

namespace {
void noteSlot(char kind, int slot)
{
    if (!seam.record) return;
    Call c;
    c.kind = kind;
    c.index = slot;
    seam.calls.push_back(c);
}
} // namespace

int __wrap_mvFreePatt(int patt_no)
{
    noteSlot('F', patt_no);
    return __real_mvFreePatt(patt_no);
}

int __wrap_mvActivatePatt(int patt_no)
{
    noteSlot('A', patt_no);
    return __real_mvActivatePatt(patt_no);
}

int __wrap_mvDeactivatePatt(int patt_no)
{
    noteSlot('D', patt_no);
    return __real_mvDeactivatePatt(patt_no);
}

void *__wrap_malloc(size_t size)
{
    if (seam.fail_size != 0 && size == seam.fail_size) return nullptr;
    void *p = __real_malloc(size);
    if (seam.poison && p != nullptr) std::memset(p, 0xa5, size);
    return p;
}
} // extern "C"

namespace {

using mvtest::kBoardMarkers;
using mvtest::kPatternDir;
using mvtest::loadedSlots;
using mvtest::openFiles;
using mvtest::samePose;

const double kAbove2 = std::nextafter(2.0, 3.0);
const double kBelow10 = std::nextafter(10.0, 0.0);
const double kBelow20 = std::nextafter(20.0, 0.0);
const double kBelow25 = std::nextafter(25.0, 0.0);

bool sameRot(const double r[3][3], const double t[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (r[i][j] != t[i][j]) return false;
    return true;
}

class ScriptedCore : public mvtest::BoardAtTruth {
protected:
    void SetUp() override
    {
        seam = Seam();
        BoardAtTruth::SetUp();
    }
    void TearDown() override { seam = Seam(); }

    double estimate(std::vector<MVMarkerInfo> &rec)
    {
        seam.calls.clear();
        seam.joint_calls = 0;
        seam.records = rec.data();
        seam.record = true;
        const double err = mvMultiGetTransMat(rec.data(), static_cast<int>(rec.size()), config);
        seam.record = false;
        return err;
    }

    // The calls of the last estimate as letters: R the relabel step's
    // prediction of a marker, M the seed's object pose, S a single-marker
    // fit, J a joint fit.
    std::string callLetters() const
    {
        std::string s;
        for (const Call &c : seam.calls) {
            char k = c.kind;
            if (k == 'P') {
                k = '?';
                for (int i = 0; i < config->marker_num; i++) {
                    if (samePose(c.b, config->marker[i].trans)) k = 'R';
                    if (samePose(c.b, config->marker[i].inv_trans)) k = 'M';
                }
            }
            s += k;
        }
        return s;
    }
    std::vector<const Call *> callsOf(char kind) const
    {
        std::vector<const Call *> out;
        for (const Call &c : seam.calls)
            if (c.kind == kind) out.push_back(&c);
        return out;
    }
};

// Which detection serves which marker: confidence from 0.7, a single-marker
// error of at most 2.0 (a failed fit none), and the joint fit's points: four
// per serving marker in configuration order, object corner k with detected
// vertex (4 - dir + k) mod 4.
TEST_F(ScriptedCore, TheMarkersThatServeAndTheirPointsInConfigurationOrder)
{
    // The records hold markers 3, 0, 5, 1, 4, 2 in this order.
    const std::vector<int> order = {3, 0, 5, 1, 4, 2};
    const struct Case {
        const char *what;
        int record;  // the record changed
        double cf;   // its confidence
        double err;  // the error its single fit returns (NAN: the real one)
        bool serves; // whether its marker serves
    } cases[] = {
        {"a fit of exactly 2.0", 5, 1.0, 2.0, true},
        {"a fit just above 2.0", 5, 1.0, kAbove2, false},
        {"a fit of 0", 1, 1.0, 0.0, true},
        {"a failed fit", 1, 1.0, -1.0, false},
        {"confidence exactly 0.7", 3, 0.7, NAN, true},
        {"confidence just below 0.7", 3, std::nextafter(0.7, 0.0), NAN, false},
        {"confidence 0.69", 3, 0.69, NAN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MVMarkerInfo> rec = records(order);
        rec[c.record].cf = c.cf;
        seam.single_err.clear();
        if (!std::isnan(c.err)) seam.single_err[c.record] = c.err;
        config->prev_valid = 0;
        EXPECT_GE(estimate(rec), 0.0);

        // The single fits: every marker with a detection at 0.7 or more, in
        // configuration order, with its own centre and width.
        std::vector<int> fitted, serving;
        for (int i = 0; i < kBoardMarkers; i++) {
            const int j =
                static_cast<int>(std::find(order.begin(), order.end(), i) - order.begin());
            if (j != c.record || c.cf >= 0.7) fitted.push_back(i);
            if (j != c.record || c.serves) serving.push_back(i);
            EXPECT_EQ(config->marker[i].info_index, (j != c.record || c.serves) ? j : -1)
                << "marker " << i;
        }
        std::vector<const Call *> singles = callsOf('S');
        ASSERT_EQ(singles.size(), fitted.size());
        for (size_t n = 0; n < fitted.size(); n++) {
            const MVMultiMarker &m = config->marker[fitted[n]];
            const int j =
                static_cast<int>(std::find(order.begin(), order.end(), fitted[n]) - order.begin());
            EXPECT_EQ(singles[n]->index, j);
            EXPECT_EQ(singles[n]->width, m.width);
            EXPECT_EQ(singles[n]->center[0], m.center[0]);
            EXPECT_EQ(singles[n]->center[1], m.center[1]);
        }

        std::vector<const Call *> joints = callsOf('J');
        ASSERT_GE(joints.size(), 1u);
        const Call &jc = *joints[0];
        ASSERT_EQ(jc.pos2d.size(), 4 * serving.size());
        size_t p = 0;
        for (int i : serving) {
            const MVMultiMarker &m = config->marker[i];
            ASSERT_GE(m.info_index, 0) << "marker " << i;
            const MVMarkerInfo &d = rec[m.info_index];
            for (int k = 0; k < 4; k++, p++) {
                const int v = (4 - d.dir + k) % 4;
                EXPECT_EQ(jc.pos2d[p][0], d.vertex[v][0]) << "marker " << i << " corner " << k;
                EXPECT_EQ(jc.pos2d[p][1], d.vertex[v][1]) << "marker " << i << " corner " << k;
                for (int r = 0; r < 3; r++) EXPECT_EQ(jc.pos3d[p][r], m.pos3d[k][r]);
            }
        }
    }
}

// The seed of the joint fit without a previous pose: the first visible
// marker, replaced only by a strictly larger detected area; its object pose is
// its own fit times its inv_trans, and the joint fit starts from that rotation.
TEST_F(ScriptedCore, TheSeedIsTheLargestVisibleMarkerTheEarlierOnEqualAreas)
{
    const struct Case {
        const char *what;
        int area[kBoardMarkers]; // of the record of marker i
        int hidden;              // a marker whose fit errs above 2.0, -1 none
        int seed;
    } cases[] = {
        {"equal areas", {900, 900, 900, 900, 900, 900}, -1, 0},
        {"no area at all", {0, 0, 0, 0, 0, 0}, -1, 0},
        {"one larger", {900, 900, 900, 901, 900, 900}, -1, 3},
        {"two largest equal", {900, 900, 950, 900, 950, 900}, -1, 2},
        {"the largest not visible", {900, 900, 950, 990, 900, 900}, 3, 2},
        {"the first not visible", {990, 900, 900, 900, 900, 900}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MVMarkerInfo> rec = records({0, 1, 2, 3, 4, 5});
        for (int i = 0; i < kBoardMarkers; i++) rec[i].area = c.area[i];
        seam.single_err.clear();
        if (c.hidden >= 0) seam.single_err[c.hidden] = 2.5;
        seam.joint_err = {5.0};
        config->prev_valid = 0;
        EXPECT_EQ(estimate(rec), 5.0);
        ASSERT_EQ(callLetters(), std::string(kBoardMarkers, 'S') + "MJ");

        MVMultiMarker &m = config->marker[c.seed];
        double own[3][4], start[3][4];
        ASSERT_GE(__real_mvGetTransMat(&rec[c.seed], m.center, m.width, own), 0.0);
        __real_mvUtilMatMul(own, config->marker[c.seed].inv_trans, start);
        const Call &product = *callsOf('P')[0];
        EXPECT_TRUE(samePose(product.a, own));
        EXPECT_TRUE(samePose(product.b, m.inv_trans));
        EXPECT_TRUE(sameRot(callsOf('J')[0]->rot, start));
    }
}

// The joint fits and what is kept of them: a retry from the first try's
// rotation while an error is 10.0 or more, the previous pose accepted below
// 20.0, the seed's fit taken only when strictly better, and prev_valid 1
// below 10.0 (or after an accepted previous-pose fit).
TEST_F(ScriptedCore, JointFitsAreRetriedAcceptedAndChosenAtTheirLimits)
{
    const std::string singles(kBoardMarkers, 'S'), relabel(kBoardMarkers, 'R');
    const struct Case {
        const char *what;
        int prev_valid;
        std::vector<double> joint; // the errors of the joint fits in turn
        double single;             // every single fit's error (NAN: the real one)
        std::string calls;         // after the single fits
        double err;
        int kept; // the joint fit whose pose ends in trans, 0 none
        int prev_valid_after;
    } cases[] = {
        {"seed good at once", 0, {5.0}, NAN, "MJ", 5.0, 1, 1},
        {"seed just below 10", 0, {kBelow10}, NAN, "MJ", kBelow10, 1, 1},
        {"seed at 10 is retried", 0, {10.0, 9.0}, NAN, "MJJ", 9.0, 2, 1},
        {"a retry of 10 clears", 0, {12.0, 10.0}, NAN, "MJJ", 10.0, 2, 0},
        {"a retry just below 10", 0, {12.0, kBelow10}, NAN, "MJJ", kBelow10, 2, 1},
        {"the retry is kept even if worse", 0, {12.0, 15.0}, NAN, "MJJ", 15.0, 2, 0},
        {"previous pose good at once", 1, {5.0}, NAN, "J", 5.0, 1, 1},
        {"previous pose just below 10", 1, {kBelow10}, NAN, "J", kBelow10, 1, 1},
        {"previous pose 15 after a retry", 1, {10.0, 15.0}, NAN, "JJ", 15.0, 2, 1},
        {"previous pose just below 20", 1, {12.0, kBelow20}, NAN, "JJ", kBelow20, 2, 1},
        {"previous pose of 20 tries the seed", 1, {12.0, 20.0, 5.0}, NAN, "JJMJ", 5.0, 3, 1},
        {"seed worse than the previous pose",
         1,
         {25.0, 25.0, 30.0, 30.0},
         NAN,
         "JJMJJ",
         25.0,
         2,
         0},
        {"seed as good as the previous pose",
         1,
         {25.0, 25.0, 30.0, 25.0},
         NAN,
         "JJMJJ",
         25.0,
         2,
         0},
        {"seed just better", 1, {25.0, 25.0, 30.0, kBelow25}, NAN, "JJMJJ", kBelow25, 4, 0},
        {"seed good after the previous pose", 1, {30.0, 21.0, 9.0}, NAN, "JJMJ", 9.0, 3, 1},
        {"no marker visible", 1, {}, 2.5, "", -1.0, 0, 0},
        {"no marker visible, no previous pose", 0, {}, 2.5, "", -1.0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MVMarkerInfo> rec = records({0, 1, 2, 3, 4, 5});
        for (MVMarkerInfo &r : rec) r.area = 1000;
        rec[4].area = 1100; // marker 4 seeds
        std::memcpy(config->trans, truth, sizeof truth);
        config->prev_valid = c.prev_valid;
        seam.single_err.clear();
        if (!std::isnan(c.single))
            for (int j = 0; j < kBoardMarkers; j++) seam.single_err[j] = c.single;
        seam.joint_err.assign(c.joint.begin(), c.joint.end());

        EXPECT_EQ(estimate(rec), c.err);
        const std::string calls = callLetters();
        EXPECT_EQ(calls, (c.prev_valid ? relabel : "") + singles + c.calls);
        if (calls != (c.prev_valid ? relabel : "") + singles + c.calls) continue;
        EXPECT_EQ(config->prev_valid, c.prev_valid_after);
        double want[3][4];
        if (c.kept > 0) scriptedPose(c.kept, want);
        else std::memcpy(want, truth, sizeof want);
        EXPECT_TRUE(samePose(config->trans, want)) << "kept " << c.kept;

        // Each joint fit starts from the previous pose's rotation, from the
        // seed's, or (a retry) from the rotation the try before it left.
        const std::vector<const Call *> joints = callsOf('J');
        double seed_start[3][4];
        const std::vector<const Call *> products = callsOf('P');
        if (!products.empty()) {
            Call last = *products.back();
            __real_mvUtilMatMul(last.a, last.b, seed_start);
        }
        int n = 0;
        char before = ' ';
        for (char k : c.calls) {
            if (k == 'J') {
                const Call &jc = *joints[n];
                EXPECT_EQ(jc.pos2d.size(), 4u * kBoardMarkers);
                double prior[3][4];
                if (before == 'J') scriptedPose(n, prior);
                else if (before == 'M') std::memcpy(prior, seed_start, sizeof prior);
                else std::memcpy(prior, truth, sizeof prior);
                EXPECT_TRUE(sameRot(jc.rot, prior)) << "joint fit " << n + 1;
                n++;
            }
            before = k;
        }
        if (c.calls.find('M') != std::string::npos) {
            EXPECT_TRUE(samePose(products.back()->b, config->marker[4].inv_trans));
        }
    }
}

// The relabel step runs first, predicting every configured marker in array
// order from the previous pose, and only when there is one.
TEST_F(ScriptedCore, TheRelabelStepPredictsEveryMarkerFromThePreviousPoseFirst)
{
    std::vector<MVMarkerInfo> rec = records({5, 4, 3, 2, 1, 0});
    std::memcpy(config->trans, truth, sizeof truth);
    config->prev_valid = 1;
    seam.joint_err = {5.0};
    estimate(rec);
    ASSERT_EQ(callLetters().substr(0, kBoardMarkers), std::string(kBoardMarkers, 'R'));
    for (int i = 0; i < kBoardMarkers; i++) {
        EXPECT_TRUE(samePose(seam.calls[i].a, truth)) << i;
        EXPECT_TRUE(samePose(seam.calls[i].b, config->marker[i].trans)) << i;
    }
}

// The reader: per marker in file order its pattern, then the inverse of its
// pose as read; activation, deactivation and release in array order.
TEST_F(ScriptedCore, TheReaderLoadsAndInvertsInFileOrderAndSwitchesSlotsInArrayOrder)
{
    mvtest::TempDir dir;
    const std::string path = dir.File("three.dat");
    const char *names[3] = {"patt.kite", "patt.flag", "patt.key"};
    FILE *fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    for (int i = 0; i < 3; i++) {
        if (i == 0) std::fprintf(fp, "3\n");
        std::fprintf(fp, "%s%s\n50\n0 0\n1 0 0 %d\n0 1 0 %d\n0 0 1 0\n", kPatternDir.c_str(),
                     names[i], 10 * i + 5, -7 * i);
    }
    std::fclose(fp);
    // A slot taken before: the configuration's slots do not start at 0.
    const int other = mvLoadPatt((kPatternDir + "patt.ring").c_str());
    ASSERT_GE(other, 0);

    seam.record = true;
    seam.poison = true; // fresh memory is not zero
    MVMultiConfig *c = mvMultiReadConfigFile(path.c_str());
    seam.poison = false;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->prev_valid, 0);
    std::string letters;
    for (const Call &call : seam.calls) letters += call.kind;
    EXPECT_EQ(letters, "LILILI");
    for (int i = 0; i < 3 && 2 * i + 1 < static_cast<int>(seam.calls.size()); i++) {
        EXPECT_EQ(seam.calls[2 * i].name, kPatternDir + names[i]);
        EXPECT_EQ(seam.calls[2 * i].index, c->marker[i].patt_id);
        EXPECT_TRUE(samePose(seam.calls[2 * i + 1].a, c->marker[i].trans));
        double inv[3][4];
        __real_mvUtilMatInv(c->marker[i].trans, inv);
        EXPECT_TRUE(samePose(c->marker[i].inv_trans, inv));
    }

    const struct {
        int (*call)(MVMultiConfig *);
        char kind;
    } switches[] = {{mvMultiDeactivate, 'D'}, {mvMultiActivate, 'A'}, {mvMultiFreeConfig, 'F'}};
    int slots[3];
    for (int i = 0; i < 3; i++) slots[i] = c->marker[i].patt_id;
    for (const auto &s : switches) {
        seam.calls.clear();
        EXPECT_EQ(s.call(c), 0);
        ASSERT_EQ(seam.calls.size(), 3u) << s.kind;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(seam.calls[i].kind, s.kind);
            EXPECT_EQ(seam.calls[i].index, slots[i]) << s.kind;
        }
    }
    seam.record = false;
    EXPECT_EQ(mvPatternSlotState[other], MV_PATT_ACTIVE);
    mvFreePatt(other);
}

// Allocations: the record of a configuration that cannot be had gives NULL,
// with every pattern of the file freed and the file closed; the marker array,
// the estimate's point lists and the relabel step's predictions end the
// process with code 1 after "malloc error!!".
TEST_F(ScriptedCore, AllocationFailures)
{
    mvtest::TempDir dir;
    const std::string path = dir.File("board.dat");
    ASSERT_TRUE(mvtest::WriteBytes(path, mvtest::boardConfigText(kPatternDir)));

    const int slots = loadedSlots(), files = openFiles();
    seam.fail_size = sizeof(MVMultiConfig);
    MVMultiConfig *none = mvMultiReadConfigFile(path.c_str());
    seam.fail_size = 0;
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(loadedSlots(), slots);
    EXPECT_EQ(openFiles(), files);

    const struct Case {
        const char *what;
        size_t size;
        int prev_valid; // -1: the read, else the estimate's
    } cases[] = {
        {"marker array", sizeof(MVMultiMarker) * kBoardMarkers, -1},
        {"image points", sizeof(double[2]) * 4 * kBoardMarkers, 0},
        {"object points", sizeof(double[3]) * 4 * kBoardMarkers, 0},
        {"predictions", sizeof(MVMultiPrediction) * kBoardMarkers, 1},
    };
    for (const Case &c : cases) {
        std::vector<MVMarkerInfo> rec = records({0, 1, 2, 3, 4, 5});
        std::memcpy(config->trans, truth, sizeof truth);
        mvtest::ChildResult r = mvtest::RunInChild([&] {
            config->prev_valid = c.prev_valid;
            seam.fail_size = c.size;
            if (c.prev_valid < 0) return mvMultiReadConfigFile(path.c_str()) == nullptr ? 2 : 3;
            mvMultiGetTransMat(rec.data(), kBoardMarkers, config);
            return 4;
        });
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_EQ(r.out, "malloc error!!\n") << c.what;
    }
}

} // namespace
