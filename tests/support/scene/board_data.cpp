/*
 * Keeps one table of marker positions on a sheet and derives the configuration text, the camera
 * views and the flat print from it, so that they agree. boardMarkerTrans turns a table entry into
 * a pose; the text prints that pose, and renderBoard multiplies it by the board's pose to place
 * the marker before the camera. Video frames take the same path, with boardVideoPose giving the
 * board's pose for a frame index. The flat print bypasses the camera and computes pixel positions
 * from the table. An index i means the same marker in positions, row names, pictures and hidden
 * bits, and is used without a range check.
 */
#include "board_data.h"

#include "sample_data.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace mvtest {

namespace {

// Centres lie at x = -90, 0 or 90 and y = 45 or -45. With squares of 60 that leaves 30 mm of paper
// between neighbours, and the outermost edges at x = 120 and y = 75 stay inside the half sheet of
// 148.5 by 105.
const BoardMarker kMarkers[kBoardMarkers] = {
    {"flag", -kBoardSpacingX, kBoardSpacingY / 2.0},
    {"ring", 0.0, kBoardSpacingY / 2.0},
    {"stairs", kBoardSpacingX, kBoardSpacingY / 2.0},
    {"bolt", -kBoardSpacingX, -kBoardSpacingY / 2.0},
    {"key", 0.0, -kBoardSpacingY / 2.0},
    {"kite", kBoardSpacingX, -kBoardSpacingY / 2.0},
};

// Same order as kMarkers; the names go into comment lines of the configuration text, so reordering
// one table means reordering the other.
const char *const kRowNames[kBoardMarkers] = {"top row, left",      "top row, middle",
                                              "top row, right",     "bottom row, left",
                                              "bottom row, middle", "bottom row, right"};

// Bold pictures, none alike under any quarter turn, nor like the two single
// markers: a flag on a pole, an open ring with a block, stairs with a step
// stone, a lightning bolt, a key over a block, and a kite on its string.
const std::vector<std::string> kPictures[kBoardMarkers] = {
    {
        "................",
        ".###............",
        ".##########.....",
        ".###########....",
        ".############...",
        ".###########....",
        ".##########.....",
        ".###............",
        ".###............",
        ".###............",
        ".###............",
        ".###............",
        ".###............",
        ".#########......",
        ".#########......",
        "................",
    },
    {
        "................",
        ".....######.....",
        "...##########...",
        "..###......###..",
        ".###........###.",
        ".###............",
        ".###............",
        ".###.....####...",
        ".###.....####...",
        ".###.....####...",
        ".###........###.",
        "..###......###..",
        "...##########...",
        ".....######.....",
        "................",
        "................",
    },
    {
        "................",
        "................",
        "............###.",
        "............###.",
        ".........######.",
        ".........######.",
        "......#########.",
        "......#########.",
        "...############.",
        "...############.",
        "................",
        "................",
        "...###..........",
        "...###..........",
        "................",
        "................",
    },
    {
        "................",
        ".......#######..",
        "......#######...",
        ".....#######....",
        "....#######.....",
        "...##########...",
        "........####....",
        ".......####.....",
        "......####......",
        ".....####.......",
        "....####........",
        "...####.........",
        "..####..........",
        "................",
        ".##.............",
        ".##.............",
    },
    {
        "................",
        "..#####.........",
        ".#######........",
        "###...###.......",
        "###...##########",
        "###...##########",
        ".#######...##.##",
        "..#####....##.##",
        "...........##.##",
        "................",
        "................",
        "................",
        "........######..",
        "........######..",
        "........######..",
        "................",
    },
    {
        "................",
        "....##..........",
        "...####.........",
        "..######........",
        ".########.......",
        "..######........",
        "...####.........",
        "....###.........",
        ".....###........",
        "......###.......",
        ".......###......",
        "........###.....",
        ".........###....",
        "..........######",
        "..........######",
        "................",
    },
};

// Outline of the rectangle [x0, x1] x [y0, y1] of the board plane in observed
// image coordinates, densely sampled (edges bend under distortion).
std::vector<Point2> planeOutline(const MVParam &cam, const double board[3][4], double x0, double y0,
                                 double x1, double y1)
{
    // Four edges of 32 samples give a closed outline of 128 points.
    const int steps = 32;
    std::vector<Point2> out;
    // Corners run from (x0, y1) to (x1, y1), (x1, y0) and (x0, y0); edge e goes from corner e to
    // corner n, and the last edge returns to the first corner.
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y1, y1, y0, y0};
    for (int e = 0; e < 4; e++) {
        const int n = (e + 1) % 4;
        for (int s = 0; s < steps; s++) {
            // u runs from 0 to 31/32 and stops short of 1, so each corner is added once, by the
            // edge that starts there.
            const double u = double(s) / steps;
            out.push_back(projectObserved(cam, board, xs[e] + u * (xs[n] - xs[e]),
                                          ys[e] + u * (ys[n] - ys[e])));
        }
    }
    return out;
}

// Computes r = a * b for poses whose unwritten fourth row is 0 0 0 1. r must be separate from a
// and b, because its entries are written while the inputs are still being read.
void composePose(const double a[3][4], const double b[3][4], double r[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) {
            // The fourth row of b adds a's translation to the last column alone: a shift of 500 in
            // a and of 45 along the same unrotated axis in b gives 545.
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
            if (j == 3) r[i][j] += a[i][3];
        }
}

} // namespace

// Returns a reference into the constant table, so it stays valid; i must be 0 to 5.
const BoardMarker &boardMarker(int i)
{
    return kMarkers[i];
}

// Converts the mask again on every call and returns the picture by value, so the caller has to
// keep the result alive while anything points to it.
Picture boardPicture(int i)
{
    return pictureFromMask(kPictures[i]);
}

void boardMarkerTrans(int i, double trans[3][4])
{
    // trans is a pointer here, so sizeof trans would give the size of a pointer; the array type is
    // spelled out to clear all twelve values. The zeros left over also put the marker in the
    // sheet's plane.
    std::memset(trans, 0, sizeof(double[3][4]));
    trans[0][0] = trans[1][1] = trans[2][2] = 1.0;
    trans[0][3] = kMarkers[i].x;
    trans[1][3] = kMarkers[i].y;
}

// The count of 6 is part of the fixed header text while the loop follows kBoardMarkers, so the two
// have to change together. pattern_dir is joined to the file name with nothing in between and must
// bring its own closing slash.
std::string boardConfigText(const std::string &pattern_dir)
{
    std::string s =
        "# The marker board: six markers on one A4 sheet (Data/multi/sheet_board.png).\n"
        "# Lengths in millimetres. Board coordinates: origin at the centre of the\n"
        "# sheet, X to the right and Y up as the sheet is read, Z out of the paper.\n"
        "# Per marker: its pattern file, the side of its black square, its centre in\n"
        "# its own plane, and the three rows of its pose on the board.\n"
        "6\n";
    // snprintf cuts off what does not fit, so pattern_dir must be short enough for a marker's
    // whole block to stay below 512 bytes.
    char buf[512];
    for (int i = 0; i < kBoardMarkers; i++) {
        double t[3][4];
        boardMarkerTrans(i, t);
        std::snprintf(buf, sizeof buf, "\n# %s\n%spatt.%s\n%.1f\n0.0 0.0\n", kRowNames[i],
                      pattern_dir.c_str(), kMarkers[i].name, kBoardMarkerSide);
        s += buf;
        for (int r = 0; r < 3; r++) {
            // One decimal is enough to print the table's positions exactly. Marker 0 gives the
            // rows 1.0 0.0 0.0 -90.0, then 0.0 1.0 0.0 45.0, then 0.0 0.0 1.0 0.0.
            std::snprintf(buf, sizeof buf, "%.1f %.1f %.1f %.1f\n", t[r][0], t[r][1], t[r][2],
                          t[r][3]);
            s += buf;
        }
    }
    return s;
}

// Painting order matters, since later shapes cover earlier ones: the paper first, then the
// markers, then the loose sheets.
BoardView renderBoard(Frame &frame, const MVParam &cam, const double board[3][4], unsigned hidden)
{
    BoardView view;
    fillPolygon(frame,
                planeOutline(cam, board, -kBoardSheetWidth / 2, -kBoardSheetHeight / 2,
                             kBoardSheetWidth / 2, kBoardSheetHeight / 2),
                gray(250), 2);
    for (int i = 0; i < kBoardMarkers; i++) {
        // look keeps a pointer to this picture, so it has to outlive the renderMarker call below.
        const Picture picture = boardPicture(i);
        double mt[3][4], trans[3][4];
        boardMarkerTrans(i, mt);
        composePose(board, mt, trans);
        MarkerLook look;
        look.picture = &picture;
        look.width = kBoardMarkerSide;
        look.supersample = 3;
        view.corners[i] = renderMarker(frame, cam, trans, look);
    }
    // A covering sheet reaches 10 mm beyond its marker on every side.
    const double h = kBoardMarkerSide / 2.0 + 10.0;
    // Covers are drawn after the corners have been stored, so hiding a marker leaves its corners
    // in the view. A cover reaches 40 mm from its marker's centre while the neighbour's square
    // starts at 60 mm, so neighbours stay visible.
    for (int i = 0; i < kBoardMarkers; i++) {
        // A mask of 5 (bits 0 and 2) covers the flag and the stairs; bits from 6 up have no
        // effect.
        if (!(hidden & (1u << i))) continue;
        fillPolygon(frame,
                    planeOutline(cam, board, kMarkers[i].x - h, kMarkers[i].y - h,
                                 kMarkers[i].x + h, kMarkers[i].y + h),
                    bgr(226, 234, 240), 2);
    }
    return view;
}

void boardVideoPose(int i, double board[3][4])
{
    const double pi = 3.14159265358979323846;
    // One full turn over the 120 frames: frame 30 has t = pi / 2, which puts the board at tx =
    // 170, ty = 0, tz = 560 with az = 30.
    const double t = 2.0 * pi * i / kBoardVideoFrames;
    // A slow sweep from side to side and back, far enough that an outer
    // column leaves the view at each end, tilting and turning as it goes.
    const double tx = 170.0 * std::sin(t);
    const double ty = 40.0 * std::sin(2.0 * t);
    const double tz = 560.0 + 70.0 * std::cos(t);
    const double ax = 22.0 * std::sin(t + 0.4);
    // At 1.5 times the rate this angle does not close with the others: it starts at 25 degrees and
    // is near -25 at the last frame, so playing the video in a loop would show a jump.
    const double ay = 25.0 * std::cos(1.5 * t);
    const double az = 30.0 * std::sin(t);
    facingPose(ax, ay, az, tx, ty, tz, board);
}

Frame renderBoardVideoFrame(int i)
{
    Frame frame = renderVideoBackground();
    double board[3][4];
    boardVideoPose(i, board);
    renderBoard(frame, sampleCamera(), board);
    // Noise goes on last so that it covers board and background alike. The seed changes with the
    // frame, from 991 for frame 0 to 1110 for frame 119.
    addNoise(frame, 3, 991u + static_cast<uint32_t>(i));
    return frame;
}

// At 4 pixels per millimetre the sheet is 1188 x 840 pixels, each marker 240 pixels wide, and
// marker 0 starts at pixel (114, 120).
Frame renderFlatBoard(int px_per_mm)
{
    const int w = static_cast<int>(std::lround(kBoardSheetWidth * px_per_mm));
    const int h = static_cast<int>(std::lround(kBoardSheetHeight * px_per_mm));
    Frame sheet = makeFrame(w, h, kWhite);
    const int side = static_cast<int>(std::lround(kBoardMarkerSide * px_per_mm));
    for (int i = 0; i < kBoardMarkers; i++) {
        const Frame marker = renderFlatMarker(boardPicture(i), side);
        // Top-left pixel of the marker: the sheet's centre is the board's origin.
        const int x0 = static_cast<int>(
            std::lround((kBoardSheetWidth / 2 + kMarkers[i].x - kBoardMarkerSide / 2) * px_per_mm));
        // Image rows count downwards while board Y points up, hence the minus sign on y.
        const int y0 = static_cast<int>(std::lround(
            (kBoardSheetHeight / 2 - kMarkers[i].y - kBoardMarkerSide / 2) * px_per_mm));
        // Copies row by row because a sheet row is longer than a marker row; a pixel takes 4
        // bytes.
        for (int y = 0; y < side; y++)
            std::memcpy(sheet.at(x0, y0 + y), marker.at(0, y), static_cast<size_t>(side) * 4);
    }
    return sheet;
}

} // namespace mvtest
