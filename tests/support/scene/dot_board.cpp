/*
 * Places a flat grid of dots in front of a camera, draws it and finds the dots again in the
 * pixels. dotBoardPose builds the pose that the projection and drawing functions share, and the
 * same pose and camera must go to both for centres and pixels to match. Lists of dots run row by
 * row, and measureDots keeps the order of the points it is given. tiltedBoardViews supplies a
 * fixed, repeatable set of pose parameters.
 */
#include "dot_board.h"

#include "core_state.h"

#include <algorithm>
#include <cmath>

namespace mvtest {

namespace {

const double kPi = 3.14159265358979323846;

void matMul(const double a[3][3], const double b[3][3], double r[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

} // namespace

// Takes frame size and matrix from the standard camera and swaps in the four distortion factors,
// in the order x0, y0, f, s.
MVParam lensCamera(double x0, double y0, double f, double s)
{
    const MVParam cam = standardTestCamera();
    const double dist[4] = {x0, y0, f, s};
    return cameraRecord(cam.xsize, cam.ysize, cam.mat, dist);
}

void dotBoardPose(const DotBoard &board, double tilt, double tilt_dir, double spin, double tx,
                  double ty, double distance, double trans[3][4])
{
    // Rotation by `tilt` about the unit axis (cos d, sin d, 0) (Rodrigues).
    const double d = tilt_dir * kPi / 180.0, t = tilt * kPi / 180.0, s = spin * kPi / 180.0;
    const double x = std::cos(d), y = std::sin(d);
    const double c = std::cos(t), sn = std::sin(t), v = 1.0 - c;
    const double rt[3][3] = {{v * x * x + c, v * x * y, y * sn},
                             {v * x * y, v * y * y + c, -x * sn},
                             {-y * sn, x * sn, c}};
    const double rz[3][3] = {{std::cos(s), -std::sin(s), 0.0},
                             {std::sin(s), std::cos(s), 0.0},
                             {0.0, 0.0, 1.0}};
    double r[3][3];
    // rt is applied to a board point first and rz second, so the spin turns the board after it has
    // been tilted.
    matMul(rz, rt, r);
    // The board's origin is its first dot, so the middle is half the extent away: (100, 60) for
    // the default 6 x 4 board.
    const double mid[2] = {(board.cols - 1) * board.spacing / 2.0,
                           (board.rows - 1) * board.spacing / 2.0};
    const double pos[3] = {tx, ty, distance};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) trans[i][j] = r[i][j];
        // Chosen so that the middle lands on pos: translation = pos - r * mid. With zero angles
        // and pos (0, 0, 500) the default board gets (-100, -60, 500).
        trans[i][3] = pos[i] - r[i][0] * mid[0] - r[i][1] * mid[1];
    }
}

std::vector<Point2> idealDotCentres(const MVParam &cam, const double trans[3][4],
                                    const DotBoard &board)
{
    std::vector<Point2> out;
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++)
            out.push_back(projectIdeal(cam.mat, trans, i * board.spacing, j * board.spacing));
    return out;
}

std::vector<Point2> dotCentres(const MVParam &cam, const double trans[3][4], const DotBoard &board)
{
    std::vector<Point2> out;
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++)
            out.push_back(projectObserved(cam, trans, i * board.spacing, j * board.spacing));
    return out;
}

// For the default board, scale 2 and margin 20 give a 480 x 320 frame with the first dot at (39.5,
// 39.5).
Frame renderFlatDotBoard(const DotBoard &board, double scale, double margin)
{
    const double w = (board.cols - 1) * board.spacing + 2.0 * margin;
    const double h = (board.rows - 1) * board.spacing + 2.0 * margin;
    Frame frame = makeFrame((int)std::lround(w * scale), (int)std::lround(h * scale), kWhite);
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++) {
            // Pixel x covers [x - 0.5, x + 0.5]: the paper's left edge is at -0.5.
            const Point2 at{(i * board.spacing + margin) * scale - 0.5,
                            (j * board.spacing + margin) * scale - 0.5};
            fillCircle(frame, at, board.radius * scale, kBlack, 8);
        }
    return frame;
}

void renderDotBoard(Frame &frame, const MVParam &cam, const double trans[3][4],
                    const DotBoard &board)
{
    // Each dot is drawn as a 64-sided polygon whose corners are projected one by one, so
    // perspective and lens distortion shape its outline as they would a real dot.
    const int sides = 64;
    for (int j = 0; j < board.rows; j++)
        for (int i = 0; i < board.cols; i++) {
            std::vector<Point2> poly;
            for (int k = 0; k < sides; k++) {
                const double a = 2.0 * kPi * k / sides;
                poly.push_back(projectObserved(cam, trans,
                                               i * board.spacing + board.radius * std::cos(a),
                                               j * board.spacing + board.radius * std::sin(a)));
            }
            fillPolygon(frame, poly, kBlack, 4);
        }
}

std::vector<Point2> measureDots(const Frame &frame, const std::vector<Point2> &around, int half,
                                int threshold)
{
    std::vector<Point2> out;
    for (const Point2 &p : around) {
        const int cx = (int)std::lround(p.x), cy = (int)std::lround(p.y);
        double sw = 0.0, sx = 0.0, sy = 0.0;
        // The box is cut to the frame; if it lies wholly outside, the loops do not run and the
        // point itself is returned.
        for (int y = std::max(cy - half, 0); y <= std::min(cy + half, frame.height - 1); y++)
            for (int x = std::max(cx - half, 0); x <= std::min(cx + half, frame.width - 1); x++) {
                // Each pixel that passes counts fully, however dark it is, so the result is a
                // plain mean of positions.
                if ((765 - frame.sum(x, y)) / 3 < threshold) continue;
                sw += 1.0;
                sx += x;
                sy += y;
            }
        // Adds one entry per input point even when nothing is dark, so results can be paired with
        // the input by index.
        out.push_back(sw > 0.0 ? Point2{sx / sw, sy / sw} : p);
    }
    return out;
}

std::vector<BoardView> tiltedBoardViews(int count)
{
    std::vector<BoardView> out;
    for (int k = 0; k < count; k++) {
        // Stepping by 7 mixes the tilts instead of letting them rise with k: of 20 views, view 1
        // gets u = 7/19, a tilt of about 26 degrees. A single view takes 0.5, a tilt of 30, which
        // also avoids dividing by zero.
        const double u = count > 1 ? (double)((k * 7) % count) / (count - 1) : 0.5;
        BoardView v;
        v.tilt = 15.0 + 30.0 * u;
        v.tilt_dir = 37.0 * k + 10.0;
        // Spin, shifts and distance repeat with different periods, so they vary against each
        // other: spin spans -12 to 12 degrees, tx -25 to 25, ty -18 to 18 and distance 470 to 530.
        v.spin = ((k % 5) - 2) * 6.0;
        v.tx = ((k % 3) - 1) * 25.0;
        v.ty = (((k / 3) % 3) - 1) * 18.0;
        v.distance = 470.0 + (k % 4) * 20.0;
        out.push_back(v);
    }
    return out;
}

} // namespace mvtest
