/*
 * Draws the default line grid flat at print resolution and saves it as a PNG. Each pixel averages
 * a square of colour samples taken in board millimetres, which smooths the line edges.
 */
#include "line_grid_sheet.h"

#include "line_grid.h"

#include <cmath>
#include <cstdio>

using namespace mvtest;

namespace {

const double kDotsPerInch = 300.0;
const int kSupersample = 3;

// The sheet as printed: pixel x covers [x, x + 1) dots from the paper's left
// edge, so that line v lies at (margin + v * spacing) millimetres.
Frame renderFlatLineGrid(const LineGrid &grid, double px_per_mm)
{
    // Nine lines have eight gaps between them, so the sheet spans 8 * spacing plus a margin on
    // both sides.
    const double w = (grid.vertical - 1) * grid.spacing + 2.0 * grid.margin;
    const double h = (grid.horizontal - 1) * grid.spacing + 2.0 * grid.margin;
    Frame frame = makeFrame(static_cast<int>(std::lround(w * px_per_mm)),
                            static_cast<int>(std::lround(h * px_per_mm)), grid.paper);
    const int n = kSupersample * kSupersample;
    for (int y = 0; y < frame.height; y++) {
        for (int x = 0; x < frame.width; x++) {
            int acc[3] = {0, 0, 0};
            for (int sy = 0; sy < kSupersample; sy++) {
                for (int sx = 0; sx < kSupersample; sx++) {
                    // Samples sit at 1/6, 1/2 and 5/6 of the pixel. Subtracting the margin puts
                    // the origin on the first line.
                    const double X = (x + (sx + 0.5) / kSupersample) / px_per_mm - grid.margin;
                    const double Y = (y + (sy + 0.5) / kSupersample) / px_per_mm - grid.margin;
                    Color c = grid.paper;
                    lineGridColor(grid, X, Y, &c);
                    acc[0] += c.b;
                    acc[1] += c.g;
                    acc[2] += c.r;
                }
            }
            // Adding n / 2 rounds to nearest: with n = 9, a sum of 1148 gives 1152 / 9 = 128 where
            // plain division gives 127.
            setPixel(frame, x, y,
                     bgr(static_cast<uint8_t>((acc[0] + n / 2) / n),
                         static_cast<uint8_t>((acc[1] + n / 2) / n),
                         static_cast<uint8_t>((acc[2] + n / 2) / n)));
        }
    }
    return frame;
}

} // namespace

int writeLineGridImage(const std::string &dir)
{
    const std::string path = dir + "/line_grid.png";
    if (!writePng(renderFlatLineGrid(LineGrid(), kDotsPerInch / 25.4), path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return -1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
