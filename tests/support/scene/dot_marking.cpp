/*
 * Imitates a user marking dots in a window and computes the result to expect. renderGrabbedView
 * yields a frame with its true centres, bandAround makes a drag rectangle from those centres, and
 * bandWords turns it into mouse commands. bandDot evaluates the same rectangle on the frame, and
 * dotListing formats dots as text.
 */
#include "dot_marking.h"

#include "core_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mvtest {

MVParam calibTestCamera()
{
    const double mat[3][4] = {{660.0, 0.0, 322.0, 0.0},
                              {0.0, 655.0, 236.0, 0.0},
                              {0.0, 0.0, 1.0, 0.0}};
    const double dist[4] = {324.0, 238.0, 40.0, 1.0};
    return cameraRecord(640, 480, mat, dist);
}

GrabbedView renderGrabbedView(const MVParam &cam, const DotBoard &board, const BoardView &view)
{
    double trans[3][4];
    dotBoardPose(board, view.tilt, view.tilt_dir, view.spin, view.tx, view.ty, view.distance,
                 trans);
    GrabbedView grabbed;
    grabbed.frame = makeFrame(cam.xsize, cam.ysize, kWhite);
    renderDotBoard(grabbed.frame, cam, trans, board);
    grabbed.centres = dotCentres(cam, trans, board);
    return grabbed;
}

// Needs at least two centres at different places, since the size comes from the nearest other one.
Band bandAround(const std::vector<Point2> &centres, int k, int corner)
{
    double nearest = 1e30;
    for (size_t i = 0; i < centres.size(); i++)
        if (int(i) != k)
            nearest = std::min(nearest, std::hypot(centres[i].x - centres[k].x,
                                                   centres[i].y - centres[k].y));
    // Rounded down: a nearest dot 50 pixels away gives h = 22, so the band stops well short of
    // that dot's centre.
    const int h = int(0.45 * nearest);
    const int cx = int(std::lround(centres[k].x)), cy = int(std::lround(centres[k].y));
    const int xs[4] = {cx - h, cx + h, cx + h, cx - h};
    const int ys[4] = {cy - h, cy - h, cy + h, cy + h};
    // Corners are numbered in a circle, so the opposite one is two steps on: 3 leads to 1.
    const int end = (corner + 2) % 4;
    return Band{xs[corner], ys[corner], xs[end], ys[end]};
}

std::string bandWords(const Band &band)
{
    char words[160];
    // The stop halfway makes the pointer move inside the band while the button is down. The
    // trailing space lets several such strings be joined.
    std::snprintf(words, sizeof words,
                  "mousemove --window $W %d %d mousedown 1 mousemove --window $W %d %d "
                  "mousemove --window $W %d %d mouseup 1 ",
                  band.x0, band.y0, (band.x0 + band.x1) / 2, (band.y0 + band.y1) / 2, band.x1,
                  band.y1);
    return words;
}

std::string clickWords(int button, int x, int y)
{
    char words[96];
    std::snprintf(words, sizeof words, "mousemove --window $W %d %d click %d ", x, y, button);
    return words;
}

bool bandDot(const Frame &frame, const Band &band, int threshold, Point2 *dot)
{
    // Corners beyond the frame move to its nearest edge, so a band wholly outside still tests
    // border pixels.
    auto clamp = [](int v, int size) { return std::max(0, std::min(v, size - 1)); };
    // Sorting the ends lets a band be dragged from any corner.
    const int x0 = clamp(std::min(band.x0, band.x1), frame.width);
    const int x1 = clamp(std::max(band.x0, band.x1), frame.width);
    const int y0 = clamp(std::min(band.y0, band.y1), frame.height);
    const int y1 = clamp(std::max(band.y0, band.y1), frame.height);
    double sw = 0.0, sx = 0.0, sy = 0.0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            // The weight 255 cancels out in the division below, leaving the plain mean.
            const double w = (765 - frame.sum(x, y)) / 3 >= threshold ? 255.0 : 0.0;
            sw += w;
            sx += (x - x0) * w;
            sy += (y - y0) * w;
        }
    // *dot is left untouched in this case.
    if (sw <= 0.0) return false;
    dot->x = x0 + sx / sw;
    dot->y = y0 + sy / sw;
    return true;
}

std::string dotListing(int number, const std::vector<Point2> &dots, int cols)
{
    std::string out = "### No." + std::to_string(number) + " ###\n";
    for (size_t k = 0; k < dots.size(); k++) {
        char line[64];
        // Column comes before row, both counted from 1: with 6 columns, k = 7 prints as 2, 2. cols
        // must not be zero.
        std::snprintf(line, sizeof line, "%2d, %2d: %6.2f, %6.2f\n", int(k % cols) + 1,
                      int(k / cols) + 1, dots[k].x, dots[k].y);
        out += line;
    }
    return out + "\n\n";
}

// Removes the distortion first, because the matrix applies to ideal positions. With
// calibTestCamera, an ideal point (982, 236) gives (1, 0).
Point2 viewDirection(const MVParam &cam, double ox, double oy)
{
    double ix, iy;
    observedToIdeal(cam.dist_factor, ox, oy, &ix, &iy);
    return Point2{(ix - cam.mat[0][2]) / cam.mat[0][0], (iy - cam.mat[1][2]) / cam.mat[1][1]};
}

} // namespace mvtest
