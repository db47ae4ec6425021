// Camera model: lens distortion mappings, decomposition of a camera matrix into
// intrinsics and pose, the stereo transform, and the least-squares camera fit.
#include <MV/matrix.h>
#include <MV/param.h>

#include "vec3.h"

#include <cmath>

extern "C" {

// Recovers the undistorted radius from the observed one. The offset from the centre (x0, y0) has
// length z0, and the loop solves for the z that mvParamIdeal2Observ would have shortened to z0.
// The direction is kept, since px and py are only scaled, and s is divided out last because the
// forward mapping applies it first.
MV_API int mvParamObserv2Ideal(const double dist_factor[4], double ox, double oy, double *ix,
                               double *iy)
{
    double px = ox - dist_factor[0];
    double py = oy - dist_factor[1];
    double p = dist_factor[2] / 100000000.0;
    double z0 = std::sqrt(px * px + py * py);
    double z = z0;

    // Three Newton steps on z * (1 - p z^2) = z0, no convergence test.
    for (int step = 0; step < 3; step++) {
        // At the distortion centre the scaling by zn / z would be 0 / 0, so the loop stops with a
        // zero offset and the centre maps to itself.
        if (z == 0.0) {
            px = 0.0;
            py = 0.0;
            break;
        }
        double z2 = p * z * z;
        // Newton step for z - p z^3 - z0 = 0, whose derivative is 1 - 3 p z^2. With f = 10 (p =
        // 1e-7) and z0 = 100, z2 is 0.001 and zn = 100 + 0.1 / 0.997, about 100.1003.
        double zn = z - ((1.0 - z2) * z - z0) / (1.0 - 3.0 * z2);
        px = px * zn / z;
        py = py * zn / z;
        if (step < 2) z = std::sqrt(px * px + py * py);
    }

    *ix = px / dist_factor[3] + dist_factor[0];
    *iy = py / dist_factor[3] + dist_factor[1];
    return 0;
}

MV_API int mvParamIdeal2Observ(const double dist_factor[4], double ix, double iy, double *ox,
                               double *oy)
{
    double dx = (ix - dist_factor[0]) * dist_factor[3];
    double dy = (iy - dist_factor[1]) * dist_factor[3];
    if (dx == 0.0 && dy == 0.0) {
        *ox = dist_factor[0];
        *oy = dist_factor[1];
        return 0;
    }
    // A positive f pulls points towards the centre: with f = 10, s = 1 and an offset of (100, 0),
    // r is 0.999 and the observed offset is 99.9.
    double r = 1.0 - (dist_factor[2] / 100000000.0) * (dx * dx + dy * dy);
    *ox = dx * r + dist_factor[0];
    *oy = dy * r + dist_factor[1];
    return 0;
}

// Works from the bottom row up in Gram-Schmidt fashion: each row of the left 3x3 block loses its
// parts along the pose rows already found, and the rest is normalised into the next pose row. The
// removed parts and the lengths become the entries of cpara. The block must have full rank,
// because each length is used as a divisor without a check.
MV_API int mvParamDecompMat(double source[3][4], double cpara[3][4], double trans[3][4])
{
    // All reading goes through this copy, so cpara or trans may be the same array as source.
    double c[3][4];
    // Negating a whole camera matrix leaves its projections unchanged, so the sign is free to be
    // chosen such that trans[2][3] is not negative.
    double sign = (source[2][3] >= 0.0) ? 1.0 : -1.0;
    for (int r = 0; r < 3; r++) {
        for (int col = 0; col < 4; col++)
            c[r][col] = (sign > 0.0) ? source[r][col] : -source[r][col];
    }
    for (int r = 0; r < 3; r++) {
        for (int col = 0; col < 4; col++) cpara[r][col] = 0.0;
    }

    cpara[2][2] = mvNorm3(c[2][0], c[2][1], c[2][2]);
    for (int j = 0; j < 4; j++) trans[2][j] = c[2][j] / cpara[2][2];

    cpara[1][2] = mvDot3(trans[2][0], trans[2][1], trans[2][2], c[1][0], c[1][1], c[1][2]);
    double v[3];
    for (int j = 0; j < 3; j++) v[j] = c[1][j] - cpara[1][2] * trans[2][j];
    cpara[1][1] = mvNorm3(v[0], v[1], v[2]);
    for (int j = 0; j < 3; j++) trans[1][j] = v[j] / cpara[1][1];

    cpara[0][2] = mvDot3(trans[2][0], trans[2][1], trans[2][2], c[0][0], c[0][1], c[0][2]);
    cpara[0][1] = mvDot3(trans[1][0], trans[1][1], trans[1][2], c[0][0], c[0][1], c[0][2]);
    for (int j = 0; j < 3; j++)
        v[j] = c[0][j] - cpara[0][1] * trans[1][j] - cpara[0][2] * trans[2][j];
    cpara[0][0] = mvNorm3(v[0], v[1], v[2]);
    for (int j = 0; j < 3; j++) trans[0][j] = v[j] / cpara[0][0];

    // Back substitution on the fourth column: row 1 needs trans[2][3], and row 0 needs both rows
    // below it, so the order is fixed. It uses cpara before the scaling that follows.
    trans[1][3] = (c[1][3] - cpara[1][2] * trans[2][3]) / cpara[1][1];
    trans[0][3] = (c[0][3] - cpara[0][1] * trans[1][3] - cpara[0][2] * trans[2][3]) / cpara[0][0];

    // The divisor cpara[2][2] is itself the last element visited, so the others are divided by its
    // old value before it becomes 1.
    for (int r = 0; r < 3; r++) {
        for (int col = 0; col < 3; col++) cpara[r][col] /= cpara[2][2];
    }
    return 0;
}

MV_API int mvParamDecomp(MVParam *source, MVParam *param, double trans[3][4])
{
    param->xsize = source->xsize;
    param->ysize = source->ysize;
    for (int k = 0; k < 4; k++) param->dist_factor[k] = source->dist_factor[k];
    return mvParamDecompMat(source->mat, param->mat, trans);
}

// Both poses map world to camera, so matL2R is the right pose times the inverse of the left one.
// On -1 matL2R is unwritten, but cparaL and cparaR already hold their results.
MV_API int mvsParamGetMat(double matL[3][4], double matR[3][4], double cparaL[3][4],
                          double cparaR[3][4], double matL2R[3][4])
{
    double transL[3][4], transR[3][4];
    mvParamDecompMat(matL, cparaL, transL);
    mvParamDecompMat(matR, cparaR, transR);

    MVMatrix *ml = mvMatrixAlloc(4, 4);
    MVMatrix *mr = mvMatrixAlloc(4, 4);
    if (ml == nullptr || mr == nullptr) {
        if (ml) mvMatrixFree(ml);
        if (mr) mvMatrixFree(mr);
        return -1;
    }
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) {
            ml->values[r * 4 + c] = transL[r][c];
            mr->values[r * 4 + c] = transR[r][c];
        }
    }
    // The row 0 0 0 1 makes each pose a square matrix that can be inverted and multiplied.
    for (int c = 0; c < 4; c++) {
        ml->values[12 + c] = (c == 3) ? 1.0 : 0.0;
        mr->values[12 + c] = (c == 3) ? 1.0 : 0.0;
    }

    MVMatrix *prod = nullptr;
    // ml is inverted in place before the product reads it. On either failure prod is still null,
    // so only ml and mr need freeing.
    if (mvMatrixSelfInv(ml) < 0 || (prod = mvMatrixAllocMul(mr, ml)) == nullptr) {
        mvMatrixFree(ml);
        mvMatrixFree(mr);
        return -1;
    }
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) matL2R[r][c] = prod->values[r * 4 + c];
    }
    mvMatrixFree(ml);
    mvMatrixFree(mr);
    mvMatrixFree(prod);
    return 0;
}

// Solves for the eleven free elements through the normal equations. Each pair gives two equations,
// so six pairs (twelve equations) are the fewest that can fix them. The world points must not all
// lie in one plane, which would leave the solution undetermined.
MV_API int mvParamGet(double global[][3], double screen[][2], int num, double mat[3][4])
{
    if (num < 6 || num > 1000) return -1;

    MVMatrix *a = mvMatrixAlloc(num * 2, 11);
    MVMatrix *at = mvMatrixAlloc(11, num * 2);
    MVMatrix *b = mvMatrixAlloc(num * 2, 1);
    MVMatrix *ata = mvMatrixAlloc(11, 11);
    MVMatrix *w = mvMatrixAlloc(11, num * 2);
    MVMatrix *work[] = {a, at, b, ata, w};
    auto release = [&work]() {
        for (MVMatrix *m : work) {
            if (m) mvMatrixFree(m);
        }
    };
    for (MVMatrix *m : work) {
        if (m == nullptr) {
            release();
            return -1;
        }
    }

    // The loop below writes only seven of the eleven columns in each row, so the rest must be zero
    // beforehand.
    for (int i = 0; i < num * 2 * 11; i++) a->values[i] = 0.0;
    for (int k = 0; k < num; k++) {
        double X = global[k][0], Y = global[k][1], Z = global[k][2];
        double x = screen[k][0], y = screen[k][1];
        double *r0 = &a->values[(2 * k) * 11];
        double *r1 = &a->values[(2 * k + 1) * 11];
        r0[0] = X;
        r0[1] = Y;
        r0[2] = Z;
        r0[3] = 1.0;
        // Multiplying x = (row 0 · P) / (row 2 · P) by its denominator moves the row 2 terms to
        // the left with a minus sign; the fixed element leaves 100 x on the right.
        r0[8] = -X * x;
        r0[9] = -Y * x;
        r0[10] = -Z * x;
        r1[4] = X;
        r1[5] = Y;
        r1[6] = Z;
        r1[7] = 1.0;
        r1[8] = -X * y;
        r1[9] = -Y * y;
        r1[10] = -Z * y;
        b->values[2 * k] = 100.0 * x;
        b->values[2 * k + 1] = 100.0 * y;
    }

    // The first eleven elements of the row-major camera matrix, as an 11 x 1 view.
    MVMatrix mat_cpara = {&mat[0][0], 11, 1};
    // Forms w = inverse(at * a) * at, then w * b. The chain stops at the first failure, and mat is
    // the target of the last product only.
    if (mvMatrixTrans(at, a) < 0 || mvMatrixMul(ata, at, a) < 0 || mvMatrixSelfInv(ata) < 0 ||
        mvMatrixMul(w, ata, at) < 0 || mvMatrixMul(&mat_cpara, w, b) < 0) {
        release();
        return -1;
    }
    mat[2][3] = 100.0;
    release();
    return 0;
}

} // extern "C"
