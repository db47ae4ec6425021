/*
 * Colours and draws a flat board of crossing lines. renderLineGridView passes renderPlane the
 * sheet's extent and a callback to lineGridColor, which picks ink or paper from the geometry
 * alone, with no stored picture.
 */
#include "line_grid.h"

#include <cmath>

namespace mvtest {

bool lineGridColor(const LineGrid &grid, double X, double Y, Color *out)
{
    const double w = (grid.vertical - 1) * grid.spacing;
    const double h = (grid.horizontal - 1) * grid.spacing;
    if (X < -grid.margin || X > w + grid.margin || Y < -grid.margin || Y > h + grid.margin)
        return false;
    *out = grid.paper;
    const double half = grid.line_width / 2.0;
    // Rounding finds the nearest line in each direction, the only one that can cover the point
    // while lines are narrower than the spacing. With spacing 40 and width 1.5, X = 80.5 gives v =
    // 2, 0.5 from that line and within half = 0.75.
    const double v = std::round(X / grid.spacing), hl = std::round(Y / grid.spacing);
    const bool on_vertical = v >= 0 && v < grid.vertical &&
                             std::fabs(X - v * grid.spacing) <= half && Y >= -grid.overhang &&
                             Y <= h + grid.overhang;
    const bool on_horizontal = hl >= 0 && hl < grid.horizontal &&
                               std::fabs(Y - hl * grid.spacing) <= half && X >= -grid.overhang &&
                               X <= w + grid.overhang;
    if (on_vertical || on_horizontal) *out = grid.ink;
    return true;
}

void renderLineGridView(Frame &frame, const MVParam &cam, const double trans[3][4],
                        const LineGrid &grid, int supersample)
{
    const double w = (grid.vertical - 1) * grid.spacing;
    const double h = (grid.horizontal - 1) * grid.spacing;
    // The same limits as the first test in lineGridColor; change both together.
    const PlaneBox box{-grid.margin, -grid.margin, w + grid.margin, h + grid.margin};
    renderPlane(frame, cam, trans, box, supersample,
                [&grid](double X, double Y, Color *out) { return lineGridColor(grid, X, Y, out); });
}

} // namespace mvtest
