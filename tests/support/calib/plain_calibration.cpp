/*
 * Estimates a camera's lens distortion and its 3x4 matrix from views of a dot grid, by trying
 * candidates and keeping the one with the smallest error. The distortion search scores a centre
 * and radial factor by how straight the grid's lines become once undistorted, and ends with four
 * factors. The matrix search takes these, undistorts every dot once, and tries principal points
 * around the distortion centre; for each, homographies give focal lengths and starting poses, and
 * the pose error is the score. Progress goes to standard output as the scans run, so the loop
 * order decides the order of the printed lines.
 */
#include "plain_calibration.h"

#include "initial_rotation_internal.h"

#include <MV/matrix.h>
#include <MV/mv.h>
#include <MV/param.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plaincalib {

namespace {

typedef double (*ErrorFn)(const MVCalibImageSet *, const double *);
typedef double (*FitFn)(const MVCalibImageSet *, double *);

// Every row, column, diagonal and anti-diagonal of each frame, in order.
double lineError(const MVCalibImageSet *set, const double factor[4], bool rms)
{
    const int cols = set->grid_cols, rows = set->grid_rows;
    // A line takes at most one dot from each row or one from each column, so the longer side of
    // the grid is enough room for every kind of line: 6 values for a 6 x 4 grid.
    const int len = cols > rows ? cols : rows;
    double *x = (double *)std::malloc(sizeof(double) * len);
    double *y = (double *)std::malloc(sizeof(double) * len);
    if (x == nullptr || y == nullptr) std::exit(0);
    double sum = 0.0;
    int count = 0;
    int n = 0;
    const MVCalibPoint *g = nullptr;
    // Adds one dot to the current line. Columns outside the grid are skipped, which lets the
    // diagonal loops run over all rows without working out where a diagonal starts or ends. The
    // row is not checked, so callers keep it within 0 to rows - 1.
    auto take = [&](int r, int c) {
        if (c < 0 || c >= cols) return;
        x[n] = g[r * cols + c].x;
        y[n] = g[r * cols + c].y;
        n++;
    };
    // Scores the collected line and empties the buffer; without the reset the next line would be
    // fitted together with this one's dots.
    auto endLine = [&]() {
        sum += lineResidual(x, y, n, factor);
        count += n;
        n = 0;
    };
    for (int k = 0; k < set->frame_num; k++) {
        g = set->grid_point[k];
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < cols; c++) take(r, c);
            endLine();
        }
        for (int c = 0; c < cols; c++) {
            for (int r = 0; r < rows; r++) take(r, c);
            endLine();
        }
        // Diagonals c - r = d that hold at least three dots in a grid of 3 x 3 or more; two dots
        // always lie on a line and would say nothing about distortion. For 6 x 4, d runs from -1
        // (rows 1 to 3, columns 0 to 2) to 3 (rows 0 to 2, columns 3 to 5).
        for (int d = 3 - rows; d <= cols - 3; d++) {
            for (int r = 0; r < rows; r++) take(r, r + d);
            endLine();
        }
        // Anti-diagonals r + c = t under the same three-dot rule. For 6 x 4, t runs from 2, dots
        // (0,2), (1,1), (2,0), to 6, dots (1,5), (2,4), (3,3).
        for (int t = 2; t <= cols + rows - 4; t++) {
            for (int r = 0; r < rows; r++) take(r, t - r);
            endLine();
        }
    }
    std::free(x);
    std::free(y);
    // A dot is counted once for every line through it, so the mean is over dots taken, not over
    // dots in the grid.
    return rms ? std::sqrt(sum / count) : sum;
}

// The radial factor for the record's centre, stage by stage: f = 0, then the
// coarse values, then the whole values around the best, then its tenths. A
// value is scored every time it comes up (f = 0 twice, as the stages meet it);
// only a strictly smaller error replaces the best. Without negative factors
// the coarse values start at 10 and no value below 0 is scored.
double factorFit(const MVCalibImageSet *set, double factor[4], bool nonneg)
{
    // The flag switches the measure as well as the range: the sum of squares without negative
    // factors, the root mean square with them. Errors returned by the two fits are therefore on
    // different scales.
    const ErrorFn error = nonneg ? distErrorSum : distError;
    double best_f = 0.0;
    factor[2] = 0.0;
    double best_err = error(set, factor);
    // Tries one factor by writing it into the caller's array, which doubles as working space; the
    // centre and the scale in it stay as given. On a tie the earlier value stays, and an error
    // that is not a number never wins.
    auto consider = [&](double f) {
        if (nonneg && f < 0.0) return;
        factor[2] = f;
        const double err = error(set, factor);
        if (err < best_err) {
            best_err = err;
            best_f = f;
        }
    };
    // Thirty values -100, -90, ..., 190; nineteen values 10, 20, ..., 190.
    if (nonneg) {
        for (int n = 1; n <= 19; n++) consider(10.0 * n);
    } else {
        for (int n = 0; n < 30; n++) consider(-100.0 + 10.0 * n);
    }
    // The middle of the window is fixed before the loop, because best_f changes while the loop
    // runs and would drag the window along. A coarse best of 40 leads to 30 to 50; if 43 wins
    // there, the last stage tries 42.0 to 44.0.
    const double whole = best_f;
    for (int i = -10; i <= 10; i++) consider(whole + i);
    const double tenths = best_f;
    for (int i = -10; i <= 10; i++) consider(tenths + 0.1 * i);
    // The array still holds the last value tried, so the best one has to be put back for the
    // caller.
    factor[2] = best_f;
    return best_err;
}

// Shows the centre and factor to one decimal only; the tests compare this output line by line, so
// the format is part of the result.
void printBest(const double bf[4], double err)
{
    std::printf("[%5.1f, %5.1f, %5.1f] %f\n", bf[0], bf[1], bf[2], err);
}

// One centre grid: y0 = cy + step i outside, x0 = cx + step j inside, i and j
// from -10 to 10; a line after each i.
void centreGrid(const MVCalibImageSet *set, FitFn fit, double cx, double cy, double step,
                double bf[4], double *best_err)
{
    // The grid's middle comes in by value, so new bests written to bf during the scan do not move
    // it, even when the caller passes bf[0] and bf[1] as the middle. Each grid makes 21 x 21 = 441
    // fits.
    for (int i = -10; i <= 10; i++) {
        for (int j = -10; j <= 10; j++) {
            // Scale 1 during the search: the real size factor is worked out once, from the final
            // centre and factor.
            double factor[4] = {cx + step * j, cy + step * i, 0.0, 1.0};
            const double err = fit(set, factor);
            if (err < *best_err) {
                bf[0] = factor[0];
                bf[1] = factor[1];
                bf[2] = factor[2];
                *best_err = err;
            }
        }
        // Printed after each row of the grid whether or not the best changed, so one grid always
        // gives 21 lines.
        printBest(bf, *best_err);
    }
}

} // namespace

// Undistorts the points of one grid line and returns the sum of their squared distances from the
// best line through them. The line runs through the mean along the first principal axis, so
// distances are measured at right angles to it and steep lines are treated like flat ones. A
// failed allocation or analysis ends the process.
double lineResidual(const double x[], const double y[], int n, const double factor[4])
{
    MVMatrix *input = mvMatrixAlloc(n, 2);
    MVMatrix *evec = mvMatrixAlloc(2, 2);
    MVVec *ev = mvVecAlloc(2);
    MVVec *mean = mvVecAlloc(2);
    if (input == nullptr || evec == nullptr || ev == nullptr || mean == nullptr) std::exit(0);
    for (int i = 0; i < n; i++)
        mvParamObserv2Ideal(factor, x[i], y[i], &input->values[i * 2], &input->values[i * 2 + 1]);
    if (mvMatrixPCA(input, evec, ev, mean) < 0) std::exit(0);
    // The first row of evec is the line's direction; turned by a quarter it becomes the normal (a,
    // b), and c makes the line pass through the mean. For direction (1, 0) this gives a = 0, b =
    // -1, c = mean y, so d is mean y minus the point's y.
    const double a = evec->values[1];
    const double b = -evec->values[0];
    const double c = -(a * mean->values[0] + b * mean->values[1]);
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        const double d = a * input->values[i * 2] + b * input->values[i * 2 + 1] + c;
        sum += d * d;
    }
    mvMatrixFree(input);
    mvMatrixFree(evec);
    mvVecFree(ev);
    mvVecFree(mean);
    // Dividing by the squared length of the normal keeps the result a squared distance even if the
    // axis is not exactly of unit length.
    return sum / (a * a + b * b);
}

// Root mean square distance, comparable between image sets of different size.
double distError(const MVCalibImageSet *set, const double factor[4])
{
    return lineError(set, factor, true);
}

// Plain sum of squared distances; it grows with the number of frames and dots, so compare it only
// within one image set.
double distErrorSum(const MVCalibImageSet *set, const double factor[4])
{
    return lineError(set, factor, false);
}

// Takes the centre and scale from factor, leaves the best radial factor in factor[2] and returns
// its error.
double distFactorFit(const MVCalibImageSet *set, double factor[4])
{
    return factorFit(set, factor, false);
}

// Works as distFactorFit, but scores no factor below 0 and returns a sum of squares.
double distFactorFitNonNeg(const MVCalibImageSet *set, double factor[4])
{
    return factorFit(set, factor, true);
}

// The edge midpoints left, right, top and bottom, in this order: the
// observed distance from the centre and the undistorted one.
double sizeFactor(const double factor[4], int xsize, int ysize)
{
    const double x0 = factor[0], y0 = factor[1];
    // Starting value, and the result if no side gives a smaller ratio. The smallest ratio wins: an
    // observed distance of 320 that becomes 304 gives 0.95, and a side with 0.97 then changes
    // nothing.
    double s = 100.0;
    for (int k = 0; k < 4; k++) {
        double ix, iy, olen, ilen;
        if (k == 0) {
            mvParamObserv2Ideal(factor, 0.0, y0, &ix, &iy);
            olen = x0;
            ilen = x0 - ix;
        } else if (k == 1) {
            mvParamObserv2Ideal(factor, xsize, y0, &ix, &iy);
            olen = xsize - x0;
            ilen = ix - x0;
        } else if (k == 2) {
            mvParamObserv2Ideal(factor, x0, 0.0, &ix, &iy);
            olen = y0;
            ilen = y0 - iy;
        } else {
            mvParamObserv2Ideal(factor, x0, ysize, &ix, &iy);
            olen = ysize - y0;
            ilen = iy - y0;
        }
        std::printf("Olen = %f, Ilen = %f\n", olen, ilen);
        if (ilen > 0.0 && ilen / olen < s) s = ilen / olen;
    }
    return s;
}

void distSearch(const MVCalibImageSet *set, int xsize, int ysize, double dist_factor[4],
                MVCalibDistVariant variant)
{
    // Every variant other than the non-negative one gets the fit that also tries negative factors.
    const FitFn fit = variant == MV_CALIB_DIST_NONNEG_SUM ? distFactorFitNonNeg : distFactorFit;
    // The image centre in whole pixels.
    double cx = xsize / 2;
    double cy = ysize / 2;
    double factor[4] = {cx, cy, 0.0, 1.0};
    // The fit at the image centre sets the error to beat, so the first grid moves the centre only
    // for a strictly better value.
    double best_err = fit(set, factor);
    double bf[4] = {factor[0], factor[1], factor[2], 1.0};
    printBest(bf, best_err);

    // 5 pixels apart around the image centre, then 0.5 around the best so far.
    centreGrid(set, fit, cx, cy, 5.0, bf, &best_err);
    centreGrid(set, fit, bf[0], bf[1], 0.5, bf, &best_err);

    dist_factor[0] = bf[0];
    dist_factor[1] = bf[1];
    dist_factor[2] = bf[2];
    // Has to come last and with bf[3] still 1, so that the measured shrinkage is not already
    // scaled.
    dist_factor[3] = sizeFactor(bf, xsize, ysize);
}

// Fits the 3 x 3 mapping from board to image by least squares through the normal equations. The
// entries are stored row by row with the last fixed at 1, leaving eight unknowns; each point gives
// two equations, so at least four points are needed, not all on one line.
void homography(const MVCalibPoint world[], const MVCalibPoint image[], int n, double para[9])
{
    MVMatrix *a = mvMatrixAlloc(2 * n, 8);
    MVMatrix *b = mvMatrixAlloc(2 * n, 1);
    if (a == nullptr || b == nullptr) std::exit(1);
    for (int i = 0; i < n; i++) {
        const double X = world[i].x, Y = world[i].y, u = image[i].x, v = image[i].y;
        // From u = (p0 X + p1 Y + p2) / (p6 X + p7 Y + 1), multiplied out so that it is linear in
        // the unknowns: p0 X + p1 Y + p2 - p6 X u - p7 Y u = u. The second row does the same for
        // v.
        const double rows[2][8] = {{X, Y, 1.0, 0.0, 0.0, 0.0, -X * u, -Y * u},
                                   {0.0, 0.0, 0.0, X, Y, 1.0, -X * v, -Y * v}};
        for (int c = 0; c < 8; c++) {
            a->values[(2 * i) * 8 + c] = rows[0][c];
            a->values[(2 * i + 1) * 8 + c] = rows[1][c];
        }
        b->values[2 * i] = u;
        b->values[2 * i + 1] = v;
    }
    MVMatrix *at = mvMatrixAllocTrans(a);
    MVMatrix *ata = mvMatrixAllocMul(at, a);
    // Inverts in place: from here on ata holds the inverse, which the next product uses.
    mvMatrixSelfInv(ata);
    MVMatrix *t = mvMatrixAllocMul(ata, at);
    MVMatrix *p = mvMatrixAllocMul(t, b);
    for (int i = 0; i < 8; i++) para[i] = p->values[i];
    para[8] = 1.0;
    mvMatrixFree(a);
    mvMatrixFree(b);
    mvMatrixFree(at);
    mvMatrixFree(ata);
    mvMatrixFree(t);
    mvMatrixFree(p);
}

// Solves p a + q b = -1 over all entries by least squares, where a = 1 / fx^2 and b = 1 / fy^2.
// With p = (-640000, 0) and q = (0, -640000), a and b are 1 / 640000 and both focal lengths are
// 800. On failure it returns -1 and leaves f untouched. One entry alone cannot fix two unknowns
// and ends there.
int focalLength(const double p[], const double q[], int n, double f[2])
{
    MVMatrix *m = mvMatrixAlloc(n, 2);
    MVMatrix *r = mvMatrixAlloc(n, 1);
    if (m == nullptr || r == nullptr) std::exit(1);
    for (int k = 0; k < n; k++) {
        m->values[2 * k] = p[k];
        m->values[2 * k + 1] = q[k];
        r->values[k] = -1.0;
    }
    MVMatrix *mt = mvMatrixAllocTrans(m);
    MVMatrix *mtm = mvMatrixAllocMul(mt, m);
    // A singular or ill-conditioned system gives no focal lengths: the ratio
    // of the normal matrix's eigenvalues, det / greatest^2, below 1e-12.
    const double n00 = mtm->values[0], n01 = mtm->values[1], n11 = mtm->values[3];
    // Larger eigenvalue of the symmetric 2 x 2 matrix. As det is the product of both, det /
    // greatest^2 is the smaller over the larger: 4 and 1 on the diagonal give greatest = 4, det =
    // 4 and a ratio of 0.25.
    const double greatest = (n00 + n11) / 2.0 + std::hypot((n00 - n11) / 2.0, n01);
    const double det = n00 * n11 - n01 * n01;
    const bool regular =
        det >= 1e-12 * greatest * greatest && std::isfinite(det) && std::isfinite(greatest);
    double a = 0.0, b = 0.0;
    if (regular) {
        mvMatrixSelfInv(mtm);
        MVMatrix *t = mvMatrixAllocMul(mtm, mt);
        MVMatrix *sol = mvMatrixAllocMul(t, r);
        a = sol->values[0];
        b = sol->values[1];
        mvMatrixFree(t);
        mvMatrixFree(sol);
    }
    mvMatrixFree(m);
    mvMatrixFree(r);
    mvMatrixFree(mt);
    mvMatrixFree(mtm);
    // Only finite, positive focal lengths.
    if (!regular || !(a > 0.0 && b > 0.0)) return -1;
    const double fx = std::sqrt(1.0 / a), fy = std::sqrt(1.0 / b);
    if (!std::isfinite(fx) || !std::isfinite(fy)) return -1;
    f[0] = fx;
    f[1] = fy;
    return 0;
}

// Scores one assumed principal point. The first pass turns each frame's homography into a
// condition on the focal lengths; the second builds a starting pose per frame from those lengths,
// refines it on the four corner dots and averages the errors. Returns -1 with f and err untouched
// when there is no usable result. frame_num must not exceed MV_CALIB_MAX_FRAMES, the size of the
// local arrays.
int focalAndError(const MVCalibImageSet *set, const MVCalibPoint *ideal,
                  const double dist_factor[4], double cx, double cy, double f[2], double *err)
{
    const int cols = set->grid_cols, rows = set->grid_rows, dots = cols * rows;
    double para[9];
    double p[MV_CALIB_MAX_FRAMES], q[MV_CALIB_MAX_FRAMES];
    bool in_focal[MV_CALIB_MAX_FRAMES];
    int m = 0;
    for (int k = 0; k < set->frame_num; k++) {
        homography(set->grid_world, ideal + k * dots, dots, para);
        // The first two homography columns are the images of the board's x and y directions, so
        // dividing by their third entries gives the vanishing points. The directions are
        // perpendicular, hence pk / fx^2 + qk / fy^2 = -1, the equation focalLength solves. A zero
        // divisor gives a value that is not finite, which the test on in_focal catches.
        const double v1x = para[0] / para[6], v1y = para[3] / para[6];
        const double v2x = para[1] / para[7], v2y = para[4] / para[7];
        const double pk = (v1x - cx) * (v2x - cx);
        const double qk = (v1y - cy) * (v2y - cy);
        // The extent of the frame's dots: the diagonal of their bounding box.
        const MVCalibPoint *fd = ideal + k * dots;
        double x0 = fd[0].x, x1 = fd[0].x, y0 = fd[0].y, y1 = fd[0].y;
        for (int i = 1; i < dots; i++) {
            x0 = std::fmin(x0, fd[i].x);
            x1 = std::fmax(x1, fd[i].x);
            y0 = std::fmin(y0, fd[i].y);
            y1 = std::fmax(y1, fd[i].y);
        }
        // Measures distances relative to how large the board appears: with an extent of 300
        // pixels, the limit of 40 extents is 12000 pixels.
        const double extent = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        const double d1 = std::sqrt((v1x - cx) * (v1x - cx) + (v1y - cy) * (v1y - cy));
        const double d2 = std::sqrt((v2x - cx) * (v2x - cx) + (v2y - cy) * (v2y - cy));
        // A board axis parallel to the image plane has no vanishing point, or
        // one beyond a million extents; a view whose nearer vanishing point
        // lies more than 40 extents out is nearly face-on. Neither has a say
        // in the focal lengths.
        in_focal[k] = std::isfinite(pk) && std::isfinite(qk) && d1 <= 1e6 * extent &&
                      d2 <= 1e6 * extent && (d1 <= 40.0 * extent || d2 <= 40.0 * extent);
        // p and q are packed without gaps, so their index m is not the frame number; in_focal
        // keeps the link to the frame for the second pass.
        if (in_focal[k]) {
            p[m] = pk;
            q[m] = qk;
            m++;
        }
    }
    double fl[2];
    if (m == 0 || focalLength(p, q, m, fl) < 0) return -1;

    double cpara[3][4] = {{fl[0], 0.0, cx, 0.0}, {0.0, fl[1], cy, 0.0}, {0.0, 0.0, 1.0, 0.0}};
    double dist[4] = {dist_factor[0], dist_factor[1], dist_factor[2], dist_factor[3]};
    double sum = 0.0;
    int counted = 0;
    for (int k = 0; k < set->frame_num; k++) {
        homography(set->grid_world, ideal + k * dots, dots, para);
        double rot[3][3];
        // The first two homography columns are the camera matrix times the board's axes, up to a
        // common scale. Removing the principal point and focal lengths leaves the axis directions,
        // and the division by l1 and l2 drops the scale.
        double r1[3] = {(para[0] - cx * para[6]) / fl[0], (para[3] - cy * para[6]) / fl[1],
                        para[6]};
        double r2[3] = {(para[1] - cx * para[7]) / fl[0], (para[4] - cy * para[7]) / fl[1],
                        para[7]};
        const double l1 = std::sqrt(r1[0] * r1[0] + r1[1] * r1[1] + r1[2] * r1[2]);
        const double l2 = std::sqrt(r2[0] * r2[0] + r2[1] * r2[1] + r2[2] * r2[2]);
        for (int i = 0; i < 3; i++) {
            rot[0][i] = r1[i] / l1;
            rot[1][i] = r2[i] / l2;
        }
        // Adjusts the two measured axes in place; the third axis must be computed after this,
        // since it is the cross product of the adjusted rows.
        mvInitRotOrthogonalize(rot);
        double r3[3] = {rot[0][1] * rot[1][2] - rot[0][2] * rot[1][1],
                        rot[0][2] * rot[1][0] - rot[0][0] * rot[1][2],
                        rot[0][0] * rot[1][1] - rot[0][1] * rot[1][0]};
        const double l3 = std::sqrt(r3[0] * r3[0] + r3[1] * r3[1] + r3[2] * r3[2]);
        for (int i = 0; i < 3; i++) rot[2][i] = r3[i] / l3;
        double rot2[3][3];
        // rot holds the board's axes as rows, while the pose matrix has them as columns.
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 3; i++) rot2[j][i] = rot[i][j];

        // Indices of the outer dots in row order: 0, 5, 18 and 23 for a 6 x 4 grid.
        const int corner[4] = {0, cols - 1, (rows - 1) * cols, (rows - 1) * cols + cols - 1};
        double ppos2d[4][2], ppos3d[4][2];
        for (int i = 0; i < 4; i++) {
            ppos2d[i][0] = ideal[k * dots + corner[i]].x;
            ppos2d[i][1] = ideal[k * dots + corner[i]].y;
            ppos3d[i][0] = set->grid_world[corner[i]].x;
            ppos3d[i][1] = set->grid_world[corner[i]].y;
        }
        double conv[3][4] = {{0.0}};
        double werr2 = 0.0;
        // Each round starts from the rotation the previous one found, and only the last round's
        // error counts.
        for (int round = 0; round < 5; round++) {
            // A global of the library, set before each fit and not restored: it is still 0 after
            // the function returns.
            mvFittingMode = 0;
            werr2 = mvGetTransMat3(rot2, ppos2d, ppos3d, 4, conv, dist, cpara);
            for (int j = 0; j < 3; j++)
                for (int i = 0; i < 3; i++) rot2[j][i] = conv[j][i];
        }
        // A frame left out of the focal lengths counts only with a pose error.
        if (in_focal[k] || (werr2 >= 0.0 && std::isfinite(werr2))) {
            sum += werr2;
            counted++;
        }
    }
    if (counted == 0) return -1;
    *err = std::sqrt(sum / counted);
    f[0] = fl[0];
    f[1] = fl[1];
    return 0;
}

// Tries each principal point in the window and keeps the matrix with the smallest pose error. mat
// is written at every improvement, so it may have changed even when the result is -1.
int cameraMatrix(const MVCalibImageSet *set, const double dist_factor[4], int xsize, int ysize,
                 double mat[3][4])
{
    const int dots = set->grid_cols * set->grid_rows;
    // Undistorted dots of all frames, frame after frame; focalAndError relies on dot i of frame k
    // being at k * dots + i. They do not depend on the principal point, so once is enough.
    MVCalibPoint *ideal = (MVCalibPoint *)std::malloc(sizeof(MVCalibPoint) * dots * set->frame_num);
    if (ideal == nullptr) return -1;
    for (int k = 0; k < set->frame_num; k++)
        for (int i = 0; i < dots; i++)
            mvParamObserv2Ideal(dist_factor, set->grid_point[k][i].x, set->grid_point[k][i].y,
                                &ideal[k * dots + i].x, &ideal[k * dots + i].y);
    // Principal points at whole-pixel offsets of -50 to 50 from the
    // distortion centre, rows (cy) outside and columns (cx) inside, each
    // inside the image: 0 <= cy < ysize, 0 <= cx < xsize. Every row is
    // numbered, also those outside the image.
    double best = 1e23;
    for (int i = -50; i <= 50; i++) {
        std::printf("-- loop:%d --\n", i);
        const double cy = dist_factor[1] + i;
        if (cy < 0.0 || cy >= ysize) continue;
        for (int j = -50; j <= 50; j++) {
            const double cx = dist_factor[0] + j;
            if (cx < 0.0 || cx >= xsize) continue;
            double f[2], err;
            if (focalAndError(set, ideal, dist_factor, cx, cy, f, &err) < 0) continue;
            // Written as a negation so that an error that is not a number is turned down too; on a
            // tie the earlier point stays.
            if (!(err < best)) continue;
            std::printf("F = (%f,%f), Center = (%f,%f): err = %f\n", f[0], f[1], cx, cy, err);
            best = err;
            const double m[3][4] = {{f[0], 0.0, cx, 0.0},
                                    {0.0, f[1], cy, 0.0},
                                    {0.0, 0.0, 1.0, 0.0}};
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 4; c++) mat[r][c] = m[r][c];
        }
    }
    std::free(ideal);
    // Success needs an error below 100. If no candidate gave a result, best is still 1e23 and the
    // call fails.
    return best < 100.0 ? 0 : -1;
}

} // namespace plaincalib
