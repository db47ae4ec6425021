// Labeling of dark 8-connected regions.
#include <MV/mv.h>

#include "core_state.h"
#include "frame_render.h"
#include "labeling_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace mvtest;

namespace {

// The plain method: linear relabelling of every provisional label on each merge.
// The library must give exactly its tables.
struct PlainLabels {
    // Turns false when the scan runs out of labels; the tables are then only partly filled and
    // must not be compared.
    bool ok = true;
    int gw = 0, gh = 0, count = 0, num = 0;
    std::vector<int16_t> image;
    // Indexed by provisional label minus 1. During the scan an entry names the smallest label
    // known to be joined to it; after the numbering pass it holds the final region number.
    std::vector<int> ref;
    std::vector<MVLabelAccum> acc;
    std::vector<int> area;
    std::vector<double> pos;
    // Four values per region: min x, max x, min y, max y, all inclusive and in grid cells.
    std::vector<int> clip;
};

// Scans the grid once, giving each dark cell a provisional label from its already visited
// neighbours, then numbers the regions and folds the per-label sums into per-region tables. Which
// accumulator a cell is charged to matters too, because expectSameAsPlain compares the
// accumulators label by label.
PlainLabels plainLabeling(const unsigned char *frame, int xsize, int ysize, int mode, int thresh)
{
    PlainLabels r;
    r.gw = mode == 1 ? xsize / 2 : xsize;
    r.gh = mode == 1 ? ysize / 2 : ysize;
    const int step = mode == 1 ? 2 : 1;
    const int gw = r.gw, gh = r.gh;
    // After a full scan no -1 is left: the border becomes 0 below and the scan writes each inner
    // cell.
    r.image.assign(static_cast<size_t>(gw) * gh, -1);
    r.ref.assign(32768, 0);
    r.acc.assign(32768, MVLabelAccum{});
    // The zero border gives each scanned cell four readable neighbours, so the scan needs no
    // bounds checks. Dark pixels on the border never join a region.
    for (int i = 0; i < gw; i++) r.image[i] = r.image[(gh - 1) * gw + i] = 0;
    for (int j = 0; j < gh; j++) r.image[j * gw] = r.image[j * gw + gw - 1] = 0;
    auto cell = [&](int i, int j) -> int16_t & { return r.image[static_cast<size_t>(j) * gw + i]; };
    // Joins the regions of two labels and returns the smaller root, which the caller gives to the
    // current cell. Since each merge rewrites all entries holding the larger root, every entry
    // names its root directly. With ref {1, 2, 2}, merging labels 3 and 1 finds roots 2 and 1,
    // turns both 2s into 1 and returns 1.
    auto mergeOf = [&](int a, int b) {
        const int ra = r.ref[a - 1], rb = r.ref[b - 1];
        if (ra < rb) {
            for (int k = 0; k < r.count; k++)
                if (r.ref[k] == rb) r.ref[k] = ra;
            return ra;
        }
        if (rb < ra) {
            for (int k = 0; k < r.count; k++)
                if (r.ref[k] == ra) r.ref[k] = rb;
            return rb;
        }
        return ra;
    };
    for (int j = 1; j < gh - 1; j++) {
        for (int i = 1; i < gw - 1; i++) {
            // The row offset uses the full frame width even at half resolution: cell (i, j)
            // samples only pixel (2i, 2j), with no averaging.
            const unsigned char *p = frame + (static_cast<size_t>(j * step) * xsize + i * step) * 4;
            // The sum is compared with 3 x thresh to avoid a division; a sum equal to it is still
            // dark.
            if (p[0] + p[1] + p[2] > 3 * thresh) {
                cell(i, j) = 0;
                continue;
            }
            const int u = cell(i, j - 1), ur = cell(i + 1, j - 1), ul = cell(i - 1, j - 1),
                      lf = cell(i - 1, j);
            int l;
            // A dark cell above touches the other three neighbours, so they already share its
            // region and no merge is needed. The cell takes the label above as it stands, not its
            // root, and x bounds cannot grow because that label already covers column i.
            if (u > 0) {
                l = u;
                r.acc[l - 1].max_y = j;
            } else if (ur > 0 && ul > 0) {
                l = mergeOf(ur, ul);
                r.acc[l - 1].max_y = j;
            } else if (ur > 0 && lf > 0) {
                l = mergeOf(ur, lf);
            } else if (ur > 0) {
                l = ur;
                r.acc[l - 1].min_x = std::min(r.acc[l - 1].min_x, i);
                r.acc[l - 1].max_y = j;
            } else if (ul > 0) {
                // A dark left cell would already be joined to the upper left one, so only the
                // right and bottom bounds can grow.
                l = ul;
                r.acc[l - 1].max_x = std::max(r.acc[l - 1].max_x, i);
                r.acc[l - 1].max_y = j;
            } else if (lf > 0) {
                l = lf;
                r.acc[l - 1].max_x = std::max(r.acc[l - 1].max_x, i);
            } else {
                // Cells are int16_t, so 32767 is the highest label that fits; needing one more
                // ends the scan.
                if (r.count == 32767) {
                    r.ok = false;
                    return r;
                }
                l = ++r.count;
                r.ref[l - 1] = l;
                r.acc[l - 1] = MVLabelAccum{0, 0, 0, i, i, j, j};
            }
            r.acc[l - 1].area++;
            r.acc[l - 1].sum_x += i;
            r.acc[l - 1].sum_y += j;
            cell(i, j) = static_cast<int16_t>(l);
        }
    }
    // Merges keep the smaller label, so a root comes before the labels that point to it and has
    // its final number by the time they are reached. For example {1, 1, 3} becomes {1, 1, 2}:
    // label 1 is region 1, label 2 copies it, and label 3 is the next root.
    for (int k = 1; k <= r.count; k++) {
        if (r.ref[k - 1] == k) r.ref[k - 1] = ++r.num;
        else r.ref[k - 1] = r.ref[r.ref[k - 1] - 1];
    }
    r.area.assign(r.num, 0);
    r.pos.assign(2 * r.num, 0.0);
    r.clip.resize(4 * r.num);
    // Start values that any scanned cell replaces, since its coordinates lie between 1 and the
    // grid size minus 2.
    for (int f = 0; f < r.num; f++) {
        r.clip[4 * f] = gw;
        r.clip[4 * f + 1] = 0;
        r.clip[4 * f + 2] = gh;
        r.clip[4 * f + 3] = 0;
    }
    for (int k = 0; k < r.count; k++) {
        const int f = r.ref[k] - 1;
        r.area[f] += r.acc[k].area;
        r.pos[2 * f] += r.acc[k].sum_x;
        r.pos[2 * f + 1] += r.acc[k].sum_y;
        r.clip[4 * f] = std::min(r.clip[4 * f], r.acc[k].min_x);
        r.clip[4 * f + 1] = std::max(r.clip[4 * f + 1], r.acc[k].max_x);
        r.clip[4 * f + 2] = std::min(r.clip[4 * f + 2], r.acc[k].min_y);
        r.clip[4 * f + 3] = std::max(r.clip[4 * f + 3], r.acc[k].max_y);
    }
    for (int f = 0; f < r.num; f++) {
        // The divisor is at least 1, because the cell that created a region's root label is
        // counted in it.
        r.pos[2 * f] /= r.area[f];
        r.pos[2 * f + 1] /= r.area[f];
    }
    return r;
}

class Labeling : public ::testing::Test {
protected:
    void SetUp() override
    {
        mvImageProcMode = 0;
        mvDebug = 0;
    }
    void use(const Frame &f)
    {
        mvImXsize = f.width;
        mvImYsize = f.height;
    }
    // The defaults show whether the library wrote anything: a labeling that fails is expected to
    // leave num at -1. The tests never free these pointers.
    struct Result {
        int16_t *image = nullptr;
        int num = -1;
        int *area = nullptr;
        double *pos = nullptr;
        int *clip = nullptr;
        int *ref = nullptr;
    };
    Result label(Frame &f, int thresh, int side = 1)
    {
        // The labeling call takes no frame size, so the size globals have to be set before it.
        use(f);
        Result r;
        r.image = mvsLabeling(f.data(), thresh, &r.num, &r.area, &r.pos, &r.clip, &r.ref, side);
        return r;
    }
    // Final label of grid cell (i, j).
    static int finalAt(const Result &r, int gw, int i, int j)
    {
        // The image holds provisional labels; two cells of one region can differ there and agree
        // only after going through ref.
        const int p = r.image[j * gw + i];
        return p > 0 ? r.ref[p - 1] : 0;
    }
    // Runs both methods under the current mvImageProcMode and compares the provisional tables
    // before the final ones, so a mismatch shows at its earliest stage. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void expectSameAsPlain(Frame &f, int thresh, int side = 1)
    {
        const PlainLabels want =
            plainLabeling(f.data(), f.width, f.height, mvImageProcMode, thresh);
        Result got = label(f, thresh, side);
        ASSERT_TRUE(want.ok);
        ASSERT_NE(got.image, nullptr);
        ASSERT_EQ(got.num, want.num);
        ASSERT_EQ(0,
                  std::memcmp(got.image, want.image.data(), want.image.size() * sizeof(int16_t)));
        const MVLabelSet *set = mvLabelSetOf(side);
        ASSERT_EQ(set->provisional_num, want.count);
        for (int k = 0; k < want.count; k++) {
            ASSERT_EQ(set->label_ref[k], want.ref[k]) << k;
            ASSERT_EQ(0, std::memcmp(&set->accum[k], &want.acc[k], sizeof(MVLabelAccum))) << k;
        }
        if (want.num == 0) return;
        for (int k = 0; k < want.num; k++) {
            ASSERT_EQ(got.area[k], want.area[k]) << k;
            // Exact comparison is meant: the plain sums are whole numbers that a double holds
            // exactly, so the order of adding cannot change the result.
            ASSERT_EQ(got.pos[2 * k], want.pos[2 * k]) << k;
            ASSERT_EQ(got.pos[2 * k + 1], want.pos[2 * k + 1]) << k;
            for (int c = 0; c < 4; c++) ASSERT_EQ(got.clip[4 * k + c], want.clip[4 * k + c]) << k;
        }
    }

private:
    // Constructed with the fixture, before SetUp touches the globals, and destroyed after the test
    // body.
    CoreStateGuard state_;
};

// Random blobs: many merges, U shapes and diagonal contacts.
Frame blobFrame(int w, int h, uint32_t seed, int density)
{
    Frame f = makeFrame(w, h, gray(220));
    uint32_t s = seed;
    auto rnd = [&]() {
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // the modulo is taken.
        return s >> 8;
    };
    for (int k = 0; k < density; k++) {
        const int x = rnd() % w, y = rnd() % h, len = 1 + rnd() % 12;
        const int dir = rnd() % 4;
        for (int t = 0; t < len; t++) {
            // Directions are right, down, down-right and down-left. Strokes are not clipped: from
            // x = 0 the last one reaches -1 at t = 1, so this relies on setPixel coping with
            // outside coordinates.
            const int dx = dir == 0 ? t : dir == 1 ? 0 : dir == 2 ? t : -t;
            const int dy = dir == 1 ? t : dir == 0 ? 0 : t;
            // Shades run from 0 to 119, so at threshold 100 some stroke pixels are light and leave
            // gaps.
            setPixel(f, x + dx, y + dy, gray(static_cast<uint8_t>(rnd() % 120)));
        }
    }
    return f;
}

} // namespace

TEST_F(Labeling, TablesEqualThePlainMethodOnManyFrames)
{
    struct Case {
        int w, h, mode, debug, thresh;
    };
    const Case cases[] = {{640, 480, 0, 0, 100}, {640, 480, 1, 0, 100},  {641, 479, 1, 0, 100},
                          {320, 240, 0, 1, 60},  {1280, 720, 0, 0, 100}, {97, 61, 0, 0, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " mode " << c.mode << " debug " << c.debug);
        mvImageProcMode = c.mode;
        mvDebug = c.debug;
        for (uint32_t seed = 1; seed <= 6; seed++) {
            // Seeds 1 to 3 draw sparse frames and 4 to 6 dense ones: 7680 against 25600 strokes at
            // 640 x 480.
            Frame f = blobFrame(c.w, c.h, seed, c.w * c.h / (seed <= 3 ? 40 : 12));
            expectSameAsPlain(f, c.thresh);
        }
        Frame m = markerScene(c.w, c.h, 30);
        expectSameAsPlain(m, c.thresh);
        expectSameAsPlain(m, 170);
    }
}

TEST_F(Labeling, ShapesConnectivityAndMerges)
{
    struct Region {
        int area;
        int clip[4];
        double x, y;
    };
    struct Case {
        const char *name;
        std::vector<std::string> mask;
        std::vector<Region> regions; // in label order
    };
    const Case cases[] = {
        {"U shape met as two arms",
         {"........", ".#...#..", ".#...#..", ".#####..", "........"},
         {{9, {1, 5, 1, 3}, 27.0 / 9, 21.0 / 9}}},
        {"corner contacts both ways",
         {"........", ".#....#.", "..#..#..", "...##...", "........"},
         {{6, {1, 6, 1, 3}, 21.0 / 6, 12.0 / 6}}},
        {"numbering: top row first, then leftmost",
         {"..........", "....#...#.", ".#........", ".#........", ".........."},
         {{1, {4, 4, 1, 1}, 4, 1}, {1, {8, 8, 1, 1}, 8, 1}, {2, {1, 1, 2, 3}, 1, 2.5}}},
        {"left arm lower than right",
         {"........", ".....#..", ".#...#..", ".#####..", "........"},
         {{8, {1, 5, 1, 3}, 26.0 / 8, 20.0 / 8}}},
        {"touching the frame edge",
         {"#####...", "#####...", "##......", "........", "........"},
         {{5, {1, 4, 1, 2}, 11.0 / 5, 6.0 / 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f = makeFrame(8 + 2, 5, kWhite);
        drawMask(f, 0, 0, c.mask, kBlack);
        Result r = label(f, 100);
        ASSERT_NE(r.image, nullptr);
        ASSERT_EQ(r.num, static_cast<int>(c.regions.size()));
        for (size_t k = 0; k < c.regions.size(); k++) {
            EXPECT_EQ(r.area[k], c.regions[k].area) << k;
            for (int q = 0; q < 4; q++)
                EXPECT_EQ(r.clip[4 * k + q], c.regions[k].clip[q]) << k << " " << q;
            EXPECT_DOUBLE_EQ(r.pos[2 * k], c.regions[k].x) << k;
            EXPECT_DOUBLE_EQ(r.pos[2 * k + 1], c.regions[k].y) << k;
        }
    }
    // The U: its right arm keeps provisional label 2, which label_ref maps to 1.
    Frame f = makeFrame(10, 5, kWhite);
    drawMask(f, 0, 0, cases[0].mask, kBlack);
    Result r = label(f, 100);
    // Cell (5, 3) copies label 2 from the cell above. Its left neighbour (4, 3) saw 2 at the upper
    // right and 1 on the left, merged them and took the smaller.
    EXPECT_EQ(r.image[3 * 10 + 5], 2);
    EXPECT_EQ(r.image[3 * 10 + 4], 1);
    EXPECT_EQ(r.ref[1], 1);
    EXPECT_EQ(finalAt(r, 10, 5, 1), 1);
}

TEST_F(Labeling, ThresholdAndBorder)
{
    Frame f = makeFrame(20, 12, bgr(100, 100, 100));
    setPixel(f, 5, 5, bgr(100, 100, 101)); // one above 3 x threshold: light
    Result r = label(f, 100);              // 300 is dark
    ASSERT_NE(r.image, nullptr);
    ASSERT_EQ(r.num, 1);
    // The border leaves 18 x 10 scanned cells, less the one light pixel, which the region
    // surrounds without being split.
    EXPECT_EQ(r.area[0], 18 * 10 - 1);
    EXPECT_EQ(r.clip[0], 1);
    EXPECT_EQ(r.clip[1], 18);
    EXPECT_EQ(r.clip[2], 1);
    EXPECT_EQ(r.clip[3], 10);
    EXPECT_EQ(r.image[5 * 20 + 5], 0);
    for (int i = 0; i < 20; i++) EXPECT_TRUE(r.image[i] == 0 && r.image[11 * 20 + i] == 0);
    for (int j = 0; j < 12; j++) EXPECT_TRUE(r.image[j * 20] == 0 && r.image[j * 20 + 19] == 0);

    // 255 or more: every scanned cell is dark, even white ones.
    Frame w = makeFrame(20, 12, kWhite);
    // White sums to 765 = 3 x 255, so 255 is the lowest threshold that makes it dark.
    for (int t : {255, 100000, 2000000000}) {
        r = label(w, t);
        ASSERT_EQ(r.num, 1);
        EXPECT_EQ(r.area[0], 180);
        EXPECT_DOUBLE_EQ(r.pos[0], 9.5);
        EXPECT_DOUBLE_EQ(r.pos[1], 5.5);
    }
}

TEST_F(Labeling, NoRegionLeavesTheArraysAlone)
{
    Frame f = makeFrame(30, 20, kBlack);
    // Black sums to 0, which is above 3 x -1, so even black cells are light.
    for (int t : {-1, -2000000000}) {
        Result r;
        int sentinel_i = 0;
        double sentinel_d = 0;
        r.area = r.clip = r.ref = &sentinel_i;
        r.pos = &sentinel_d;
        use(f);
        // Called directly because label() starts from a fresh Result and would lose the sentinels.
        int16_t *img = mvLabeling(f.data(), t, &r.num, &r.area, &r.pos, &r.clip, &r.ref);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(r.num, 0);
        EXPECT_EQ(r.area, &sentinel_i);
        EXPECT_EQ(r.clip, &sentinel_i);
        EXPECT_EQ(r.ref, &sentinel_i);
        EXPECT_EQ(r.pos, &sentinel_d);
        for (int k = 0; k < 30 * 20; k++) ASSERT_EQ(img[k], 0);
    }
}

TEST_F(Labeling, HalfResolutionGrid)
{
    mvImageProcMode = 1;
    // Both widths give a 320-cell grid, but at 641 the rows must still be read with the odd
    // stride.
    for (int width : {640, 641}) {
        SCOPED_TRACE(width);
        Frame f = makeFrame(width, 480, kWhite);
        fillRect(f, 100, 60, 139, 99, kBlack); // grid cells 50..69 x 30..49
        setPixel(f, 301, 201, kBlack);         // odd pixel: never read
        setPixel(f, 300, 203, kBlack);         // odd row: never read
        setPixel(f, 400, 202, kBlack);         // cell (200, 101)
        Result r = label(f, 100);
        ASSERT_NE(r.image, nullptr);
        ASSERT_EQ(r.num, 2);
        EXPECT_EQ(r.area[0], 400);
        EXPECT_EQ(r.clip[0], 50);
        EXPECT_EQ(r.clip[1], 69);
        EXPECT_EQ(r.clip[2], 30);
        EXPECT_EQ(r.clip[3], 49);
        EXPECT_DOUBLE_EQ(r.pos[0], 59.5);
        EXPECT_DOUBLE_EQ(r.pos[1], 39.5);
        EXPECT_EQ(r.area[1], 1);
        EXPECT_DOUBLE_EQ(r.pos[2], 200);
        EXPECT_DOUBLE_EQ(r.pos[3], 101);
        EXPECT_EQ(finalAt(r, 320, 200, 101), 2);
    }
}

TEST_F(Labeling, DebugImageShowsTheBinarisation)
{
    Frame f = blobFrame(160, 120, 9, 800);
    mvDebug = 0;
    const PlainLabels plain = plainLabeling(f.data(), 160, 120, 0, 100);
    mvDebug = 1;
    Result r = label(f, 100);
    ASSERT_NE(r.image, nullptr);
    ASSERT_NE(mvImageL, nullptr);
    EXPECT_EQ(mvImage, mvImageL);
    EXPECT_EQ(0, std::memcmp(r.image, plain.image.data(), plain.image.size() * 2));
    // Mark byte 3 and the border cells, label again: they stay as they were.
    unsigned char *dbg = mvImageL;
    for (int k = 0; k < 160 * 120; k++) {
        const int i = k % 160, j = k / 160;
        // 77 is neither 0 nor 255, the two values the binarisation writes, so a stray write would
        // show.
        dbg[k * 4 + 3] = 77;
        if (i == 0 || j == 0 || i == 159 || j == 119) std::memset(dbg + k * 4, 77, 3);
    }
    r = label(f, 100);
    for (int k = 0; k < 160 * 120; k++) {
        const int i = k % 160, j = k / 160;
        const bool border = i == 0 || j == 0 || i == 159 || j == 119;
        const unsigned char *p = f.at(i, j);
        const int want = border ? 77 : (p[0] + p[1] + p[2] <= 300 ? 255 : 0);
        ASSERT_EQ(dbg[k * 4], want) << i << "," << j;
        ASSERT_EQ(dbg[k * 4 + 1], want);
        ASSERT_EQ(dbg[k * 4 + 2], want);
        ASSERT_EQ(dbg[k * 4 + 3], 77);
    }
    // The right side has its own buffer; the shown image stays the left one.
    r = label(f, 100, 0);
    ASSERT_NE(mvImageR, nullptr);
    EXPECT_NE(mvImageR, mvImageL);
    EXPECT_EQ(mvImage, mvImageL);
    // Half resolution writes the half-size grid.
    mvImageProcMode = 1;
    r = label(f, 100);
    // The half-size grid is packed at the start of the same buffer with rows of 80 cells, not 160.
    for (int k = 0; k < 80 * 60; k++) {
        const int i = k % 80, j = k / 80;
        if (i == 0 || j == 0 || i == 79 || j == 59) continue;
        const unsigned char *p = f.at(2 * i, 2 * j);
        ASSERT_EQ(dbg[k * 4], p[0] + p[1] + p[2] <= 300 ? 255 : 0) << i << "," << j;
    }
}

TEST_F(Labeling, SidesKeepTheirOwnSets)
{
    Frame a = makeFrame(40, 30, kWhite), b = makeFrame(40, 30, kWhite);
    fillRect(a, 5, 5, 9, 9, kBlack);
    fillRect(b, 20, 10, 22, 20, kBlack);
    fillRect(b, 30, 3, 31, 4, kBlack);
    // Both sides are labelled before either is read, so storage shared between them would show up
    // as wrong counts.
    label(a, 100, 1);
    label(b, 100, 0);
    int num, *area, *clip;
    double *pos;
    mvGetImgFeature(&num, &area, &clip, &pos);
    ASSERT_EQ(num, 1);
    EXPECT_EQ(area[0], 25);
    mvsGetImgFeature(&num, &area, &clip, &pos, 0);
    ASSERT_EQ(num, 2);
    // The 2 x 2 block comes first although it was drawn second: it starts at row 3, the 3 x 11
    // block at row 10.
    EXPECT_EQ(area[0], 4);
    EXPECT_EQ(area[1], 33);
    EXPECT_EQ(clip[4], 20);
    label(b, 100, 2); // any non-zero side is the left set
    mvGetImgFeature(&num, &area, &clip, &pos);
    EXPECT_EQ(num, 2);
    EXPECT_DOUBLE_EQ(pos[2], 21.0);
}

TEST_F(Labeling, TooManyLabelsFails)
{
    // Isolated dots at odd positions: 319 per row of a 640-wide frame.
    for (int dots : {32767, 32768}) {
        SCOPED_TRACE(dots);
        Frame f = makeFrame(640, 480, kWhite);
        // Dots two pixels apart never touch, so each needs its own label. The 32768th is one more
        // than an int16_t can number.
        for (int k = 0; k < dots; k++) setPixel(f, 1 + 2 * (k % 319), 1 + 2 * (k / 319), kBlack);
        int sentinel = 0;
        Result r = Result{nullptr, -5, &sentinel, nullptr, &sentinel, &sentinel};
        use(f);
        int16_t *img = mvLabeling(f.data(), 100, &r.num, &r.area, &r.pos, &r.clip, &r.ref);
        if (dots == 32767) {
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(r.num, 32767);
            EXPECT_EQ(r.ref[32766], 32767);
        } else {
            EXPECT_EQ(img, nullptr);
            EXPECT_EQ(r.num, -5);
            EXPECT_EQ(r.area, &sentinel);
            EXPECT_EQ(r.pos, nullptr);
        }
    }
}

TEST_F(Labeling, GridSizeLimits)
{
    struct Case {
        int w, h, mode;
        bool ok;
    };
    // 1080 x 1920 passes while one extra column or row on 1920 x 1080 fails, which fits a limit on
    // the cell count, 2073600, rather than on each side. At half resolution it applies to the
    // halved grid.
    const Case cases[] = {{1920, 1080, 0, true},  {1080, 1920, 0, true}, {1921, 1080, 0, false},
                          {1920, 1081, 0, false}, {3840, 2160, 1, true}, {3842, 2160, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << c.mode);
        mvImageProcMode = c.mode;
        Frame f = makeFrame(c.w, c.h, kBlack);
        Result r = label(f, 100);
        if (!c.ok) {
            EXPECT_EQ(r.image, nullptr);
            EXPECT_EQ(r.num, -1);
            continue;
        }
        const int gw = c.mode ? c.w / 2 : c.w, gh = c.mode ? c.h / 2 : c.h;
        ASSERT_NE(r.image, nullptr);
        ASSERT_EQ(r.num, 1);
        EXPECT_EQ(r.area[0], (gw - 2) * (gh - 2));
        // Scanned columns run from 1 to gw - 2, so their mean is (gw - 1) / 2; rows work the same
        // way.
        EXPECT_DOUBLE_EQ(r.pos[0], (gw - 1) / 2.0);
        EXPECT_DOUBLE_EQ(r.pos[1], (gh - 1) / 2.0);
    }
}

TEST_F(Labeling, DebugImageOfASmallerFrameIsNotOverrun)
{
    // The debug image is sized at its first debug labeling; a later, larger frame
    // is labelled as usual and the too small buffer is left alone.
    mvDebug = 1;
    Frame small = blobFrame(40, 30, 2, 60);
    expectSameAsPlain(small, 100);
    ASSERT_NE(mvImageL, nullptr);
    Frame large = blobFrame(1280, 720, 3, 20000);
    expectSameAsPlain(large, 100);
    // Labelling the small frame again refills the buffer, so the loop below checks that it still
    // works after the larger frame.
    expectSameAsPlain(small, 100);
    for (int j = 1; j < 29; j++)
        for (int i = 1; i < 39; i++) {
            const unsigned char *p = small.at(i, j);
            ASSERT_EQ(mvImageL[(j * 40 + i) * 4], p[0] + p[1] + p[2] <= 300 ? 255 : 0);
        }
}
