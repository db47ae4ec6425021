// Camera matrix fit from dot grids: for every principal-point candidate
// around the distortion centre, focal lengths from the vanishing points of
// the board's axes, then each frame's pose from its homography, refined by
// the core's planar pose fit on the four corner dots; the candidate whose
// poses fit best gives the matrix.
//
// The scan is exhaustive, and fast only through exact shortcuts: the
// homographies do not depend on the candidate and are fitted once; the
// translation system of the pose fit depends on the candidate and the frame
// but not on the rotation, so it is inverted once for the five rounds and
// their two passes; a candidate is abandoned once its partial error can no
// longer beat an earlier candidate in scan order (pose errors are never
// negative, so the sum only grows); and the candidates of one row run on
// several threads and are compared in scan order. Every result and every
// printed line is that of the plain method.
#include "calibration.h"
#include "initial_rotation_internal.h"
#include "parallel_rows.h"

#include <MV/matrix.h>
#include <MV/mv.h>
#include <MV/param.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Doubles of work space the homography of n points needs.
size_t homographyWorkSize(int n)
{
    return (size_t)n * 2 * 8 * 3 + (size_t)n * 2 + 64 + 8;
}

void homographyWith(const MVCalibPoint world[], const MVCalibPoint image[], int n, double para[9],
                    double *work)
{
    const int n2 = 2 * n;
    double *a = work;
    double *at = a + (size_t)n2 * 8;
    double *t = at + (size_t)n2 * 8;
    double *b = t + (size_t)n2 * 8;
    double *ata = b + n2;
    double *p = ata + 64;
    for (int i = 0; i < n; i++) {
        const double X = world[i].x, Y = world[i].y;
        const double u = image[i].x, v = image[i].y;
        const double r0[8] = {X, Y, 1.0, 0.0, 0.0, 0.0, -X * u, -Y * u};
        const double r1[8] = {0.0, 0.0, 0.0, X, Y, 1.0, -X * v, -Y * v};
        std::memcpy(a + (size_t)(2 * i) * 8, r0, sizeof r0);
        std::memcpy(a + (size_t)(2 * i + 1) * 8, r1, sizeof r1);
        b[2 * i] = u;
        b[2 * i + 1] = v;
    }
    MVMatrix ma{a, n2, 8}, mat{at, 8, n2}, mt{t, 8, n2};
    MVMatrix mb{b, n2, 1}, mata{ata, 8, 8}, mp{p, 8, 1};
    mvMatrixTrans(&mat, &ma);
    mvMatrixMul(&mata, &mat, &ma);
    mvMatrixSelfInv(&mata);
    mvMatrixMul(&mt, &mata, &mat);
    mvMatrixMul(&mp, &mt, &mb);
    for (int i = 0; i < 8; i++) para[i] = p[i];
    para[8] = 1.0;
}

// How far out, in extents of the view's dots in the image (the diagonal of
// their bounding box), the vanishing points of a view may lie from the
// principal point for the view to count in the focal-length equations.
//
// The nearer one within kFarOut. Measured on boards rendered through a
// 660-pixel camera at 390 to 530 mm: views tilted 15 to 45 degrees put it at
// 2.2 to 8.6 extents, 10 degrees at 9 to 11, 5 degrees at 18 to 23 (sets of
// 5 or 10 degrees still give the focal length within 0.3 %), 1.5 degrees at
// 59 to 86 (sets of them give up to 4.4 times the focal length), views
// rendered face-on at 860 to 4900, one face-on within rounding at 1e13 and
// beyond. Such a view carries no usable focal information: its products are
// mostly rounding and noise, and so large that they swamp the other views.
const double kFarOut = 40.0;
// Neither beyond kAtInfinity: the vanishing point of a board axis parallel
// to the image plane, which lies at 860 to 22000 extents in rendered views
// (placed by the noise of the dots) and at 1e13 and beyond in exact ones
// (by rounding), where its products would swamp the other views.
const double kAtInfinity = 1e6;

// The smallest ratio of the eigenvalues of the focal system's normal matrix
// taken as regular. Below it the inversion's rounding alone moves the
// solution by 1e-4 and more; identical views give 1e-16 and less, sets of
// well-tilted views 1.5e-4 and more, sets tilted by 5 degrees 1.9e-6 and
// more (least values over the scan's candidates).
const double kLeastEigenRatio = 1e-12;

// Vanishing-point products of one frame's homography for the principal point
// (cx, cy), and whether the frame counts in the focal-length equations: its
// products finite and its vanishing points within the bounds above.
bool vanishingProducts(const double para[9], double extent, double cx, double cy, double *p,
                       double *q)
{
    const double v1x = para[0] / para[6], v1y = para[3] / para[6];
    const double v2x = para[1] / para[7], v2y = para[4] / para[7];
    *p = (v1x - cx) * (v2x - cx);
    *q = (v1y - cy) * (v2y - cy);
    const double d1 = std::sqrt((v1x - cx) * (v1x - cx) + (v1y - cy) * (v1y - cy));
    const double d2 = std::sqrt((v2x - cx) * (v2x - cx) + (v2y - cy) * (v2y - cy));
    const double far_out = kFarOut * extent, at_infinity = kAtInfinity * extent;
    return std::isfinite(*p) && std::isfinite(*q) && d1 <= at_infinity && d2 <= at_infinity &&
           (d1 <= far_out || d2 <= far_out);
}

// Extent of a frame's dots in the image: the diagonal of their bounding box.
double dotExtent(const MVCalibPoint *dots, int n)
{
    double x0 = dots[0].x, x1 = dots[0].x, y0 = dots[0].y, y1 = dots[0].y;
    for (int i = 1; i < n; i++) {
        x0 = std::fmin(x0, dots[i].x);
        x1 = std::fmax(x1, dots[i].x);
        y0 = std::fmin(y0, dots[i].y);
        y1 = std::fmax(y1, dots[i].y);
    }
    return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

// Start rotation of a frame's pose (its columns the board's axes in camera
// coordinates) from the homography and the camera matrix.
void startRotation(const double para[9], double cx, double cy, double fx, double fy,
                   double rot2[3][3])
{
    double rot[3][3];
    const double r1[3] = {(para[0] - cx * para[6]) / fx, (para[3] - cy * para[6]) / fy, para[6]};
    const double r2[3] = {(para[1] - cx * para[7]) / fx, (para[4] - cy * para[7]) / fy, para[7]};
    const double l1 = std::sqrt(r1[0] * r1[0] + r1[1] * r1[1] + r1[2] * r1[2]);
    const double l2 = std::sqrt(r2[0] * r2[0] + r2[1] * r2[1] + r2[2] * r2[2]);
    for (int i = 0; i < 3; i++) {
        rot[0][i] = r1[i] / l1;
        rot[1][i] = r2[i] / l2;
    }
    mvInitRotOrthogonalize(rot);
    const double r3[3] = {rot[0][1] * rot[1][2] - rot[0][2] * rot[1][1],
                          rot[0][2] * rot[1][0] - rot[0][0] * rot[1][2],
                          rot[0][0] * rot[1][1] - rot[0][1] * rot[1][0]};
    const double l3 = std::sqrt(r3[0] * r3[0] + r3[1] * r3[1] + r3[2] * r3[2]);
    for (int i = 0; i < 3; i++) rot[2][i] = r3[i] / l3;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) rot2[j][i] = rot[i][j];
}

// What the scan keeps of one frame, whatever the candidate: its homography
// and its four corner pairs (ideal image points, and board points centred on
// the middle of their extent as the core's planar pose fit centres them).
struct FrameData {
    double para[9];
    double extent;
    double pos2d[4][2];
    double pos3d[4][3];
};

void frameData(const MVCalibImageSet *set, const MVCalibPoint *ideal, int k, double *work,
               FrameData &fd)
{
    const int cols = set->grid_cols, rows = set->grid_rows, dots = cols * rows;
    const MVCalibPoint *frame_ideal = ideal + (size_t)k * dots;
    homographyWith(set->grid_world, frame_ideal, dots, fd.para, work);
    fd.extent = dotExtent(frame_ideal, dots);

    const int corner[4] = {0, cols - 1, (rows - 1) * cols, (rows - 1) * cols + cols - 1};
    double pmax[3] = {-1e10, -1e10, -1e10};
    double pmin[3] = {1e10, 1e10, 1e10};
    for (int i = 0; i < 4; i++) {
        fd.pos2d[i][0] = frame_ideal[corner[i]].x;
        fd.pos2d[i][1] = frame_ideal[corner[i]].y;
        const double w[2] = {set->grid_world[corner[i]].x, set->grid_world[corner[i]].y};
        for (int c = 0; c < 2; c++) {
            if (w[c] > pmax[c]) pmax[c] = w[c];
            if (w[c] < pmin[c]) pmin[c] = w[c];
        }
    }
    double off[3];
    for (int c = 0; c < 3; c++) off[c] = -(pmax[c] + pmin[c]) / 2.0;
    for (int i = 0; i < 4; i++) {
        fd.pos3d[i][0] = set->grid_world[corner[i]].x + off[0];
        fd.pos3d[i][1] = set->grid_world[corner[i]].y + off[1];
        fd.pos3d[i][2] = 0.0;
    }
}

// The translation system of the planar pose fit for one frame and camera
// matrix: A (8 x 3) depends on them only, so At and (At A)^-1 serve every
// rotation. False when the system is singular (the fit then fails).
struct TransSystem {
    double at[3 * 8];
    double inv[9];
};

bool transSystem(const FrameData &fd, double cpara[3][4], TransSystem &ts)
{
    double a[8 * 3];
    for (int j = 0; j < 4; j++) {
        double *r0 = a + (2 * j) * 3;
        double *r1 = a + (2 * j + 1) * 3;
        r0[0] = cpara[0][0];
        r0[1] = cpara[0][1];
        r0[2] = cpara[0][2] - fd.pos2d[j][0];
        r1[0] = 0.0;
        r1[1] = cpara[1][1];
        r1[2] = cpara[1][2] - fd.pos2d[j][1];
        for (int k = 0; k < 3; k++) {
            ts.at[k * 8 + 2 * j] = r0[k];
            ts.at[k * 8 + 2 * j + 1] = r1[k];
        }
    }
    MVMatrix ma{a, 8, 3}, mat{ts.at, 3, 8}, minv{ts.inv, 3, 3};
    mvMatrixMul(&minv, &mat, &ma);
    return mvMatrixSelfInv(&minv) == 0;
}

// Five rounds of the planar pose fit on the frame's corners from rot2, as
// the core fits them on ideal points; the error of the fifth round. Each of
// the ten passes (translation, then angle search) depends on the rotation it
// starts from alone, so a pass that gives back its own start rotation gives
// the same again in every later pass.
double fivePoseRounds(FrameData &fd, const TransSystem &ts, double cpara[3][4], double rot2[3][3])
{
    double err = 0.0;
    for (int pass = 0; pass < 10; pass++) {
        double start[3][3];
        std::memcpy(start, rot2, sizeof start);
        double b[8];
        for (int j = 0; j < 4; j++) {
            const double *p = fd.pos3d[j];
            double X = rot2[0][0] * p[0] + rot2[0][1] * p[1] + rot2[0][2] * p[2];
            double Y = rot2[1][0] * p[0] + rot2[1][1] * p[1] + rot2[1][2] * p[2];
            double Z = rot2[2][0] * p[0] + rot2[2][1] * p[1] + rot2[2][2] * p[2];
            double x = fd.pos2d[j][0];
            double y = fd.pos2d[j][1];
            b[2 * j] = x * Z - cpara[0][0] * X - cpara[0][1] * Y - cpara[0][2] * Z;
            b[2 * j + 1] = y * Z - cpara[1][1] * Y - cpara[1][2] * Z;
        }
        double atb[3], trans[3];
        MVMatrix mat{const_cast<double *>(ts.at), 3, 8}, mb{b, 8, 1};
        MVMatrix matb{atb, 3, 1}, minv{const_cast<double *>(ts.inv), 3, 3};
        MVMatrix msol{trans, 3, 1};
        mvMatrixMul(&matb, &mat, &mb);
        mvMatrixMul(&msol, &minv, &matb);
        err = mvModifyMatrix(rot2, trans, cpara, fd.pos3d, fd.pos2d, 4);
        if (std::memcmp(start, rot2, sizeof start) == 0) break;
    }
    return err;
}

// Where a candidate may look for an earlier candidate's error to stop at.
struct Bound {
    virtual double get() const = 0;
};

struct NoBound : Bound {
    double get() const override { return INFINITY; }
};

enum FocalResult { kNoFocal, kDone, kAbandoned };

// Below the relative rounding error of any order of summing 20 non-negative terms.
const double kSumMargin = 1.0 - 1e-9;

// Whether a frame's pose error counts: always for a frame in the focal-length
// equations, for the others only when the fit gave an error.
bool counts(bool in_focal, double werr2)
{
    return in_focal || (werr2 >= 0.0 && std::isfinite(werr2));
}

// Focal lengths and error for (cx, cy) from the frames' data. A frame whose
// vanishing points give it no say in the focal lengths (see
// vanishingProducts) is left out of their equations; its pose error still
// counts when the fit gives one. With prune set, gives up (kAbandoned) once
// the error cannot come below bound.get().
FocalResult focalAndError(const MVCalibImageSet *set, FrameData *fds, double cx, double cy,
                          bool prune, const Bound &bound, double f[2], double *err)
{
    const int n = set->frame_num;
    double p[MV_CALIB_MAX_FRAMES], q[MV_CALIB_MAX_FRAMES];
    bool in_focal[MV_CALIB_MAX_FRAMES];
    int m = 0;
    for (int k = 0; k < n; k++) {
        double pk, qk;
        in_focal[k] = vanishingProducts(fds[k].para, fds[k].extent, cx, cy, &pk, &qk);
        if (in_focal[k]) {
            p[m] = pk;
            q[m] = qk;
            m++;
        }
    }
    double fl[2];
    if (m == 0 || calibFocalLength(p, q, m, fl) < 0) return kNoFocal;

    double cpara[3][4] = {{fl[0], 0.0, cx, 0.0}, {0.0, fl[1], cy, 0.0}, {0.0, 0.0, 1.0, 0.0}};
    TransSystem ts[MV_CALIB_MAX_FRAMES];
    bool solvable[MV_CALIB_MAX_FRAMES];
    // A failed fit counts -1.0 for a frame in the focal-length equations; the
    // partial sums then no longer only grow, and nothing may be abandoned.
    bool may_shrink = false;
    for (int k = 0; k < n; k++) {
        solvable[k] = transSystem(fds[k], cpara, ts[k]);
        if (!solvable[k] && in_focal[k]) may_shrink = true;
    }

    // Frames are fitted worst first, as the last candidate of this thread
    // found them, so that a hopeless candidate is given up early. Its
    // partial sum in that order is rounded differently from the sum in frame
    // order; the margin covers that, and the error itself is summed in frame
    // order.
    static thread_local double last_err[MV_CALIB_MAX_FRAMES];
    int order[MV_CALIB_MAX_FRAMES];
    for (int k = 0; k < n; k++) {
        int i = k;
        for (; i > 0 && last_err[order[i - 1]] < last_err[k]; i--) order[i] = order[i - 1];
        order[i] = k;
    }
    double werr2[MV_CALIB_MAX_FRAMES];
    double partial = 0.0;
    for (int o = 0; o < n; o++) {
        const int k = order[o];
        werr2[k] = -1.0;
        if (solvable[k]) {
            double rot2[3][3];
            startRotation(fds[k].para, cx, cy, fl[0], fl[1], rot2);
            werr2[k] = fivePoseRounds(fds[k], ts[k], cpara, rot2);
        }
        last_err[k] = std::isfinite(werr2[k]) ? werr2[k] : 1e300;
        if (counts(in_focal[k], werr2[k])) partial += werr2[k];
        if (prune && !may_shrink && std::sqrt(partial * kSumMargin / n) >= bound.get())
            return kAbandoned;
    }
    double sum = 0.0;
    int counted = 0;
    for (int k = 0; k < n; k++) {
        if (!counts(in_focal[k], werr2[k])) continue;
        sum += werr2[k];
        counted++;
    }
    if (counted == 0) return kNoFocal;
    f[0] = fl[0];
    f[1] = fl[1];
    *err = std::sqrt(sum / counted);
    return kDone;
}

// Whether the symmetric 2 x 2 normal matrix {a, b, b, c} of the focal system
// is regular enough to invert: the ratio of its eigenvalues (least over
// greatest, det / greatest^2) at least kLeastEigenRatio. False for entries
// that are not finite.
bool regularNormal(const double m[4])
{
    const double a = m[0], b = m[1], c = m[3];
    const double greatest = (a + c) / 2.0 + std::hypot((a - c) / 2.0, b);
    const double det = a * c - b * b;
    return det >= kLeastEigenRatio * greatest * greatest && std::isfinite(det) &&
           std::isfinite(greatest);
}

// Undistorted dots and frame data of a set; null on an allocation failure.
FrameData *prepareFrames(const MVCalibImageSet *set, const MVCalibPoint *ideal)
{
    const int dots = set->grid_cols * set->grid_rows;
    FrameData *fds = (FrameData *)std::malloc(sizeof(FrameData) * (size_t)set->frame_num + 1);
    double *work = (double *)std::malloc(homographyWorkSize(dots) * sizeof(double));
    if (fds == nullptr || work == nullptr) {
        std::free(fds);
        std::free(work);
        return nullptr;
    }
    for (int k = 0; k < set->frame_num; k++) frameData(set, ideal, k, work, fds[k]);
    std::free(work);
    return fds;
}

bool setUsable(const MVCalibImageSet *set)
{
    return set->frame_num >= 1 && set->frame_num <= MV_CALIB_MAX_FRAMES && set->grid_cols >= 2 &&
           set->grid_rows >= 2 && set->grid_world != nullptr;
}

// The candidates of one scan row, shared by the threads that fit them.
struct RowState {
    static const int kCount = 101;
    double before; // best error of the rows before
    std::atomic<int> done[kCount];
    double err[kCount];
    double f[kCount][2];
    FocalResult result[kCount];
};

// The least error of the row's finished candidates before index j, and of the rows before.
struct RowBound : Bound {
    const RowState *row;
    int j;
    double get() const override
    {
        double b = row->before;
        for (int i = 0; i < j; i++) {
            if (row->done[i].load(std::memory_order_acquire) && row->result[i] == kDone &&
                row->err[i] < b)
                b = row->err[i];
        }
        return b;
    }
};

} // namespace

extern "C" {

void calibHomography(const MVCalibPoint world[], const MVCalibPoint image[], int n, double para[9])
{
    double *work = (double *)std::malloc(homographyWorkSize(n) * sizeof(double));
    if (work == nullptr) {
        for (int i = 0; i < 9; i++) para[i] = NAN;
        return;
    }
    homographyWith(world, image, n, para, work);
    std::free(work);
}

int calibFocalLength(const double p[], const double q[], int n, double f[2])
{
    // M (n x 2), its transpose, the right-hand side of -1s.
    double stack[5 * MV_CALIB_MAX_FRAMES];
    double *work = stack;
    if (n > MV_CALIB_MAX_FRAMES) {
        work = (double *)std::malloc((size_t)n * 5 * sizeof(double));
        if (work == nullptr) return -1;
    }
    double *m = work, *mt = work + 2 * n, *rhs = work + 4 * n;
    double mtm[4], sol[2];
    for (int k = 0; k < n; k++) {
        m[2 * k] = p[k];
        m[2 * k + 1] = q[k];
        rhs[k] = -1.0;
    }
    MVMatrix mm{m, n, 2}, mmt{mt, 2, n}, mmtm{mtm, 2, 2};
    mvMatrixTrans(&mmt, &mm);
    mvMatrixMul(&mmtm, &mmt, &mm);
    if (!regularNormal(mtm)) {
        if (work != stack) std::free(work);
        return -1;
    }
    mvMatrixSelfInv(&mmtm);
    // (M^T M)^-1 M^T, then times the right-hand side; it takes M's place.
    MVMatrix mpinv{m, 2, n}, mr{rhs, n, 1}, ms{sol, 2, 1};
    mvMatrixMul(&mpinv, &mmtm, &mmt);
    mvMatrixMul(&ms, &mpinv, &mr);
    if (work != stack) std::free(work);

    if (!(sol[0] > 0.0 && sol[1] > 0.0)) return -1;
    const double fx = std::sqrt(1.0 / sol[0]), fy = std::sqrt(1.0 / sol[1]);
    if (!std::isfinite(fx) || !std::isfinite(fy)) return -1;
    f[0] = fx;
    f[1] = fy;
    return 0;
}

int calibFocalAndError(const MVCalibImageSet *set, const MVCalibPoint *ideal,
                       const double dist_factor[4], double cx, double cy, double f[2], double *err)
{
    (void)dist_factor; // the fits work on the ideal points as given
    mvFittingMode = 0;
    if (!setUsable(set)) return -1;
    FrameData *fds = prepareFrames(set, ideal);
    if (fds == nullptr) return -1;
    NoBound none;
    const FocalResult r = focalAndError(set, fds, cx, cy, false, none, f, err);
    std::free(fds);
    return r == kDone ? 0 : -1;
}

int calibCameraMatrix(const MVCalibImageSet *set, const double dist_factor[4], int xsize, int ysize,
                      double mat[3][4])
{
    mvFittingMode = 0;
    if (!setUsable(set)) return -1;
    const int dots = set->grid_cols * set->grid_rows;
    MVCalibPoint *ideal =
        (MVCalibPoint *)std::malloc(sizeof(MVCalibPoint) * (size_t)dots * set->frame_num);
    RowState *row = new (std::nothrow) RowState;
    if (ideal == nullptr || row == nullptr) {
        std::free(ideal);
        delete row;
        return -1;
    }
    for (int k = 0; k < set->frame_num; k++)
        for (int i = 0; i < dots; i++) {
            const MVCalibPoint &o = set->grid_point[k][i];
            MVCalibPoint &d = ideal[(size_t)k * dots + i];
            mvParamObserv2Ideal(dist_factor, o.x, o.y, &d.x, &d.y);
        }
    FrameData *fds = prepareFrames(set, ideal);
    if (fds == nullptr) {
        std::free(ideal);
        delete row;
        return -1;
    }

    double best = 1e23;
    for (int i = -50; i <= 50; i++) {
        std::printf("-- loop:%d --\n", i);
        std::fflush(stdout);
        const double cy = dist_factor[1] + i;
        if (!(cy >= 0 && cy < ysize)) continue;

        row->before = best;
        for (int j = 0; j < RowState::kCount; j++) row->done[j].store(0);
        calibParallelFor(RowState::kCount, [&](int t) {
            const double cx = dist_factor[0] + (t - 50);
            FocalResult r = kNoFocal;
            if (cx >= 0 && cx < xsize) {
                RowBound bound;
                bound.row = row;
                bound.j = t;
                r = focalAndError(set, fds, cx, cy, true, bound, row->f[t], &row->err[t]);
            }
            row->result[t] = r;
            row->done[t].store(1, std::memory_order_release);
        });
        for (int t = 0; t < RowState::kCount; t++) {
            if (row->result[t] != kDone || !(row->err[t] < best)) continue;
            const double cx = dist_factor[0] + (t - 50);
            std::printf("F = (%f,%f), Center = (%f,%f): err = %f\n", row->f[t][0], row->f[t][1], cx,
                        cy, row->err[t]);
            std::fflush(stdout);
            best = row->err[t];
            const double m[3][4] = {{row->f[t][0], 0.0, cx, 0.0},
                                    {0.0, row->f[t][1], cy, 0.0},
                                    {0.0, 0.0, 1.0, 0.0}};
            std::memcpy(mat, m, sizeof m);
        }
    }

    std::free(fds);
    std::free(ideal);
    delete row;
    return best < 100.0 ? 0 : -1;
}

} // extern "C"
