/*
 * Builds point sets for camera calibration from a list of board poses, with image points either
 * projected exactly or measured in rendered frames. Both kinds go through makeViews, which lists
 * the dots row by row, so one index names the same dot in world and in a view's centres. set()
 * then presents the vectors as the record the library reads, and the remaining functions shift the
 * world points or derive new image points from a finished set.
 */
#include "calib_views.h"

#include <MV/param.h>

#include <algorithm>
#include <cmath>

namespace mvtest {

const MVCalibImageSet *CalibViews::set()
{
    // The record borrows the vectors' storage, so call set() again after anything that may
    // reallocate or replace them. frame_num counts all views, while pointers are stored only up to
    // MV_CALIB_MAX_FRAMES, the bound that keeps the loop inside the array.
    record.grid_cols = cols;
    record.grid_rows = rows;
    record.grid_world = world.data();
    record.frame_num = (int32_t)points.size();
    for (size_t k = 0; k < points.size() && k < MV_CALIB_MAX_FRAMES; k++)
        record.grid_point[k] = points[k].data();
    return &record;
}

namespace {

CalibViews makeViews(const MVParam &cam, const std::vector<BoardView> &views, const DotBoard &board,
                     bool render)
{
    CalibViews out;
    out.cols = board.cols;
    out.rows = board.rows;
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++)
            out.world.push_back(MVCalibPoint{i * board.spacing, j * board.spacing});
    for (const BoardView &v : views) {
        double trans[3][4];
        dotBoardPose(board, v.tilt, v.tilt_dir, v.spin, v.tx, v.ty, v.distance, trans);
        std::vector<Point2> centres = dotCentres(cam, trans, board);
        if (render) {
            Frame frame = makeFrame(cam.xsize, cam.ysize);
            renderDotBoard(frame, cam, trans, board);
            // Finds the smallest distance in the image between dots adjacent in a row or column;
            // tilt and distance make it differ from view to view.
            double gap = 1e9;
            for (int j = 0; j < board.rows; j++)
                for (int i = 0; i < board.cols; i++) {
                    const Point2 &a = centres[j * board.cols + i];
                    if (i + 1 < board.cols) {
                        const Point2 &b = centres[j * board.cols + i + 1];
                        gap = std::min(gap, std::hypot(a.x - b.x, a.y - b.y));
                    }
                    if (j + 1 < board.rows) {
                        const Point2 &b = centres[(j + 1) * board.cols + i];
                        gap = std::min(gap, std::hypot(a.x - b.x, a.y - b.y));
                    }
                }
            // The exact centres are the starting points and are replaced by the measured ones. A
            // gap of 21 pixels gives 9, which is less than half way to the nearest neighbour.
            centres = measureDots(frame, centres, (int)(gap * 0.45), 200);
        }
        std::vector<MVCalibPoint> pts;
        for (const Point2 &p : centres) pts.push_back(MVCalibPoint{p.x, p.y});
        out.points.push_back(pts);
    }
    return out;
}

} // namespace

CalibViews renderedViews(const MVParam &cam, const std::vector<BoardView> &views,
                         const DotBoard &board)
{
    return makeViews(cam, views, board, true);
}

CalibViews exactViews(const MVParam &cam, const std::vector<BoardView> &views,
                      const DotBoard &board)
{
    return makeViews(cam, views, board, false);
}

void centreWorld(CalibViews &v, const DotBoard &board)
{
    // Moves the origin to the middle of the board: 7 columns spaced 30 run from -90 to 90 instead
    // of 0 to 180. A second call would shift them again.
    for (MVCalibPoint &p : v.world) {
        p.x -= (board.cols - 1) * board.spacing / 2.0;
        p.y -= (board.rows - 1) * board.spacing / 2.0;
    }
}

std::vector<MVCalibPoint> faceOnView(const CalibViews &v, double mx, double my, double scale)
{
    // Without rotation or perspective, the world origin lands on (mx, my); after centreWorld that
    // is the board's middle.
    std::vector<MVCalibPoint> out;
    for (const MVCalibPoint &w : v.world)
        out.push_back(MVCalibPoint{mx + scale * w.x, my + scale * w.y});
    return out;
}

std::vector<MVCalibPoint> idealPoints(const CalibViews &v, const double dist[4])
{
    std::vector<MVCalibPoint> out;
    // Joins the views into one list in view order, dropping the boundaries between them.
    for (const auto &frame : v.points)
        for (const MVCalibPoint &p : frame) {
            MVCalibPoint q;
            mvParamObserv2Ideal(dist, p.x, p.y, &q.x, &q.y);
            out.push_back(q);
        }
    return out;
}

} // namespace mvtest
