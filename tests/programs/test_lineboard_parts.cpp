// lineboard's grid set-up, fitting view and camera fit, reached through the
// program's library. The view's OpenGL calls are wrapped (-Wl,--wrap) and
// recorded instead of drawn; the fit's mvParamGet is wrapped too and records
// the point pairs it is handed before it fits them.
#include "image_files.h"
#include "lineboard_state.h"

#include <MV/param.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct GlCall {
    char kind; // 'c' colour, 'w' line width, 'b' begin, 'e' end, 'v' vertex
    float v[3];
};
std::vector<GlCall> gl_calls;

struct FitInput {
    std::vector<std::array<double, 3>> world;
    std::vector<std::array<double, 2>> screen;
};
std::vector<FitInput> fit_inputs;

} // namespace

// Exported: the linker points the references of the shared libraries linked
// in (GLUT, GLU) at the wrappers too.
#define MV_WRAPPER __attribute__((visibility("default")))

extern "C" {
MV_WRAPPER void __wrap_glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    gl_calls.push_back({'c', {r, g, b}});
}
MV_WRAPPER void __wrap_glLineWidth(GLfloat w)
{
    gl_calls.push_back({'w', {w, 0, 0}});
}
MV_WRAPPER void __wrap_glBegin(GLenum mode)
{
    gl_calls.push_back({'b', {static_cast<float>(mode), 0, 0}});
}
MV_WRAPPER void __wrap_glEnd(void)
{
    gl_calls.push_back({'e', {0, 0, 0}});
}
MV_WRAPPER void __wrap_glVertex2f(GLfloat x, GLfloat y)
{
    gl_calls.push_back({'v', {x, y, 0}});
}

int __real_mvParamGet(double global[][3], double screen[][2], int num, double mat[3][4]);
MV_WRAPPER int __wrap_mvParamGet(double global[][3], double screen[][2], int num, double mat[3][4])
{
    FitInput in;
    for (int i = 0; i < num; i++) {
        in.world.push_back({global[i][0], global[i][1], global[i][2]});
        in.screen.push_back({screen[i][0], screen[i][1]});
    }
    fit_inputs.push_back(in);
    return __real_mvParamGet(global, screen, num, mat);
}
}

namespace {

// The parts end the program on their refusals. A test that does not expect
// that must not pass by ending early with status 0: while one runs, an exit
// fails the test program.
bool exit_fails = false;
void failOnExit()
{
    if (!exit_fails) return;
    std::fputs("\nthe program ended inside a test\n", stderr);
    std::fflush(stderr);
    _exit(1);
}
const int kExitGuard = std::atexit(failOnExit);

// Any normal end: the status of error ends is not what these tests check.
bool exited(int status)
{
    return WIFEXITED(status);
}

const int kXsize = 320, kYsize = 200;
const double kDist[4] = {150.0, 110.0, 40.0, 0.97};

std::unique_ptr<LineBoardState> newBoard()
{
    std::unique_ptr<LineBoardState> lb(new LineBoardState());
    lb->xsize = kXsize;
    lb->ysize = kYsize;
    lb->param.xsize = kXsize;
    lb->param.ysize = kYsize;
    for (int k = 0; k < 4; k++) lb->param.dist_factor[k] = kDist[k];
    return lb;
}

class LineboardParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)kExitGuard;
        gl_calls.clear();
        fit_inputs.clear();
        exit_fails = true;
    }
    void TearDown() override { exit_fails = false; }

    // Standard input from now on reads `answers`.
    void answer(const std::string &answers)
    {
        const std::string path = dir_.File("answers.txt");
        ASSERT_TRUE(mvtest::WriteBytes(path, answers));
        ASSERT_NE(nullptr, std::freopen(path.c_str(), "r", stdin));
    }

    mvtest::TempDir dir_;
};

// In a death test's child: no guard, and what the program prints goes to
// standard error, where the test looks for it.
void asChild()
{
    exit_fails = false;
    std::fflush(stdout);
    dup2(2, 1);
}

// ---- Grid set-up ----

struct GridCase {
    const char *name;
    const char *answers;
    int hno, vno, iter;
    double dist1, dist2;
};

void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineGridSetup : public LineboardParts, public ::testing::WithParamInterface<GridCase> {};

// The prompts show the defaults whatever is typed; the kinds of the lines
// (horizontal first) and the board coordinates of every crossing of a
// horizontal with a vertical line; every other entry of the table unset.
TEST_P(LineGridSetup, TablesFromTheAnswers)
{
    const GridCase &c = GetParam();
    answer(c.answers);
    auto lb = newBoard();
    lb->line_num = lb->iter_num = -7;
    ::testing::internal::CaptureStdout();
    setupLineGrid(&lb->line_num, &lb->iter_num, lb->line_dir, lb->inter_coord);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("Number of horizontal lines (7): Number of vertical lines (9): "
              "Number of iteration (5): Distance among lines (40.000000): "
              "Distance to move (100.000000): ",
              out);

    ASSERT_EQ(c.hno + c.vno, lb->line_num);
    ASSERT_EQ(c.iter, lb->iter_num);
    for (int i = 0; i < lb->line_num; i++) EXPECT_EQ(i < c.hno ? 0 : 1, lb->line_dir[i]) << i;
    int set = 0, wrong = 0;
    for (int i = 0; i < MV_LINE_MAX_ITER; i++)
        for (int j = 0; j < MV_LINE_MAX; j++)
            for (int k = 0; k < MV_LINE_MAX; k++) {
                const int v = k - c.hno;
                const bool crossing = i < c.iter && j < c.hno && v >= 0 && v < c.vno;
                const double want[3] = {crossing ? v * c.dist1 : kUnset,
                                        crossing ? j * c.dist1 : kUnset,
                                        crossing ? i * c.dist2 : kUnset};
                set += crossing;
                for (int m = 0; m < 3; m++)
                    if (lb->inter_coord[i][j][k][m] != want[m] && wrong++ < 5)
                        ADD_FAILURE()
                            << "inter_coord[" << i << "][" << j << "][" << k << "][" << m
                            << "] = " << lb->inter_coord[i][j][k][m] << ", want " << want[m];
            }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(c.iter * c.hno * c.vno, set);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LineGridSetup,
    ::testing::Values(
        GridCase{"Defaults", "\n\n\n\n\n", 7, 9, 5, 40.0, 100.0},
        GridCase{"Typed", "3\n4\n2\n12.5\n30\n", 3, 4, 2, 12.5, 30.0},
        GridCase{"UnreadableKeepsTheDefaults", "x\n.\nfive\nabc\n-\n", 7, 9, 5, 40.0, 100.0},
        GridCase{"OneLineOfEachAndOnePosition", "1\n1\n1\n\n\n", 1, 1, 1, 40.0, 100.0},
        GridCase{"TwentySixLinesAndTenPositions", "13\n13\n10\n\n\n", 13, 13, 10, 40.0, 100.0}),
    [](const ::testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

// ---- The current line's part inside the image ----

struct SegmentCase {
    const char *name;
    double theta;
    double px, py;  // a point of the line, which gives rho
    int nudge;      // rho moved by this many steps to the next double up
    int result;     // of updateCurrentSegment
    double want[4]; // x1, y1, x2, y2
};

void PrintTo(const SegmentCase &c, std::ostream *os)
{
    *os << c.name;
}

class CurrentSegment : public LineboardParts, public ::testing::WithParamInterface<SegmentCase> {};

// The rho of a line of the program through (px, py).
double rhoThrough(double theta, double px, double py, int nudge)
{
    const double t = theta * kPi / 180.0;
    double rho = px * std::cos(t) + py * std::sin(t);
    for (int i = 0; i < nudge; i++) rho = std::nextafter(rho, 1e9);
    return rho;
}

// Degrees of the normal of the line through (x0, y0) and (x1, y1).
double normalAngle(double x0, double y0, double x1, double y1)
{
    return std::atan2(x1 - x0, -(y1 - y0)) * 180.0 / kPi;
}

// The crossings with the pixel rectangle, both ends of each range included,
// taken in the order top, left, bottom (first end) and bottom, left, right
// (second end). The previous record shows where a field is kept.
TEST_P(CurrentSegment, EndsOnTheBorders)
{
    const SegmentCase &c = GetParam();
    auto lb = newBoard();
    lb->theta = c.theta;
    lb->rho = rhoThrough(c.theta, c.px, c.py, c.nudge);
    lb->cur_seg = {-5.0, -6.0, -7.0, -8.0};
    EXPECT_EQ(c.result, updateCurrentSegment(lb.get()));
    const double got[4] = {lb->cur_seg.x1, lb->cur_seg.y1, lb->cur_seg.x2, lb->cur_seg.y2};
    const char *names[4] = {"x1", "y1", "x2", "y2"};
    for (int k = 0; k < 4; k++) EXPECT_NEAR(c.want[k], got[k], 1e-3) << names[k];
}

const double kR = kXsize - 1, kB = kYsize - 1; // right column, bottom row

INSTANTIATE_TEST_SUITE_P(
    Lines, CurrentSegment,
    ::testing::Values(
        SegmentCase{"UprightAtTheLeftColumn", 0.0, 0.0, 0.0, 0, 0, {0, 0, 0, kB}},
        SegmentCase{"UprightAtTheRightColumn", 0.0, kR, 0.0, 0, 0, {kR, 0, kR, kB}},
        SegmentCase{"UprightLeftOfTheImage", 0.0, -0.5, 0.0, 0, 2, {-5, -6, -7, -1}},
        SegmentCase{"UprightRightOfTheImage", 0.0, kR + 0.5, 0.0, 0, 2, {-5, -6, -7, -1}},
        SegmentCase{"LevelAcross", 90.0, 0.0, 100.0, 0, 0, {0, 100, kR, 100}},
        SegmentCase{"TopToBottom", normalAngle(100, 0, 150, kB), 100, 0, 0, 0, {100, 0, 150, kB}},
        SegmentCase{"TopToLeft", normalAngle(60, 0, 0, 40), 60, 0, 0, 0, {60, 0, 0, 40}},
        SegmentCase{"TopToRight", normalAngle(300, 0, kR, 50), 300, 0, 0, 0, {300, 0, kR, 50}},
        SegmentCase{"LeftToBottom", normalAngle(0, 120, 60, kB), 0, 120, 0, 0, {0, 120, 60, kB}},
        SegmentCase{"LeftToRight", normalAngle(0, 50, kR, 150), 0, 50, 0, 0, {0, 50, kR, 150}},
        SegmentCase{
            "BottomToRight", normalAngle(250, kB, kR, 150), 250, kB, 0, 0, {250, kB, kR, 150}},
        // Through the top-left corner both the top and the left crossing are
        // 0: the bottom one is taken before the left one, the left one
        // before the right one.
        SegmentCase{"CornerToBottom", normalAngle(0, 0, 200, kB), 0, 0, 0, 0, {0, 0, 200, kB}},
        SegmentCase{"CornerToRight", normalAngle(0, 0, kR, 150), 0, 0, 0, 0, {0, 0, 0, 0}},
        SegmentCase{"Outside", 30.0, -60.0, -60.0, 0, 2, {-5, -6, -7, -1}},
        // Touching the image at its top-right corner only, pushed out by one
        // step: of its crossings only the top one lands inside.
        SegmentCase{"OneCrossingOnly", -50.0, kR, 0.0, 1, 1, {kR, 0, -7, -1}}),
    [](const ::testing::TestParamInfo<SegmentCase> &info) { return std::string(info.param.name); });

// ---- Drawing a line through the distortion ----

struct DrawCase {
    const char *name;
    double x1, x2, y1, y2; // in the order drawLineSegment takes them
    bool by_rows;          // sampled along y (steep lines), else along x
};

void PrintTo(const DrawCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineSegmentDrawing : public LineboardParts, public ::testing::WithParamInterface<DrawCase> {};

// The whole line, 20 pixels beyond each edge of the window every 10 pixels,
// each ideal point moved through the typed distortion and turned into window
// rows counted upwards; one strip of width 1.
TEST_P(LineSegmentDrawing, SampledAcrossTheWindow)
{
    const DrawCase &c = GetParam();
    auto lb = newBoard();
    drawLineSegment(lb.get(), c.x1, c.x2, c.y1, c.y2);

    const double a = c.y2 - c.y1, b = c.x1 - c.x2, cc = c.y1 * c.x2 - c.x1 * c.y2;
    std::vector<std::array<double, 2>> want;
    const int last = c.by_rows ? kYsize + 20 : kXsize + 20;
    for (int s = -20; s <= last; s += 10) {
        const double ix = c.by_rows ? -(b * s + cc) / a : s;
        const double iy = c.by_rows ? s : -(a * s + cc) / b;
        double ox, oy;
        mvParamIdeal2Observ(kDist, ix, iy, &ox, &oy);
        want.push_back({ox, kYsize - 1 - oy});
    }
    ASSERT_EQ(want.size() + 3, gl_calls.size());
    EXPECT_EQ('w', gl_calls[0].kind);
    EXPECT_EQ(1.0f, gl_calls[0].v[0]);
    EXPECT_EQ('b', gl_calls[1].kind);
    EXPECT_EQ(static_cast<float>(GL_LINE_STRIP), gl_calls[1].v[0]);
    for (size_t i = 0; i < want.size(); i++) {
        ASSERT_EQ('v', gl_calls[2 + i].kind) << i;
        EXPECT_NEAR(want[i][0], gl_calls[2 + i].v[0], 1e-3) << i;
        EXPECT_NEAR(want[i][1], gl_calls[2 + i].v[1], 1e-3) << i;
    }
    EXPECT_EQ('e', gl_calls.back().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineSegmentDrawing,
    ::testing::Values(DrawCase{"Steep", 100, 130, 0, kB, true},
                      DrawCase{"Shallow", 0, kR, 60, 90, false},
                      DrawCase{"FortyFiveDegrees", 10, 60, 20, 70, true},
                      DrawCase{"FortyFiveDegreesFalling", 10, 60, 70, 20, true},
                      DrawCase{"Upright", 150, 150, 0, kB, true},
                      DrawCase{"Level", 0, kR, 100, 100, false}),
    [](const ::testing::TestParamInfo<DrawCase> &info) { return std::string(info.param.name); });

// The calls of drawLineSegment for one record, as the reference for the views.
std::vector<GlCall> drawnAs(const LineBoardState *lb, const MVLineRecord &r)
{
    std::vector<GlCall> saved;
    saved.swap(gl_calls);
    drawLineSegment(lb, r.x1, r.x2, r.y1, r.y2);
    saved.swap(gl_calls);
    return saved;
}

void expectCalls(const std::vector<GlCall> &want, const std::vector<GlCall> &got)
{
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(want[i].kind, got[i].kind) << i;
        for (int k = 0; k < 3; k++) EXPECT_EQ(want[i].v[k], got[i].v[k]) << i;
    }
}

// In blue, the stored lines of the current position before the current one,
// but the skipped ones.
TEST_F(LineboardParts, StoredLinesOfThisPosition)
{
    auto lb = newBoard();
    const MVLineRecord a = {0, 20, kR, 30}, b = {100, 0, 120, kB}, later = {0, 150, kR, 160},
                       other = {200, 0, 210, kB}, skipped = {-1, -1, -1, -1};
    for (int i = 0; i < MV_LINE_MAX; i++) lb->line_info[0][i] = other;
    lb->line_info[1][0] = a;
    lb->line_info[1][1] = skipped;
    lb->line_info[1][2] = b;
    lb->line_info[1][3] = later;
    lb->iter_no = 1;
    lb->line_no = 3;
    std::vector<GlCall> want = {{'c', {0, 0, 1}}};
    for (const MVLineRecord &r : {a, b}) {
        std::vector<GlCall> line = drawnAs(lb.get(), r);
        want.insert(want.end(), line.begin(), line.end());
    }
    drawStoredLines(lb.get());
    expectCalls(want, gl_calls);
}

// In white, the current line when two of its crossings lie inside the image;
// "???" when only one does; nothing when none does.
TEST_F(LineboardParts, CurrentLine)
{
    struct Case {
        double theta, px, py;
        int nudge;
        bool drawn;
        const char *printed;
    } cases[] = {
        {normalAngle(0, 50, kR, 150), 0, 50, 0, true, ""},
        {-50.0, kR, 0.0, 1, false, "???\n"},
        {30.0, -60.0, -60.0, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printed);
        gl_calls.clear();
        auto lb = newBoard();
        lb->theta = c.theta;
        lb->rho = rhoThrough(c.theta, c.px, c.py, c.nudge);
        ::testing::internal::CaptureStdout();
        drawCurrentLine(lb.get());
        std::fflush(stdout);
        EXPECT_EQ(c.printed, ::testing::internal::GetCapturedStdout());
        std::vector<GlCall> want = {{'c', {1, 1, 1}}};
        if (c.drawn) {
            std::vector<GlCall> line = drawnAs(lb.get(), lb->cur_seg);
            want.insert(want.end(), line.begin(), line.end());
        }
        expectCalls(want, gl_calls);
    }
}

// ---- Crossings and the camera fit ----

struct CrossCase {
    MVLineRecord a, b;
    double x, y;
};

TEST_F(LineboardParts, CrossingOfTwoStoredLines)
{
    const CrossCase cases[] = {
        {{0, 40, 300, 40}, {120, 0, 120, 199}, 120, 40},
        {{300, 40, 0, 40}, {120, 199, 120, 0}, 120, 40},
        {{0, 0, 100, 50}, {0, 100, 100, 0}, 200.0 / 3.0, 100.0 / 3.0},
        // y = 3x - 10 and y = 190 - x/2.
        {{10, 20, 30, 80}, {0, 190, 300, 40}, 400.0 / 7.0, 1130.0 / 7.0},
    };
    for (const CrossCase &c : cases) {
        double p[2] = {-1, -1};
        intersectLines(&c.a, &c.b, p);
        EXPECT_NEAR(c.x, p[0], 1e-9);
        EXPECT_NEAR(c.y, p[1], 1e-9);
    }
}

TEST_F(LineboardParts, ParallelLinesEndTheProgram)
{
    const MVLineRecord a = {0, 40, 300, 40}, b = {10, 90, 200, 90};
    double p[2];
    EXPECT_EXIT(
        {
            asChild();
            intersectLines(&a, &b, p);
        },
        exited, "^\\?\\?\\?\n$");
}

// The camera the stored lines were seen through, and a board turned against it.
void trueProjection(double p[3][4])
{
    const double k[3][3] = {{700.0, 0.5, 330.0}, {0.0, 690.0, 230.0}, {0.0, 0.0, 1.0}};
    const double ax = 0.15, ay = -0.2;
    const double r[3][3] = {{std::cos(ay), 0.0, std::sin(ay)},
                            {std::sin(ax) * std::sin(ay), std::cos(ax),
                             -std::sin(ax) * std::cos(ay)},
                            {-std::cos(ax) * std::sin(ay), std::sin(ax),
                             std::cos(ax) * std::cos(ay)}};
    const double t[3] = {-60.0, -40.0, 600.0};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            p[i][j] = 0.0;
            for (int m = 0; m < 3; m++) p[i][j] += k[i][m] * r[m][j];
        }
        p[i][3] = 0.0;
        for (int m = 0; m < 3; m++) p[i][3] += k[i][m] * t[m];
    }
}

std::array<double, 2> project(const double p[3][4], double X, double Y, double Z)
{
    const double w = p[2][0] * X + p[2][1] * Y + p[2][2] * Z + p[2][3];
    return {(p[0][0] * X + p[0][1] * Y + p[0][2] * Z + p[0][3]) / w,
            (p[1][0] * X + p[1][1] * Y + p[1][2] * Z + p[1][3]) / w};
}

struct FitCase {
    const char *name;
    std::vector<std::array<int, 2>> skipped; // (position, line)
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class CameraFit : public LineboardParts, public ::testing::WithParamInterface<FitCase> {};

const int kHno = 3, kVno = 4, kIter = 3;
const double kSpacing = 30.0, kMove = 80.0;

// The board's lines as the user lays them at three positions: every crossing
// of a horizontal with a vertical line that neither is skipped, by position,
// horizontal line and vertical line in this order, with its board
// coordinates; the camera they give.
TEST_P(CameraFit, CrossingsOfTheStoredLines)
{
    const FitCase &c = GetParam();
    answer("3\n4\n3\n30\n80\n");
    auto lb = newBoard();
    ::testing::internal::CaptureStdout();
    setupLineGrid(&lb->line_num, &lb->iter_num, lb->line_dir, lb->inter_coord);
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();

    double p[3][4];
    trueProjection(p);
    auto skippedLine = [&c](int i, int line) {
        for (const auto &s : c.skipped)
            if (s[0] == i && s[1] == line) return true;
        return false;
    };
    for (int i = 0; i < kIter; i++)
        for (int line = 0; line < kHno + kVno; line++) {
            MVLineRecord &r = lb->line_info[i][line];
            if (skippedLine(i, line)) {
                r = {-1.0, -1.0, -1.0, -1.0};
                continue;
            }
            const bool vertical = line >= kHno;
            const double at = (vertical ? line - kHno : line) * kSpacing;
            const auto e1 =
                vertical ? project(p, at, -20.0, i * kMove) : project(p, -20.0, at, i * kMove);
            const auto e2 =
                vertical ? project(p, at, 150.0, i * kMove) : project(p, 150.0, at, i * kMove);
            r = {e1[0], e1[1], e2[0], e2[1]};
        }

    FitInput want;
    for (int i = 0; i < kIter; i++)
        for (int h = 0; h < kHno; h++)
            for (int v = 0; v < kVno; v++) {
                if (skippedLine(i, h) || skippedLine(i, kHno + v)) continue;
                want.world.push_back({v * kSpacing, h * kSpacing, i * kMove});
                want.screen.push_back(project(p, v * kSpacing, h * kSpacing, i * kMove));
            }

    ::testing::internal::CaptureStdout();
    computeCameraMatrix(lb.get());
    std::fflush(stdout);
    EXPECT_EQ("point_num = " + std::to_string(want.world.size()) + "\n",
              ::testing::internal::GetCapturedStdout());
    ASSERT_EQ(1u, fit_inputs.size());
    const FitInput &got = fit_inputs[0];
    ASSERT_EQ(want.world.size(), got.world.size());
    for (size_t n = 0; n < want.world.size(); n++) {
        SCOPED_TRACE("pair " + std::to_string(n));
        for (int m = 0; m < 3; m++) EXPECT_EQ(want.world[n][m], got.world[n][m]);
        for (int m = 0; m < 2; m++) EXPECT_NEAR(want.screen[n][m], got.screen[n][m], 1e-6);
    }
    // Exact crossings give the camera itself, scaled to 100 at [2][3].
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(p[i][j] * 100.0 / p[2][3], lb->param.mat[i][j],
                        1e-5 * std::fabs(p[i][j] * 100.0 / p[2][3]) + 1e-8)
                << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(
    Skips, CameraFit,
    ::testing::Values(FitCase{"NoneSkipped", {}}, FitCase{"AHorizontalLine", {{0, 1}}},
                      FitCase{"AVerticalLine", {{1, kHno + 2}}},
                      FitCase{"FirstAndLastLines", {{0, 0}, {2, kHno + kVno - 1}}},
                      FitCase{"EveryVerticalLineOfAPosition",
                              {{1, kHno}, {1, kHno + 1}, {1, kHno + 2}, {1, kHno + 3}}}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

} // namespace
