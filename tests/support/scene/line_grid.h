// The board of straight lines that the line-grid camera calibration is used
// with: horizontal and vertical lines at equal spacing on white paper, as
// printed (bin/Data/sheet_line_grid.png) and as a camera sees it.
//
// Board coordinates, in millimetres: vertical line v at X = v * spacing,
// horizontal line h at Y = h * spacing, the board in its plane Z = 0. Seen as
// printed, X runs to the right and Y downwards. Each line reaches `overhang`
// beyond the outermost lines across it; the paper reaches `margin` beyond
// the outermost lines.
#ifndef MV_SUPPORT_LINE_GRID_H
#define MV_SUPPORT_LINE_GRID_H

#include "frame_render.h"

namespace mvtest {

struct LineGrid {
    int horizontal = 7;
    int vertical = 9;
    double spacing = 40.0;
    double line_width = 1.5;
    double overhang = 5.0;
    double margin = 12.0;
    Color ink = kBlack;
    Color paper = kWhite;
};

// Colour of the board at board point (X, Y): ink on a line, paper elsewhere
// on the sheet; false off the paper.
bool lineGridColor(const LineGrid &grid, double X, double Y, Color *out);

// Draws the board at pose `trans` through the camera `cam` (its mat and
// dist_factor). Pixels the paper does not cover keep their colour.
void renderLineGridView(Frame &frame, const MVParam &cam, const double trans[3][4],
                        const LineGrid &grid, int supersample = 3);

} // namespace mvtest

#endif
