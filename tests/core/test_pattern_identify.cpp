// Pattern sampling and identification: rendered markers in all rotations, the
// matching modes and their tie rules, the sampler's counts and coordinates.
#include <MV/mv.h>

#include "core_state.h"
#include "frame_render.h"
#include "image_files.h"
#include "pattern_files.h"
#include "pattern_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace mvtest;

typedef unsigned char Patch[16][16][3];

class PatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < MV_MAX_PATTERNS; i++) {
            if (mvPatternCount > 0 && mvPatternSlotState[i] != MV_PATT_FREE) mvFreePatt(i);
        }
        mvTemplateMatchingMode = 0;
        mvMatchingPCAMode = 0;
        mvImageProcMode = 0;
        mvPatternBasisValid = 0;
        mvImXsize = 640;
        mvImYsize = 480;
    }
    int load(const std::vector<int> &values)
    {
        const std::string path = dir_.File("id" + std::to_string(files_++) + ".patt");
        EXPECT_TRUE(writePatternFile(path, values));
        return mvLoadPatt(path.c_str());
    }
    // Loads a pattern whose four orientations all hold the given patch.
    int loadPatch(const Patch &patch)
    {
        std::vector<int> v(kPatternValues);
        for (int o = 0; o < 4; o++)
            for (int p = 0; p < 3; p++)
                for (int r = 0; r < 16; r++)
                    for (int c = 0; c < 16; c++) v[patternIndex(o, p, r, c)] = patch[r][c][p];
        return load(v);
    }
    CoreStateGuard state_;
    TempDir dir_;
    int files_ = 0;
};

struct Result {
    int ret, id, dir;
    double cf;
};
Result identify(const Patch &patch)
{
    Result r{};
    r.ret = mvIdentifyPattern(patch, &r.id, &r.dir, &r.cf);
    return r;
}

void fillPatch(Patch &p, uint32_t seed)
{
    uint32_t s = seed * 2654435761u + 1;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++)
            for (int b = 0; b < 3; b++) {
                s = s * 1664525u + 1013904223u;
                p[r][c][b] = (unsigned char)(s >> 24);
            }
}

Picture colourPicture(uint32_t seed)
{
    Picture pic;
    pic.width = pic.height = 16;
    pic.bgr.resize(16 * 16 * 3);
    uint32_t s = seed * 747796405u + 7;
    for (int by = 0; by < 4; by++)
        for (int bx = 0; bx < 4; bx++) {
            s = s * 1664525u + 1013904223u;
            const unsigned char b = (s >> 24) & 0xC0, g = (s >> 16) & 0xC0, rr = (s >> 8) & 0xC0;
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 4; x++) {
                    unsigned char *px = &pic.bgr[((by * 4 + y) * 16 + bx * 4 + x) * 3];
                    px[0] = b + 32;
                    px[1] = g + 32;
                    px[2] = rr + 32;
                }
        }
    return pic;
}

// Renders the marker and gives its corners as border points (rounded observed
// corners), in the renderer's order 0..3.
Frame renderAt(const MVParam &cam, const Picture &pic, double az, double ax, double ay,
               int corners[4][2])
{
    Frame frame = makeFrame(cam.xsize, cam.ysize, gray(230));
    double trans[3][4];
    facingPose(ax, ay, az, 15, -10, 420, trans);
    MarkerLook look;
    look.picture = &pic;
    look.width = 80;
    look.margin = 10;
    const MarkerCorners mc = renderMarker(frame, cam, trans, look);
    for (int k = 0; k < 4; k++) {
        corners[k][0] = (int)std::lround(mc.observed[k].x);
        corners[k][1] = (int)std::lround(mc.observed[k].y);
    }
    return frame;
}

struct Mode {
    const char *name;
    int template_mode;
    int pca_mode;
};

class RenderedMarker : public PatternTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(RenderedMarker, IsIdentifiedInEveryRotation)
{
    const MVParam cam = standardTestCamera();
    mvImXsize = cam.xsize;
    mvImYsize = cam.ysize;
    const Picture pics[3] = {colourPicture(1), colourPicture(2), colourPicture(3)};
    int corners[4][2];
    for (const Picture &pic : pics) {
        const Frame f = renderAt(cam, pic, 0, 0, 0, corners);
        ASSERT_EQ(load(samplePatternValues(f.data(), corners)), (int)(&pic - pics));
    }
    if (GetParam().pca_mode) {
        // Six more patterns, one of them freed again: the basis is built from the other eight.
        for (uint32_t seed = 10; seed < 16; seed++) {
            const Frame f = renderAt(cam, colourPicture(seed), 0, 0, 0, corners);
            ASSERT_EQ(load(samplePatternValues(f.data(), corners)), (int)seed - 7);
        }
        ASSERT_EQ(mvFreePatt(8), 1);
        ASSERT_EQ(mvPatternBasisValid, 1);
    }
    mvTemplateMatchingMode = GetParam().template_mode;
    mvMatchingPCAMode = GetParam().pca_mode;

    std::set<int> dirs;
    for (int quarter = 0; quarter < 4; quarter++) {
        for (const double tilt : {0.0, 25.0}) {
            const Frame f =
                renderAt(cam, pics[1], 90.0 * quarter + 3.0, tilt, -0.6 * tilt, corners);
            // Start at the corner nearest the top left of the screen, as detection would.
            int s = 0;
            for (int k = 1; k < 4; k++)
                if (corners[k][0] + corners[k][1] < corners[s][0] + corners[s][1]) s = k;
            int xs[4], ys[4];
            for (int i = 0; i < 4; i++) {
                xs[i] = corners[(s + i) % 4][0];
                ys[i] = corners[(s + i) % 4][1];
            }
            const int vertex[4] = {0, 1, 2, 3};
            int id = -2, dir = -2;
            double cf = -2.0;
            EXPECT_EQ(mvGetCode(f.data(), xs, ys, vertex, &id, &dir, &cf), 0);
            // Orientation o of the file starts at corner (o + 2) mod 4.
            EXPECT_EQ(id, 1) << quarter << " " << tilt;
            EXPECT_EQ(dir, (s + 2) % 4) << quarter << " " << tilt;
            EXPECT_GT(cf, 0.9) << quarter << " " << tilt;
            EXPECT_LE(cf, 1.0 + 1e-12);
            dirs.insert(dir);
        }
    }
    EXPECT_EQ(dirs.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderedMarker,
                         ::testing::Values(Mode{"colour", 0, 0}, Mode{"mono", 1, 0},
                                           Mode{"mono_any_nonzero", -3, 0},
                                           Mode{"eigen_basis", 0, 1}),
                         [](const ::testing::TestParamInfo<Mode> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(PatternTest, PatchWithoutContrast)
{
    Patch flat;
    for (int mode : {0, 1}) {
        mvTemplateMatchingMode = mode;
        for (int v : {0, 128, 255}) {
            std::memset(flat, v, sizeof(flat));
            const Result r = identify(flat);
            EXPECT_EQ(r.ret, -1);
            EXPECT_EQ(r.id, 0);
            EXPECT_EQ(r.dir, 0);
            EXPECT_EQ(r.cf, -1.0);
        }
    }
    // Cells that all hold the same three bytes have no contrast in mono only.
    Patch cells;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            cells[r][c][0] = 10;
            cells[r][c][1] = 20;
            cells[r][c][2] = 31;
        }
    mvTemplateMatchingMode = 1;
    EXPECT_EQ(identify(cells).ret, -1);
    EXPECT_EQ(identify(cells).cf, -1.0);
    mvTemplateMatchingMode = 0;
    EXPECT_EQ(identify(cells).ret, 0);
}

TEST_F(PatternTest, NothingToCompare)
{
    Patch p;
    fillPatch(p, 1);
    for (int mode : {0, 1}) {
        mvTemplateMatchingMode = mode;
        const Result r = identify(p); // nothing ever loaded
        EXPECT_EQ(r.ret, 0);
        EXPECT_EQ(r.id, -1);
        EXPECT_EQ(r.dir, -1);
        EXPECT_EQ(r.cf, 0.0);
    }
    ASSERT_EQ(loadPatch(p), 0);
    ASSERT_EQ(loadPatch(p), 1);
    mvDeactivatePatt(0);
    mvDeactivatePatt(1);
    for (int mode : {0, 1}) {
        mvTemplateMatchingMode = mode;
        const Result r = identify(p);
        EXPECT_EQ(r.id, -1);
        EXPECT_EQ(r.dir, -1);
        EXPECT_EQ(r.cf, 0.0);
    }
    // Only negative correlations: no match either.
    Patch inverse;
    for (int i = 0; i < 768; i++) (&inverse[0][0][0])[i] = 255 - (&p[0][0][0])[i];
    mvActivatePatt(0);
    for (int mode : {0, 1}) {
        mvTemplateMatchingMode = mode;
        const Result r = identify(inverse);
        EXPECT_EQ(r.id, -1);
        EXPECT_EQ(r.dir, -1);
        EXPECT_EQ(r.cf, 0.0);
        EXPECT_EQ(identify(p).id, 0);
    }
}

TEST_F(PatternTest, TemplatesNearTheIntLimitsCorrelateExactly)
{
    // A pattern of +-2^29 around 255 per cell (the same in all planes; per
    // orientation the parity of other bits of the cell number, so that the four
    // layouts are balanced and uncorrelated): its templates are +-2^29, whose sums
    // of squares pass 2^63 in both modes. A patch of the layout of orientation 2
    // correlates to 1 with it there and to 0 elsewhere.
    auto sign = [](int o, int cell) {
        static const int bits[4] = {0x01, 0x12, 0x35, 0xf0};
        return __builtin_parity(cell & bits[o]) ? 1 : -1;
    };
    std::vector<int> v(kPatternValues);
    for (int o = 0; o < 4; o++)
        for (int p = 0; p < 3; p++)
            for (int cell = 0; cell < 256; cell++)
                v[patternIndex(o, p, cell / 16, cell % 16)] = 255 - sign(o, cell) * (1 << 29);
    Patch patch;
    int balance = 0;
    for (int cell = 0; cell < 256; cell++) {
        balance += sign(2, cell);
        for (int b = 0; b < 3; b++) patch[cell / 16][cell % 16][b] = sign(2, cell) > 0 ? 30 : 230;
    }
    ASSERT_EQ(balance, 0) << "the layout must be balanced for an exact correlation";
    ASSERT_TRUE(WriteBytes(dir_.File("wide.patt"), patternText(v)));
    ASSERT_EQ(mvLoadPatt(dir_.File("wide.patt").c_str()), 0);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        mvTemplateMatchingMode = mode;
        const Result r = identify(patch);
        EXPECT_EQ(r.ret, 0);
        EXPECT_EQ(r.id, 0);
        EXPECT_EQ(r.dir, 2);
        EXPECT_NEAR(r.cf, 1.0, 1e-12);
    }
}

TEST_F(PatternTest, SlotWalkSkipsInactiveSlotsAndHoles)
{
    Patch a, near_a, other;
    fillPatch(a, 11);
    std::memcpy(near_a, a, sizeof(a));
    for (int r = 0; r < 16; r++) near_a[r][3][1] = 0; // still close to a
    fillPatch(other, 12);
    ASSERT_EQ(loadPatch(a), 0);
    ASSERT_EQ(loadPatch(other), 1);
    ASSERT_EQ(loadPatch(other), 2);
    ASSERT_EQ(loadPatch(near_a), 3);
    // Slot 0 inactive, slots 1 and 2 freed: the walk makes two visits, the first
    // one used up by the inactive slot, and still reaches slot 3.
    mvFreePatt(1);
    mvFreePatt(2);
    mvDeactivatePatt(0);
    for (int mode : {0, 1}) {
        mvTemplateMatchingMode = mode;
        const Result r = identify(a);
        EXPECT_EQ(r.id, 3) << mode;
        EXPECT_GT(r.cf, 0.8) << mode;
        EXPECT_LT(r.cf, 0.999) << mode;
    }
    mvActivatePatt(0);
    for (int mode : {0, 1}) {
        mvTemplateMatchingMode = mode;
        const Result r = identify(a);
        EXPECT_EQ(r.id, 0) << mode;
        EXPECT_NEAR(r.cf, 1.0, 1e-12) << mode;
    }
}

TEST_F(PatternTest, TiesGoToTheLowerSlotAndOrientation)
{
    Patch p;
    fillPatch(p, 21);
    ASSERT_EQ(loadPatch(p), 0);
    ASSERT_EQ(loadPatch(p), 1);
    for (int mode : {0, 1}) {
        mvTemplateMatchingMode = mode;
        const Result r = identify(p);
        EXPECT_EQ(r.id, 0);
        EXPECT_EQ(r.dir, 0); // all four orientations are equal
    }
    mvDeactivatePatt(0);
    EXPECT_EQ(identify(p).id, 1);
}

// Sets up an eigen basis of one zero vector: every compared template is then at
// distance 0, so the eigen-basis branch takes the first one it visits.
void fakeZeroBasis()
{
    std::memset(mvPatternBasis, 0, sizeof(mvPatternBasis));
    std::memset(mvPatternCoeff, 0, sizeof(mvPatternCoeff));
    mvPatternBasisSize = 1;
    mvPatternBasisValid = 1;
}

TEST_F(PatternTest, EigenBasisBranchIsTakenOnlyInColourModeWithAValidBasis)
{
    Patch a, b;
    fillPatch(a, 31);
    fillPatch(b, 32);
    ASSERT_EQ(loadPatch(a), 0);
    ASSERT_EQ(loadPatch(b), 1);
    mvDeactivatePatt(0);
    ASSERT_EQ(loadPatch(b), 2);

    // Invalid basis: plain correlation whatever the PCA switch says.
    mvMatchingPCAMode = 1;
    Result r = identify(b);
    EXPECT_EQ(r.id, 1);
    EXPECT_NEAR(r.cf, 1.0, 1e-12);

    fakeZeroBasis();
    Patch inverse_b;
    for (int i = 0; i < 768; i++) (&inverse_b[0][0][0])[i] = 255 - (&b[0][0][0])[i];
    r = identify(inverse_b); // first active slot, cf its (negative) correlation
    EXPECT_EQ(r.ret, 0);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.dir, 0);
    EXPECT_LT(r.cf, -0.99);

    // The nearest coefficients win: slot 2, orientation 3.
    mvPatternBasisSize = 2;
    mvPatternBasis[0][0] = 1.0;
    mvPatternBasis[1][1] = 1.0;
    const int in0 = 255 - a[0][0][0], in1 = 255 - a[0][0][1];
    int sum = 0;
    for (int i = 0; i < 768; i++) sum += 255 - (&a[0][0][0])[i];
    double pw = 0.0;
    for (int i = 0; i < 768; i++)
        pw += double(255 - (&a[0][0][0])[i] - sum / 768) * (255 - (&a[0][0][0])[i] - sum / 768);
    mvPatternCoeff[2][3][0] = (in0 - sum / 768) / std::sqrt(pw);
    mvPatternCoeff[2][3][1] = (in1 - sum / 768) / std::sqrt(pw);
    r = identify(a);
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.dir, 3);

    // Other values of the switch, and mono mode, never use the basis.
    for (int pca : {0, 2, -1}) {
        mvMatchingPCAMode = pca;
        EXPECT_EQ(identify(inverse_b).id, -1) << pca;
    }
    mvMatchingPCAMode = 1;
    mvTemplateMatchingMode = 1;
    EXPECT_EQ(identify(inverse_b).id, -1);
    r = identify(b);
    EXPECT_EQ(r.id, 1);
    EXPECT_NEAR(r.cf, 1.0, 1e-12);
}

TEST(PatternSampler, SamplesPerAxis)
{
    const struct {
        double len2;
        int half;
        int samples;
    } cases[] = {
        {0, 0, 16},     {1027, 0, 16},  {1027.9, 0, 16}, {1028, 0, 32}, {4099, 0, 32},
        {4100, 0, 64},  {1e9, 0, 64},   {1e300, 0, 64},  {4099, 1, 16}, {4100, 1, 32},
        {16387, 1, 32}, {16388, 1, 64}, {1e12, 1, 64},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mvPattAxisSamples(c.len2, c.half), c.samples) << c.len2 << " " << c.half;
}

// The sampler's result for a parallelogram worked out directly: the model
// square maps affinely, p = l0 + u (l1 - l0) + v (l3 - l0).
struct Quad {
    double x0, y0, ex, ey, fx, fy; // l0, l1 - l0, l3 - l0
};

bool plainSample(const Frame &f, const Quad &q, int nx, int ny, bool half, Patch &out)
{
    int acc[16][16][3] = {};
    bool clear = true;
    for (int j = 0; j < ny; j++) {
        for (int i = 0; i < nx; i++) {
            const double u = 0.25 + 0.5 * (i + 0.5) / nx, v = 0.25 + 0.5 * (j + 0.5) / ny;
            const double px = q.x0 + u * q.ex + v * q.fx, py = q.y0 + u * q.ey + v * q.fy;
            // The fixture keeps clear of pixel boundaries, where rounding could go either way.
            for (double c : {px, py})
                if (std::fabs(c - std::round(c)) < 1e-6) clear = false;
            int x = (int)px, y = (int)py; // toward zero
            if (half) {
                x = (x + 1) / 2 * 2;
                y = (y + 1) / 2 * 2;
            }
            if (!f.inside(x, y)) continue;
            for (int b = 0; b < 3; b++) acc[j / (ny / 16)][i / (nx / 16)][b] += f.at(x, y)[b];
        }
    }
    const int n = (nx / 16) * (ny / 16);
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++)
            for (int b = 0; b < 3; b++) out[r][c][b] = (unsigned char)(acc[r][c][b] / n);
    return clear;
}

Patch *samplePatt(const Frame &f, const Quad &q, Patch &out)
{
    const int xs[4] = {(int)q.x0, (int)(q.x0 + q.ex), (int)(q.x0 + q.ex + q.fx),
                       (int)(q.x0 + q.fx)};
    const int ys[4] = {(int)q.y0, (int)(q.y0 + q.ey), (int)(q.y0 + q.ey + q.fy),
                       (int)(q.y0 + q.fy)};
    const int vertex[4] = {0, 1, 2, 3};
    return mvGetPatt(f.data(), xs, ys, vertex, out) == 0 ? &out : nullptr;
}

TEST_F(PatternTest, SampleCountsFollowTheEdgeLengths)
{
    mvImXsize = 320;
    mvImYsize = 240;
    Frame f = makeFrame(320, 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            unsigned char *p = f.at(x, y);
            const uint32_t h = ((uint32_t)x * 73856093u) ^ ((uint32_t)y * 19349663u);
            p[0] = (unsigned char)(20 + h % 230);
            p[1] = (unsigned char)(20 + (h >> 8) % 230);
            p[2] = (unsigned char)(h >> 16);
        }
    const struct {
        int half;
        Quad q; // integer corners
        int nx, ny;
    } cases[] = {
        // lx and ly 1025 (32^2 + 1) and 1028 (32^2 + 2^2) around the full-resolution threshold
        {0, {40, 30, 32, 1, -1, 32}, 16, 16},
        {0, {40, 30, 32, 2, -2, 32}, 32, 32},
        {0, {40, 30, 32, 2, -1, 32}, 32, 16},
        // 4097 and 4100
        {0, {40, 30, 64, 1, -1, 64}, 32, 32},
        {0, {40, 30, 64, 2, -2, 64}, 64, 64},
        // a large marker takes no more than 64
        {0, {10, 10, 250, 3, -3, 200}, 64, 64},
        // half resolution: four times the squared length for the same count
        {1, {40, 30, 64, 1, -1, 64}, 16, 16},
        {1, {40, 30, 64, 2, -2, 64}, 32, 32},
        {1, {40, 30, 128, 1, -1, 128}, 32, 32},
        {1, {40, 30, 128, 2, -2, 128}, 64, 64},
        // partly outside the frame: missing samples count as 0 in the cell's mean
        {0, {-30, 200, 64, 2, -2, 64}, 64, 64},
        {1, {-30, 200, 64, 2, -2, 64}, 32, 32},
    };
    for (const auto &c : cases) {
        mvImageProcMode = c.half;
        Patch got, want, other;
        ASSERT_NE(samplePatt(f, c.q, got), nullptr);
        EXPECT_TRUE(plainSample(f, c.q, c.nx, c.ny, c.half, want)) << "fixture on a pixel boundary";
        EXPECT_EQ(std::memcmp(got, want, sizeof(got)), 0)
            << c.q.ex << "," << c.q.ey << " half " << c.half;
        // The fixture tells the counts apart (at half resolution neighbouring
        // samples may share an even pixel, so there it may not).
        if (!c.half) {
            plainSample(f, c.q, c.nx == 16 ? 32 : c.nx / 2, c.ny, c.half, other);
            EXPECT_NE(std::memcmp(got, other, sizeof(got)), 0) << c.q.ex << "," << c.q.ey;
        }
    }
}

TEST_F(PatternTest, HalfResolutionSamplesEvenPixels)
{
    mvImXsize = 320;
    mvImYsize = 240;
    // Odd columns and odd rows are bright: at half resolution none of them is read.
    Frame f = makeFrame(320, 240, kBlack);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (x % 2 == 1 || y % 2 == 1) setPixel(f, x, y, kWhite);
    const Quad q{37, 41, 131, 5, -7, 125};
    Patch p;
    mvImageProcMode = 1;
    ASSERT_NE(samplePatt(f, q, p), nullptr);
    for (int i = 0; i < 768; i++) ASSERT_EQ((&p[0][0][0])[i], 0) << i;
    mvImageProcMode = 0;
    ASSERT_NE(samplePatt(f, q, p), nullptr);
    int bright = 0;
    for (int i = 0; i < 768; i++) bright += (&p[0][0][0])[i] != 0;
    EXPECT_GT(bright, 300);

    // Just left of the frame: samples at x = -1 and -2 land on column 0 at half
    // resolution and outside the frame at full resolution; -0.5 is column 0 in both.
    Frame g = makeFrame(320, 240, kBlack);
    for (int y = 0; y < 240; y++) setPixel(g, 0, y, gray(200));
    const Quad left{-11, 100, 32, 0, 0, 32}; // sample i of a row at x = -2.5 + i
    for (int half : {0, 1}) {
        mvImageProcMode = half;
        ASSERT_NE(samplePatt(g, left, p), nullptr);
        for (int r = 0; r < 16; r++) {
            for (int c = 0; c < 6; c++) {
                const int want = (c == 2 || c == 3 || (half && c < 2)) ? 200 : 0;
                EXPECT_EQ(p[r][c][0], want) << "half " << half << " cell " << r << "," << c;
            }
        }
    }
}

TEST_F(PatternTest, DegenerateCornersLeaveThePatchAlone)
{
    Frame f = makeFrame(640, 480, gray(90));
    const int xs[4] = {100, 100, 100, 100}, ys[4] = {50, 50, 50, 50};
    const int vertex[4] = {0, 1, 2, 3};
    Patch p;
    std::memset(p, 7, sizeof(p));
    EXPECT_EQ(mvGetPatt(f.data(), xs, ys, vertex, p), -1);
    for (int i = 0; i < 768; i++) ASSERT_EQ((&p[0][0][0])[i], 7);
    // Identification then sees a cleared patch: the no-contrast result.
    Patch q;
    fillPatch(q, 5);
    ASSERT_EQ(loadPatch(q), 0);
    int id = -2, dir = -2;
    double cf = 0.0;
    EXPECT_EQ(mvGetCode(f.data(), xs, ys, vertex, &id, &dir, &cf), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(cf, -1.0);
}

} // namespace
