// Lens distortion search: the distortion centre on two nested grids, the
// radial factor on three nested one-dimensional grids for every centre, each
// candidate scored by how straight the undistorted dot rows, columns and
// diagonals of all frames are; then the scale from the image borders.
//
// The search is exhaustive, and fast only through exact shortcuts: each dot
// is undistorted once per frame and candidate (not once per line it lies
// on), the line fit makes no matrices of its own, a factor value met twice
// in one fit is not scored again, a score is abandoned as soon as its
// partial sum can no longer beat the best of the fit (the residuals are
// never negative, so the sum only grows), and the centres of one grid row
// are fitted on several threads, then compared in scan order. Every result and every printed line
// is that of the plain method.
#include "calibration.h"
#include "parallel_rows.h"
#include "pca_internal.h"

#include <MV/param.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Eigenvalues below count as zero, as in the core's principal-component analysis.
const double kEigenZero = 1e-16;

// Sum of squared distances of the n points (x[idx[r]], y[idx[r]]) (idx null:
// r itself) from the line through their mean along their principal axis.
// The steps are those of the core's principal-component analysis for two
// columns (mean, centring, scaling by 1/sqrt(n), the 2 x 2 product matrix,
// its eigen decomposition) on the stack, so that the axis has the same bits.
// The eigen solver is the core's internal one, which the public analysis
// (mvMatrixPCA) runs: the public call gives the same axis but copies the
// points and makes a product matrix for every line, and the search fits
// lines by the million; no public call takes the 2 x 2 matrix itself.
double lineResidualOf(const double *x, const double *y, const int *idx, int n)
{
    if (n < 2) calibExit(); // no principal axis: the calibration cannot go on
    double mx = 0.0, my = 0.0;
    for (int r = 0; r < n; r++) {
        const int k = idx ? idx[r] : r;
        mx += x[k];
        my += y[k];
    }
    mx /= n;
    my /= n;

    const double root = std::sqrt((double)n);
    double g00 = 0.0, g01 = 0.0, g11 = 0.0;
    for (int r = 0; r < n; r++) {
        const int k = idx ? idx[r] : r;
        const double wx = (x[k] - mx) / root;
        const double wy = (y[k] - my) / root;
        g00 += wx * wx;
        g01 += wx * wy;
        g11 += wy * wy;
    }
    double gv[4] = {g00, g01, g01, g11}, dv[2];
    MVMatrix g = {gv, 2, 2};
    MVVec d = {dv, 2};
    if (mvMatrixSymEigen(&g, &d) < 0) calibExit();
    double ex = gv[0], ey = gv[1];
    if (dv[0] < kEigenZero) {
        ex = 0.0;
        ey = 0.0;
    }

    const double la = ey, lb = -ex, lc = -(la * mx + lb * my);
    double sum = 0.0;
    for (int r = 0; r < n; r++) {
        const int k = idx ? idx[r] : r;
        const double d = la * x[k] + lb * y[k] + lc;
        sum += d * d;
    }
    return sum / (la * la + lb * lb);
}

// The dot lines of a grid (the same in every frame) and the scratch of one
// scoring thread.
struct LineWork {
    const MVCalibImageSet *set = nullptr;
    int dot_num = 0;          // dots per frame
    int line_num = 0;         // lines per frame
    int point_num = 0;        // points on them per frame
    int *line_len = nullptr;  // line_num counts
    int *line_dots = nullptr; // point_num dot indices, line after line
    double *ix = nullptr;     // undistorted dots of one frame
    double *iy = nullptr;
};

void appendLine(LineWork &w, int r0, int c0, int dr, int dc, int steps)
{
    const int cols = w.set->grid_cols, rows = w.set->grid_rows;
    int n = 0;
    for (int t = 0; t < steps; t++) {
        const int r = r0 + t * dr, c = c0 + t * dc;
        if (r < 0 || r >= rows || c < 0 || c >= cols) continue;
        w.line_dots[w.point_num + n++] = r * cols + c;
    }
    w.line_len[w.line_num++] = n;
    w.point_num += n;
}

void freeWork(LineWork &w)
{
    std::free(w.line_len);
    std::free(w.line_dots);
    std::free(w.ix);
    std::free(w.iy);
}

// Rows, columns, then diagonals and anti-diagonals of at least three dots.
// Ends the process (code 1) when the scratch cannot be made.
void makeWork(const MVCalibImageSet *set, LineWork &w)
{
    const int cols = set->grid_cols, rows = set->grid_rows;
    w.set = set;
    w.dot_num = cols * rows;
    // rows + cols lines, and (cols + rows - 5) diagonals of each direction;
    // every dot lies on one row, one column and at most two diagonals.
    const size_t max_lines = (size_t)rows + cols + 2 * (size_t)std::max(cols + rows - 5, 0) + 1;
    const size_t max_points = (size_t)4 * w.dot_num + 1;
    w.line_len = (int *)std::malloc(max_lines * sizeof(int));
    w.line_dots = (int *)std::malloc(max_points * sizeof(int));
    w.ix = (double *)std::malloc(((size_t)w.dot_num + 1) * sizeof(double));
    w.iy = (double *)std::malloc(((size_t)w.dot_num + 1) * sizeof(double));
    if (!w.line_len || !w.line_dots || !w.ix || !w.iy) calibExit();

    for (int r = 0; r < rows; r++) appendLine(w, r, 0, 0, 1, cols);
    for (int c = 0; c < cols; c++) appendLine(w, 0, c, 1, 0, rows);
    for (int d = 3 - rows; d <= cols - 3; d++) appendLine(w, 0, d, 1, 1, rows);
    for (int t = 2; t <= cols + rows - 4; t++) appendLine(w, 0, t, 1, -1, rows);
}

// Straightness score of factor: the root mean square distance (rms) or the
// plain sum of the residuals. With prune set, gives up once the partial
// score reaches bound (the full score would not be below it) and reports
// that through *pruned.
double scoreFactor(LineWork &w, const double factor[4], bool rms, bool prune = false,
                   double bound = 0.0, bool *pruned = nullptr)
{
    const MVCalibImageSet *set = w.set;
    const double count = (double)(w.point_num * set->frame_num);
    double sum = 0.0;
    for (int k = 0; k < set->frame_num; k++) {
        const MVCalibPoint *dots = set->grid_point[k];
        for (int i = 0; i < w.dot_num; i++)
            mvParamObserv2Ideal(factor, dots[i].x, dots[i].y, &w.ix[i], &w.iy[i]);
        const int *line = w.line_dots;
        for (int l = 0; l < w.line_num; l++) {
            sum += lineResidualOf(w.ix, w.iy, line, w.line_len[l]);
            line += w.line_len[l];
        }
        if (prune && (rms ? std::sqrt(sum / count) : sum) >= bound) {
            *pruned = true;
            return bound;
        }
    }
    return rms ? std::sqrt(sum / count) : sum;
}

// f(w) with the dot lines of the set; their scratch lives for the call.
template <class F> double withLines(const MVCalibImageSet *set, F f)
{
    LineWork w;
    makeWork(set, w);
    const double result = f(w);
    freeWork(w);
    return result;
}

// Factor values scored so far in one fit: a value met again cannot beat the
// best, which is already at most its score.
struct Tried {
    double f[96];
    int n = 0;
    bool seen(double v) const
    {
        for (int i = 0; i < n; i++)
            if (f[i] == v) return true;
        return false;
    }
};

// Searches f for the centre of factor; nonneg: the variant without negative
// values, scored by the plain sum.
double fitFactor(LineWork &w, double factor[4], bool nonneg)
{
    const bool rms = !nonneg;
    Tried tried;
    double best_f = 0.0;
    factor[2] = 0.0;
    double best_err = scoreFactor(w, factor, rms);
    tried.f[tried.n++] = 0.0;

    auto trial = [&](double f) {
        if (nonneg && f < 0.0) return;
        if (tried.seen(f)) return;
        tried.f[tried.n++] = f;
        factor[2] = f;
        bool cut = false;
        double err = scoreFactor(w, factor, rms, true, best_err, &cut);
        if (!cut && err < best_err) {
            best_err = err;
            best_f = f;
        }
    };
    for (int k = nonneg ? 10 : -100; k < 200; k += 10) trial(k);
    double b = best_f;
    for (int i = -10; i <= 10; i++) trial(b + i);
    b = best_f;
    for (int i = -10; i <= 10; i++) trial(b + 0.1 * i);

    factor[2] = best_f;
    return best_err;
}

void printProgress(const double bf[4], double err)
{
    std::printf("[%5.1f, %5.1f, %5.1f] %f\n", bf[0], bf[1], bf[2], err);
    std::fflush(stdout);
}

// One centre grid of 21 x 21 candidates around (cx, cy), step apart, y outer
// and x inner; a strictly smaller error replaces the best.
void scanCentres(const MVCalibImageSet *set, double cx, double cy, double step, bool nonneg,
                 double bf[4], double *best_err)
{
    for (int i = -10; i <= 10; i++) {
        double errs[21], fs[21];
        calibParallelFor(21, [&](int t) {
            const int j = t - 10;
            double factor[4] = {cx + step * j, cy + step * i, 0.0, 1.0};
            errs[t] = withLines(set, [&](LineWork &w) { return fitFactor(w, factor, nonneg); });
            fs[t] = factor[2];
        });
        for (int t = 0; t < 21; t++) {
            if (errs[t] < *best_err) {
                *best_err = errs[t];
                bf[0] = cx + step * (t - 10);
                bf[1] = cy + step * i;
                bf[2] = fs[t];
            }
        }
        printProgress(bf, *best_err);
    }
}

} // namespace

extern "C" {

double calibLineResidual(const double x[], const double y[], int n, const double factor[4])
{
    if (n < 2) calibExit();
    double sx[32], sy[32];
    double *ix = sx, *iy = sy;
    if (n > 32) {
        ix = (double *)std::malloc((size_t)n * sizeof(double));
        iy = (double *)std::malloc((size_t)n * sizeof(double));
        if (!ix || !iy) calibExit();
    }
    for (int i = 0; i < n; i++) mvParamObserv2Ideal(factor, x[i], y[i], &ix[i], &iy[i]);
    const double res = lineResidualOf(ix, iy, nullptr, n);
    if (n > 32) {
        std::free(ix);
        std::free(iy);
    }
    return res;
}

double calibDistError(const MVCalibImageSet *set, const double factor[4])
{
    return withLines(set, [&](LineWork &w) { return scoreFactor(w, factor, true); });
}

double calibDistErrorSum(const MVCalibImageSet *set, const double factor[4])
{
    return withLines(set, [&](LineWork &w) { return scoreFactor(w, factor, false); });
}

double calibDistFactorFit(const MVCalibImageSet *set, double factor[4])
{
    return withLines(set, [&](LineWork &w) { return fitFactor(w, factor, false); });
}

double calibDistFactorFitNonNeg(const MVCalibImageSet *set, double factor[4])
{
    return withLines(set, [&](LineWork &w) { return fitFactor(w, factor, true); });
}

double calibSizeFactor(const double factor[4], int xsize, int ysize)
{
    // The left, right, top and bottom edge midpoints and their observed
    // distances from the centre.
    const double x0 = factor[0], y0 = factor[1];
    const double px[4] = {0.0, (double)xsize, x0, x0};
    const double py[4] = {y0, y0, 0.0, (double)ysize};
    const double olen[4] = {x0, xsize - x0, y0, ysize - y0};
    double s = 100.0;
    for (int k = 0; k < 4; k++) {
        double ix, iy;
        mvParamObserv2Ideal(factor, px[k], py[k], &ix, &iy);
        const double ilen = k == 0 ? x0 - ix : k == 1 ? ix - x0 : k == 2 ? y0 - iy : iy - y0;
        std::printf("Olen = %f, Ilen = %f\n", olen[k], ilen);
        if (ilen > 0.0 && ilen / olen[k] < s) s = ilen / olen[k];
    }
    std::fflush(stdout);
    return s;
}

void calibDistSearch(const MVCalibImageSet *set, int xsize, int ysize, double dist_factor[4],
                     MVCalibDistVariant variant)
{
    const bool nonneg = variant == MV_CALIB_DIST_NONNEG_SUM;
    double cx = xsize / 2;
    double cy = ysize / 2;

    double factor[4] = {cx, cy, 0.0, 1.0};
    double best_err = withLines(set, [&](LineWork &w) { return fitFactor(w, factor, nonneg); });
    double bf[4] = {factor[0], factor[1], factor[2], 1.0};
    printProgress(bf, best_err);

    scanCentres(set, cx, cy, 5.0, nonneg, bf, &best_err);
    cx = bf[0];
    cy = bf[1];
    scanCentres(set, cx, cy, 0.5, nonneg, bf, &best_err);

    dist_factor[0] = bf[0];
    dist_factor[1] = bf[1];
    dist_factor[2] = bf[2];
    dist_factor[3] = calibSizeFactor(bf, xsize, ysize);
}

} // extern "C"
