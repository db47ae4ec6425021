// The synthetic images of stripetrack, pixel by pixel.
#include "test_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kW = 640, kH = 480;

struct Image {
    std::vector<unsigned char> px = std::vector<unsigned char>(kW * kH * 4, 7);
    const unsigned char *at(int x, int y) const { return &px[(size_t(y) * kW + x) * 4]; }
};

Image filled(int mode)
{
    Image img;
    fillTestImage(img.px.data(), kW, kH, mode);
    return img;
}

// Checks that bytes 0..2 of every pixel equal `light(x, y) ? 255 : 0` and byte 3
// is untouched.
template <class F> void expectImage(const Image &img, F light)
{
    int wrong = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            const unsigned char *p = img.at(x, y);
            unsigned char v = light(x, y) ? 255 : 0;
            if (p[0] != v || p[1] != v || p[2] != v || p[3] != 7) {
                if (wrong++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
    EXPECT_EQ(0, wrong);
}

TEST(TestImage, RowsAreLightOnEvenRows)
{
    expectImage(filled(TEST_ROWS), [](int, int y) { return y % 2 == 0; });
}

TEST(TestImage, ColumnsAreLightOnEvenColumns)
{
    expectImage(filled(TEST_COLUMNS), [](int x, int) { return x % 2 == 0; });
}

TEST(TestImage, GridHasOnePixelLinesAroundDarkCells)
{
    Image img = filled(TEST_GRID);
    expectImage(img, [](int x, int y) {
        return x % 64 == 0 || y % 48 == 0 || x == kW - 1 || y == kH - 1;
    });
    // Dark runs between the lines: 63 x 47 cells, 62 wide in the last column of
    // cells and 46 high in the last row.
    auto darkRun = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (img.at(x + n * dx, y + n * dy)[0] == 0) n++;
        return n;
    };
    EXPECT_EQ(63, darkRun(1, 10, 1, 0));
    EXPECT_EQ(62, darkRun(577, 10, 1, 0));
    EXPECT_EQ(47, darkRun(10, 1, 0, 1));
    EXPECT_EQ(46, darkRun(10, 433, 0, 1));
}

TEST(TestImage, AnotherModeLeavesTheImageAlone)
{
    Image img = filled(TEST_GRID);
    std::vector<unsigned char> before = img.px;
    fillTestImage(img.px.data(), kW, kH, 3);
    fillTestImage(img.px.data(), kW, kH, -1);
    EXPECT_EQ(before, img.px);
}

} // namespace
