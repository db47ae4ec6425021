// The test frame renderer: its camera model, its shapes and its markers.
#include "frame_render.h"

#include <gtest/gtest.h>
#include "framesource/frame_source.h"
#include "image_files.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace mvtest;

// Each row is checked in both directions, so a matching error in the two functions cannot hide
// behind a clean round trip.
TEST(FrameRenderModel, DistortionKnownValues)
{
    struct Case {
        double dist[4];
        double ix, iy, ox, oy;
    };
    // The dist values are centre x, centre y, distortion factor and scale. In the first row the
    // offset of 100 shrinks by 0.999 to 99.9, giving 419.9; in the third the offset (10, 10)
    // doubles to (20, 20), giving (340, 260).
    const Case cases[] = {
        {{320, 240, 10, 1}, 420, 240, 419.9, 240}, // r = 1 - 1e-7 * 10000
        {{320, 240, 0, 1}, 100, 50, 100, 50},      // identity
        {{320, 240, 0, 2}, 330, 250, 340, 260},    // s doubles the offset
        {{300, 200, 50, 0.9}, 300, 200, 300, 200}, // the centre stays
    };
    for (const Case &c : cases) {
        double ox, oy, ix, iy;
        idealToObserved(c.dist, c.ix, c.iy, &ox, &oy);
        EXPECT_NEAR(ox, c.ox, 1e-9);
        EXPECT_NEAR(oy, c.oy, 1e-9);
        observedToIdeal(c.dist, c.ox, c.oy, &ix, &iy);
        EXPECT_NEAR(ix, c.ix, 1e-9);
        EXPECT_NEAR(iy, c.iy, 1e-9);
    }
}

// Goes from observed to ideal and back on a grid that reaches 20 pixels past each side of the
// frame, and keeps the largest distance from the starting point. The fractional offsets keep the
// samples off whole pixels.
TEST(FrameRenderModel, InverseDistortionIsPreciseOverTheFrame)
{
    for (const MVParam &cam : {standardTestCamera(), testCamera(1280, 720)}) {
        double worst = 0.0;
        for (int y = -20; y <= cam.ysize + 20; y += 7) {
            for (int x = -20; x <= cam.xsize + 20; x += 7) {
                double ix, iy, ox, oy;
                observedToIdeal(cam.dist_factor, x + 0.25, y + 0.75, &ix, &iy);
                idealToObserved(cam.dist_factor, ix, iy, &ox, &oy);
                worst = std::max(worst, std::hypot(ox - (x + 0.25), oy - (y + 0.75)));
            }
        }
        // One bound on the worst point gives a single failure per camera instead of one for each
        // grid point.
        EXPECT_LT(worst, 1e-9);
    }
    // The standard camera is mildly barrel-distorted: a frame corner moves inwards by a few pixels.
    const MVParam cam = standardTestCamera();
    double ox, oy;
    // Only bounds are checked here, so small changes to the camera's distortion factor do not
    // break the test, while a reversed sign would.
    idealToObserved(cam.dist_factor, 0.0, 0.0, &ox, &oy);
    EXPECT_GT(ox, 3.0);
    EXPECT_LT(ox, 20.0);
    EXPECT_GT(oy, 3.0);
}

// Pins down the corner order and the axis directions. Model Y points up but image Y points down,
// so the model's +Y edge must come out at the smaller image y.
TEST(FrameRenderMarker, FrontalCornersRunClockwiseFromTopLeft)
{
    const MVParam cam = standardTestCamera();
    double trans[3][4];
    facingPose(0, 0, 0, 10, -20, 600, trans);
    MarkerLook look;
    look.width = 80;
    const MarkerCorners mc = markerCorners(cam, trans, look);
    // Model corner 0 is (-40, 40): camera (10 - 40, -20 - 40, 600).
    EXPECT_NEAR(mc.ideal[0].x, 318 + 660.0 * -30 / 600, 1e-9);
    // The expected values are worked out by hand from the camera's centre and focal lengths:
    // corner 0 lands at x = 318 - 33 = 285 and y = 243 - 65.2 = 177.8. A change to
    // standardTestCamera has to be carried over to these numbers.
    EXPECT_NEAR(mc.ideal[0].y, 243 + 652.0 * -60 / 600, 1e-9);
    EXPECT_NEAR(mc.ideal[2].x, 318 + 660.0 * 50 / 600, 1e-9);
    EXPECT_NEAR(mc.ideal[2].y, 243 + 652.0 * 20 / 600, 1e-9);
    EXPECT_LT(mc.ideal[0].x, mc.ideal[1].x); // 0 top-left, 1 top-right
    EXPECT_NEAR(mc.ideal[0].y, mc.ideal[1].y, 1e-9);
    EXPECT_LT(mc.ideal[1].y, mc.ideal[2].y); // 2 below 1
    EXPECT_NEAR(mc.ideal[3].x, mc.ideal[0].x, 1e-9);
    for (int k = 0; k < 4; k++) {
        double ox, oy;
        idealToObserved(cam.dist_factor, mc.ideal[k].x, mc.ideal[k].y, &ox, &oy);
        // The observed corners have to be the ideal ones passed through the distortion, not a
        // separate estimate.
        EXPECT_DOUBLE_EQ(mc.observed[k].x, ox);
        EXPECT_DOUBLE_EQ(mc.observed[k].y, oy);
    }
}

// Picture with four coloured quadrants, to see where each part lands.
static Picture quadrantPicture()
{
    Picture p;
    p.width = p.height = 16;
    p.bgr.resize(16 * 16 * 3);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            unsigned char *q = &p.bgr[(y * 16 + x) * 3];
            // Quadrants count 0 and 1 across the top, 2 and 3 across the bottom: x = 12, y = 3
            // gives 0 + 1 = 1, green. The colours are in B, G, R order, so {0, 0, 255} is red.
            const int quad = (y < 8 ? 0 : 2) + (x < 8 ? 0 : 1);
            const unsigned char c[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
            std::memcpy(q, c[quad], 3);
        }
    return p;
}

// Compares the pixel nearest to p exactly, without tolerance, so p must lie far enough inside a
// zone that no edge blending reaches it.
static void expectPixel(const Frame &f, Point2 p, const unsigned char bgr[3], const char *what)
{
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    // A failed ASSERT leaves only this helper, before the pixel is read; the calling test goes on
    // with its next point.
    ASSERT_TRUE(f.inside(x, y)) << what;
    const unsigned char *q = f.at(x, y);
    EXPECT_EQ(q[0], bgr[0]) << what << " at " << x << "," << y;
    EXPECT_EQ(q[1], bgr[1]) << what << " at " << x << "," << y;
    EXPECT_EQ(q[2], bgr[2]) << what << " at " << x << "," << y;
}

// For poses from frontal to strongly tilted near the frame corner (where the
// distortion matters most), marker points well inside each zone render in that
// zone's colour: the drawing agrees with the forward camera model.
TEST(FrameRenderMarker, ZonesLandWhereTheCameraModelProjectsThem)
{
    const MVParam cam = standardTestCamera();
    const Picture pic = quadrantPicture();
    struct PoseCase {
        double ax, ay, az, tx, ty, tz;
    };
    // Three angles in degrees, then the translation. The tilted poses sit away from the image
    // centre and turn about all three axes, so a swapped axis or a missing distortion step moves
    // the points into other zones.
    const PoseCase poses[] = {{0, 0, 0, 0, 0, 500},
                              {30, 0, 15, 120, 80, 450},
                              {-20, 35, -70, -170, -120, 520},
                              {45, -40, 100, 160, -110, 600}};
    const unsigned char black[3] = {0, 0, 0}, paper[3] = {255, 255, 255}, bg[3] = {90, 90, 90};
    const unsigned char quad[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    for (const PoseCase &pc : poses) {
        SCOPED_TRACE(testing::Message() << "pose " << pc.ax << " " << pc.ay << " " << pc.az);
        double trans[3][4];
        facingPose(pc.ax, pc.ay, pc.az, pc.tx, pc.ty, pc.tz, trans);
        Frame f = makeFrame(640, 480, gray(90));
        MarkerLook look;
        look.picture = &pic;
        // The marker reaches 40 units from its centre and the paper 10 more, to 50. The picture
        // fills the middle half, to 20 units, which leaves the black border between 20 and 40.
        look.width = 80;
        look.margin = 10;
        renderMarker(f, cam, trans, look);
        // Border band: 10 to 20 units in from each edge (middle at 35 from the centre).
        for (double u : {-30.0, 0.0, 30.0}) {
            expectPixel(f, projectObserved(cam, trans, u, 35), black, "border top");
            expectPixel(f, projectObserved(cam, trans, 35, u), black, "border right");
            expectPixel(f, projectObserved(cam, trans, u, -35), black, "border bottom");
            expectPixel(f, projectObserved(cam, trans, -35, u), black, "border left");
        }
        // Picture quadrants: +Y is the picture's top, -X its left.
        expectPixel(f, projectObserved(cam, trans, -10, 10), quad[0], "picture top-left");
        // Ten units along both axes is the middle of a quadrant, since the picture ends at 20.
        expectPixel(f, projectObserved(cam, trans, 10, 10), quad[1], "picture top-right");
        expectPixel(f, projectObserved(cam, trans, -10, -10), quad[2], "picture bottom-left");
        expectPixel(f, projectObserved(cam, trans, 10, -10), quad[3], "picture bottom-right");
        // 45 lies on the paper between the marker's edge at 40 and the paper's at 50, and 60 is
        // beyond both.
        expectPixel(f, projectObserved(cam, trans, 0, 45), paper, "paper margin");
        expectPixel(f, projectObserved(cam, trans, 0, 60), bg, "background");
    }
}

TEST(FrameRenderMarker, EdgesAreAntiAliasedAndThePictureFillsTheMiddleHalf)
{
    const MVParam cam = standardTestCamera();
    double trans[3][4];
    facingPose(0, 0, 0, 0, 0, 500, trans);
    Frame f = makeFrame(640, 480, kWhite);
    // No picture is set, so the middle of the marker comes out white and the border's inner edge
    // can be found as a step from black to white.
    MarkerLook look;
    look.width = 100; // 132 px wide, border 33 px
    const MarkerCorners mc = renderMarker(f, cam, trans, look);
    // Along the middle row, walk from outside across the left edge: white, some
    // blended pixels, then black; the blend is at the true edge.
    const int y = static_cast<int>(std::lround(mc.center_observed.y));
    const double edge = projectObserved(cam, trans, -50, 0).x;
    int blended = 0;
    for (int x = static_cast<int>(edge) - 3; x <= static_cast<int>(edge) + 3; x++) {
        const int s = f.sum(x, y);
        // A sum strictly between 0 and 765 is neither pure black nor pure white, so the edge
        // covers that pixel only in part.
        if (s > 0 && s < 765) {
            blended++;
            EXPECT_NEAR(x, edge, 1.0);
        }
    }
    // Without this the loop would also pass on a hard edge, where the check inside it is not
    // reached.
    EXPECT_GE(blended, 1);
    // The inside of the border starts a quarter of the side in.
    const double inner = projectObserved(cam, trans, -25, 0).x;
    // Two pixels to either side step over the blended pixels, so exact black and exact white can
    // be demanded.
    EXPECT_EQ(f.sum(static_cast<int>(std::lround(inner)) - 2, y), 0);
    EXPECT_EQ(f.sum(static_cast<int>(std::lround(inner)) + 2, y), 765);
}

TEST(FrameRenderShapes, PolygonCoverageMatchesArea)
{
    struct Case {
        std::vector<Point2> poly;
        double area;
    };
    // The areas come from geometry: 30 by 20 is 600, half the cross product of the triangle's
    // sides is 850, and the pentagon of radius 20 has about 951.
    const Case cases[] = {
        {{{10.3, 10.2}, {40.3, 10.2}, {40.3, 30.2}, {10.3, 30.2}}, 600.0},
        {{{50, 50}, {90, 60}, {60, 95}},
         0.5 * std::fabs((90 - 50) * (95 - 50) - (60 - 50) * (60 - 50))},
        {regularPolygon({100, 100}, 20, 5, 10), 2.5 * 400 * std::sin(2 * 3.14159265358979 / 5)},
    };
    for (const Case &c : cases) {
        Frame f = makeFrame(160, 160, kWhite);
        fillPolygon(f, c.poly, kBlack, 8);
        double dark = 0;
        // Each pixel adds its share of darkness, 0 for white and 1 for black, so partly covered
        // edge pixels count as fractions and the sum is the drawn area in pixels.
        for (int y = 0; y < f.height; y++)
            for (int x = 0; x < f.width; x++) dark += (765 - f.sum(x, y)) / 765.0;
        EXPECT_NEAR(dark, c.area, c.area * 0.01);
    }
}

TEST(FrameRenderShapes, MaskRectAndNoise)
{
    Frame f = makeFrame(8, 6, gray(200));
    // '#' draws and '.' leaves the pixel as it was. With the mask's corner at (1, 1), the first
    // row sets x = 1 and 3 at y = 1, and the second sets x = 2 at y = 2.
    drawMask(f, 1, 1, {"#.#", ".#."}, kBlack);
    // The rectangle runs past the 8 by 6 frame on purpose: it has to be clipped to x = 5 to 7 and
    // y = 4 to 5.
    fillRect(f, 5, 4, 20, 20, bgr(1, 2, 3));
    const char *expect[] = {"........", ".#.#....", "..#.....", "........", ".....rrr", ".....rrr"};
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            const unsigned char *p = f.at(x, y);
            const char e = expect[y][x];
            if (e == '#') {
                EXPECT_EQ(f.sum(x, y), 0);
            } else if (e == '.') {
                EXPECT_EQ(f.sum(x, y), 600);
            } else {
                EXPECT_TRUE(p[0] == 1 && p[1] == 2 && p[2] == 3);
            }
            // Drawing must leave alpha opaque, on painted and untouched pixels alike.
            EXPECT_EQ(p[3], 255);
        }
    Frame a = makeFrame(64, 64, gray(128)), b = makeFrame(64, 64, gray(128));
    addNoise(a, 10, 7);
    addNoise(b, 10, 7);
    // Equal arguments must give identical noise, so frames with noise can be reproduced from run
    // to run.
    EXPECT_EQ(a.pixels, b.pixels);
    int changed = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) {
        // Every fourth byte is alpha, which takes no part in the check of the noise range.
        if (i % 4 == 3) continue;
        EXPECT_LE(std::abs(a.pixels[i] - 128), 10);
        changed += a.pixels[i] != 128;
    }
    // Of the 64 * 64 * 3 = 12288 colour bytes, more than 1000 must differ; otherwise noise that
    // does nothing would pass the range check.
    EXPECT_GT(changed, 1000);
}

TEST(FrameRenderPng, WritesAReadableFile)
{
    Frame f = makeFrame(5, 3, bgr(10, 20, 30));
    // The odd pixel is in the last corner of a frame that is not square, bytes 56 to 59 of 60, so
    // a flipped row order, swapped sides or swapped channels would show.
    setPixel(f, 4, 2, bgr(200, 100, 50));
    TempDir dir;
    const std::string path = dir.File("frame_render_test.png");
    ASSERT_TRUE(writePng(f, path));
    int width = 0, height = 0;
    std::vector<unsigned char> back;
    std::string err;
    ASSERT_TRUE(mvsrc::ReadImageFile(path, width, height, back, err)) << err;
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    // An ASSERT, because the loop below indexes both buffers by the size of the first.
    ASSERT_EQ(back.size(), f.pixels.size());
    for (size_t i = 0; i < back.size(); i++) EXPECT_EQ(back[i], f.pixels[i]) << i;
}
