/*
 * Draws a board of round dots, either flat as a printed sheet or as a camera with lens distortion
 * sees it, and computes where the dot centres appear in the image. A pose comes from dotBoardPose;
 * the camera view projects the outlines of paper and dots through it point by point and fills them
 * as polygons, so that straight edges and circles bend with the lens.
 */
#include "dot_board.h"

#include <cmath>

namespace mvtest {

namespace {

const double kPi = 3.14159265358979323846;
// Points along each dot's circle and along each edge of the paper: enough for
// the outline's bending under the lens distortion to stay well below a pixel.
const int kCirclePoints = 72;
const int kEdgePoints = 40;

// Board coordinates start at the centre of dot (0, 0), so the paper's margin lies at negative
// coordinates.
Point2 dotCentre(const DotBoard &board, int i, int j)
{
    return Point2{i * board.spacing, j * board.spacing};
}

} // namespace

Frame renderFlatDotBoard(const DotBoard &board, double scale)
{
    // The dots span one spacing less than their number: 6 columns at spacing 40 with a margin of
    // 30 make 5 * 40 + 60 = 260 units, or 520 pixels at scale 2.
    const double w = (board.cols - 1) * board.spacing + 2.0 * board.margin;
    const double h = (board.rows - 1) * board.spacing + 2.0 * board.margin;
    Frame frame = makeFrame(static_cast<int>(std::lround(w * scale)),
                            static_cast<int>(std::lround(h * scale)), board.paper);
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++) {
            Point2 c = dotCentre(board, i, j);
            // Pixel x covers [x - 0.5, x + 0.5]: board x = 0 is the sheet's left edge.
            Point2 at{(c.x + board.margin) * scale - 0.5, (c.y + board.margin) * scale - 0.5};
            fillCircle(frame, at, board.radius * scale, board.dot, board.supersample);
        }
    return frame;
}

// Gives the pose for board coordinates that start at the first dot, while the translation passed
// in is where the board's middle ends up.
void dotBoardPose(const DotBoard &board, double ax, double ay, double az, double tx, double ty,
                  double tz, double trans[3][4])
{
    // facingPose reads a marker's y upwards; the board's y runs down the sheet.
    facingPose(ax, ay, az, tx, ty, tz, trans);
    // Turning y alone would mirror the board; turning z with it keeps the matrix a rotation.
    for (int r = 0; r < 3; r++) {
        trans[r][1] = -trans[r][1];
        trans[r][2] = -trans[r][2];
    }
    const double mx = (board.cols - 1) * board.spacing / 2.0;
    const double my = (board.rows - 1) * board.spacing / 2.0;
    // Moves the origin from the middle to the first dot, using the axes already turned above. For
    // 6 x 4 dots at spacing 40 the middle is (100, 60), and applying the pose to it gives back the
    // requested translation.
    for (int r = 0; r < 3; r++) trans[r][3] -= trans[r][0] * mx + trans[r][1] * my;
}

// Centre (i, j) is stored at index j * cols + i.
std::vector<Point2> dotBoardCentres(const MVParam &cam, const double trans[3][4],
                                    const DotBoard &board)
{
    std::vector<Point2> centres;
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++) {
            Point2 c = dotCentre(board, i, j);
            centres.push_back(projectObserved(cam, trans, c.x, c.y));
        }
    return centres;
}

std::vector<Point2> renderDotBoard(Frame &frame, const MVParam &cam, const double trans[3][4],
                                   const DotBoard &board)
{
    const double x0 = -board.margin, y0 = -board.margin;
    const double x1 = (board.cols - 1) * board.spacing + board.margin;
    const double y1 = (board.rows - 1) * board.spacing + board.margin;
    // The first corner is repeated to close the loop. Each edge leaves out its end point, which
    // the next edge starts with, so no corner appears twice.
    const Point2 corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    std::vector<Point2> paper;
    for (int e = 0; e < 4; e++)
        for (int k = 0; k < kEdgePoints; k++) {
            const double t = double(k) / kEdgePoints;
            paper.push_back(projectObserved(cam, trans,
                                            corners[e].x + t * (corners[e + 1].x - corners[e].x),
                                            corners[e].y + t * (corners[e + 1].y - corners[e].y)));
        }
    fillPolygon(frame, paper, board.paper, board.supersample);

    // The dots have to follow the paper, which would otherwise cover them.
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++) {
            Point2 c = dotCentre(board, i, j);
            std::vector<Point2> outline;
            for (int k = 0; k < kCirclePoints; k++) {
                const double a = 2.0 * kPi * k / kCirclePoints;
                outline.push_back(projectObserved(cam, trans, c.x + board.radius * std::cos(a),
                                                  c.y + board.radius * std::sin(a)));
            }
            fillPolygon(frame, outline, board.dot, board.supersample);
        }
    // These are the projected centres of the circles; for a tilted board they differ slightly from
    // the middle of the drawn shapes.
    return dotBoardCentres(cam, trans, board);
}

} // namespace mvtest
