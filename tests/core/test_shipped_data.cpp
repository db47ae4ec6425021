// The data files shipped in bin/Data work as users need them: the camera file
// loads as the 640x480 webcam it describes, and the two sample patterns tell
// their own markers apart under the conditions of a printed sheet in front of
// a webcam (grey paper and ink, dim light, blur, sensor noise, tilt, any turn);
// every printable sheet states the resolution at which it prints at full size;
// the calibrations' dot board prints at full size with its dots 40 mm apart,
// and the line grid has its lines where lineboard's defaults expect them.
#include "dot_board.h"
#include "frame_render.h"
#include "sample_data.h"

#include "framesource/frame_source.h"

#include <MV/mv.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using namespace mvtest;

namespace {

std::string dataFile(const char *name)
{
    return std::string(MV_SOURCE_DIR) + "/bin/Data/" + name;
}

// A 3x3 box blur over bytes 0..2, `passes` times: the softness of a webcam lens.
void blur(Frame &frame, int passes)
{
    for (int p = 0; p < passes; p++) {
        Frame src = frame;
        for (int y = 1; y < frame.height - 1; y++)
            for (int x = 1; x < frame.width - 1; x++)
                for (int b = 0; b < 3; b++) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++) sum += src.at(x + dx, y + dy)[b];
                    frame.at(x, y)[b] = static_cast<unsigned char>(sum / 9);
                }
    }
}

// Maps the paper's white to `paper` and black to `ink` (a print under room light).
void printedLook(Frame &frame, int paper, int ink)
{
    for (size_t i = 0; i < frame.pixels.size(); i += 4)
        for (int b = 0; b < 3; b++)
            frame.pixels[i + b] =
                static_cast<unsigned char>(ink + (paper - ink) * frame.pixels[i + b] / 255);
}

TEST(ShippedData, CameraFileIsThePlausibleWebcam)
{
    MVParam cam;
    ASSERT_EQ(0, mvParamLoad(dataFile("camera_para.dat").c_str(), 1, &cam));
    EXPECT_EQ(640, cam.xsize);
    EXPECT_EQ(480, cam.ysize);
    MVParam want = sampleCamera();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(want.mat[i][j], cam.mat[i][j]);
    for (int k = 0; k < 4; k++) EXPECT_EQ(want.dist_factor[k], cam.dist_factor[k]);
}

struct View {
    double ax, ay, az, tz;
    int paper, ink, blur_passes, noise;
};

TEST(ShippedData, PatternsIdentifyTheirOwnMarkersOnAWebcamLikeView)
{
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    int vemo = mvLoadPatt(dataFile("patt.vemo").c_str());
    int kanji = mvLoadPatt(dataFile("patt.kanji").c_str());
    ASSERT_GE(vemo, 0);
    ASSERT_GE(kanji, 0);

    const Picture pictures[2] = {vemoPicture(), kanjiPicture()};
    const int ids[2] = {vemo, kanji};
    const View views[] = {
        {0, 0, 0, 400, 230, 20, 0, 2},      {20, -15, 90, 500, 190, 45, 1, 5},
        {-40, 10, 180, 350, 170, 50, 2, 6}, {10, 35, 270, 700, 200, 40, 1, 4},
        {55, 0, 33, 300, 160, 55, 1, 8},    {-25, -25, 200, 900, 210, 30, 1, 4},
    };
    for (int m = 0; m < 2; m++) {
        for (const View &v : views) {
            SCOPED_TRACE("marker " + std::to_string(m) + " turn " + std::to_string(v.az) +
                         " distance " + std::to_string(v.tz));
            Frame frame = makeFrame(640, 480, kWhite);
            double trans[3][4];
            facingPose(v.ax, v.ay, v.az, 15.0, -10.0, v.tz, trans);
            renderSampleMarker(frame, pictures[m], trans);
            printedLook(frame, v.paper, v.ink);
            blur(frame, v.blur_passes);
            addNoise(frame, v.noise, 99u + static_cast<uint32_t>(v.az));

            MVMarkerInfo *info;
            int num;
            ASSERT_EQ(0, mvDetectMarkerLite(frame.data(), 100, &info, &num));
            ASSERT_EQ(1, num);
            EXPECT_EQ(ids[m], info[0].id);
            EXPECT_GT(info[0].cf, 0.75);
        }
    }
    mvFreePatt(vemo);
    mvFreePatt(kanji);
}

// The resolution a PNG file states in its pHYs chunk, in pixels per metre;
// -1 when it states none, none per metre, or not the same along both axes.
long pngDotsPerMetre(const std::string &path)
{
    FILE *fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    volatile long per_metre = -1;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, fp);
        png_read_info(png, info);
        png_uint_32 x = 0, y = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && unit == PNG_RESOLUTION_METER && x == y)
            per_metre = long(x);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    return per_metre;
}

// The longest runs of dark pixels along any row (across) and any column (down).
void longestDarkRuns(const Frame &image, int *across, int *down)
{
    std::vector<int> column(size_t(image.width), 0);
    *across = *down = 0;
    for (int y = 0; y < image.height; y++) {
        int row = 0;
        for (int x = 0; x < image.width; x++) {
            const bool dark = image.sum(x, y) < 3 * 128;
            row = dark ? row + 1 : 0;
            column[size_t(x)] = dark ? column[size_t(x)] + 1 : 0;
            *across = std::max(*across, row);
            *down = std::max(*down, column[size_t(x)]);
        }
    }
}

struct Sheet {
    const char *name;
    const char *file;        // under bin/Data
    long per_metre;          // the resolution it must print at
    double paper_w, paper_h; // the paper, mm
    double across, down;     // its longest dark stroke along the rows and the columns, mm
};

void PrintTo(const Sheet &s, std::ostream *os)
{
    *os << s.name;
}

class ShippedSheet : public ::testing::TestWithParam<Sheet> {};

// A sheet that states no resolution prints at the printer's 72 or 96 dpi, two
// to three times too large; each must state its own, at which the paper and
// the printed marker, dots or lines come out at their sizes in millimetres.
TEST_P(ShippedSheet, PrintsAtFullSizeAtTheResolutionItStates)
{
    const Sheet &s = GetParam();
    const std::string path = dataFile(s.file);
    ASSERT_EQ(s.per_metre, pngDotsPerMetre(path));
    Frame sheet;
    ASSERT_TRUE(readPng(path, sheet));
    const double mm = double(s.per_metre) / 1000.0; // pixels per millimetre
    EXPECT_NEAR(s.paper_w, sheet.width / mm, 0.5);
    EXPECT_NEAR(s.paper_h, sheet.height / mm, 0.5);
    int across = 0, down = 0;
    longestDarkRuns(sheet, &across, &down);
    EXPECT_NEAR(s.across, across / mm, 0.5);
    EXPECT_NEAR(s.down, down / mm, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, ShippedSheet,
    ::testing::Values(
        // A4 at 300 dpi, the marker's black square 80 mm.
        Sheet{"Vemo", "sheet_vemo.png", 11811, 210.0, 297.0, 80.0, 80.0},
        Sheet{"Kanji", "sheet_kanji.png", 11811, 210.0, 297.0, 80.0, 80.0},
        // A4 landscape at 300 dpi, dots 16 mm across.
        Sheet{"DotBoard", "sheet_dotboard.png", 11811, 297.0, 210.0, 16.0, 16.0},
        // A3 landscape at 300 dpi: 9 lines down and 7 across, 40 mm apart, each
        // 5 mm beyond the outer lines.
        Sheet{"LineGrid", "sheet_line_grid.png", 11811, 420.0, 297.0, 8 * 40.0 + 10.0,
              6 * 40.0 + 10.0},
        // A4 landscape at 254 dpi (10 pixels a millimetre), squares 60 mm.
        Sheet{"MarkerBoard", "multi/sheet_board.png", 10000, 297.0, 210.0, 60.0, 60.0}),
    [](const ::testing::TestParamInfo<Sheet> &info) { return std::string(info.param.name); });

TEST(ShippedData, DotBoardSheetPrintsSixByFourDotsFortyMillimetresApart)
{
    const std::string path = dataFile("sheet_dotboard.png");
    int w = 0, h = 0;
    std::vector<unsigned char> bgra;
    std::string err;
    // A printable sheet, larger than any frame.
    ASSERT_TRUE(mvsrc::ReadImageFile(path, w, h, bgra, err, {4096, 4096LL * 4096})) << err;
    // A4 landscape at 300 dpi, and the file says 300 dpi (11811 dots a metre).
    EXPECT_EQ(3508, w);
    EXPECT_EQ(2480, h);
    EXPECT_EQ(11811, pngDotsPerMetre(path));

    Frame sheet;
    sheet.width = w;
    sheet.height = h;
    sheet.pixels = bgra;
    // The dots in the middle of the sheet, row by row.
    const double mm = 300.0 / 25.4, spacing = 40.0 * mm;
    std::vector<Point2> guess;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 6; i++)
            guess.push_back(Point2{w / 2.0 + (i - 2.5) * spacing, h / 2.0 + (j - 1.5) * spacing});
    const std::vector<Point2> dots = measureDots(sheet, guess, int(spacing * 0.45), 128);
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 6; i++) {
            const Point2 &p = dots[j * 6 + i];
            EXPECT_NEAR(guess[j * 6 + i].x, p.x, 3.0) << i << ", " << j;
            EXPECT_NEAR(guess[j * 6 + i].y, p.y, 3.0) << i << ", " << j;
            if (i > 0) {
                EXPECT_NEAR(spacing, p.x - dots[j * 6 + i - 1].x, 0.5) << i << ", " << j;
                EXPECT_NEAR(0.0, p.y - dots[j * 6 + i - 1].y, 0.5) << i << ", " << j;
            }
            if (j > 0) {
                EXPECT_NEAR(spacing, p.y - dots[(j - 1) * 6 + i].y, 0.5) << i << ", " << j;
            }
        }
    // Each dot 16 mm across, and nothing else dark on the board between them.
    int dark = 0;
    for (int y = int(guess[0].y - spacing / 2); y < int(guess[23].y + spacing / 2); y++)
        for (int x = int(guess[0].x - spacing / 2); x < int(guess[23].x + spacing / 2); x++)
            if (sheet.sum(x, y) < 3 * 128) dark++;
    const double area = 3.14159265358979 * (8.0 * mm) * (8.0 * mm);
    EXPECT_NEAR(24.0 * area, double(dark), 24.0 * area * 0.01);
}

// Centres of the dark runs along one row (step 1, 0) or column (0, 1) of an
// image, in pixels.
std::vector<double> darkRunCentres(const Frame &image, int x0, int y0, int dx, int dy, int length)
{
    std::vector<double> centres;
    int start = -1;
    for (int i = 0; i <= length; i++) {
        bool dark = false;
        if (i < length) {
            const unsigned char *p = image.at(x0 + i * dx, y0 + i * dy);
            dark = p[0] + p[1] + p[2] < 3 * 128;
        }
        if (dark && start < 0) start = i;
        if (!dark && start >= 0) {
            centres.push_back((start + i - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

TEST(ShippedData, LineGridSheetHasSevenByNineLinesFortyMillimetresApartAt300Dpi)
{
    Frame sheet;
    ASSERT_TRUE(readPng(dataFile("sheet_line_grid.png"), sheet));
    const int w = sheet.width, h = sheet.height;
    // A3 landscape at 300 dpi, and the file says 300 dpi.
    EXPECT_EQ(11811, pngDotsPerMetre(dataFile("sheet_line_grid.png")));
    ASSERT_EQ(4961, w);
    ASSERT_EQ(3508, h);
    const double spacing_px = 40.0 / 25.4 * 300.0;
    struct Cut {
        int x0, y0, dx, dy, length;
        size_t lines;
    };
    // Rows and columns between grid lines, and the text rows above the grid
    // left out (they start at the top of the sheet).
    const Cut cuts[] = {{0, h / 2 + 236, 1, 0, w, 9},
                        {0, h / 2 - 236, 1, 0, w, 9},
                        {w / 2 + 236, 400, 0, 1, h - 400, 7},
                        {w / 2 - 236 - 472, 400, 0, 1, h - 400, 7}};
    for (const Cut &c : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(c.x0) + ", " + std::to_string(c.y0));
        std::vector<double> lines = darkRunCentres(sheet, c.x0, c.y0, c.dx, c.dy, c.length);
        ASSERT_EQ(c.lines, lines.size());
        for (size_t i = 1; i < lines.size(); i++)
            EXPECT_NEAR(spacing_px, lines[i] - lines[i - 1], 1.0);
    }
}

} // namespace
