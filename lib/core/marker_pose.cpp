// Marker pose estimation: translation by linear least squares, rotation by
// the angle search, alternated; for one square marker and for any set of
// planar or three-dimensional model points.
#include <MV/mv.h>

#include "marker_pose_internal.h"

#include <cstring>

extern "C" {
// Read for each point by mvFitTransMat. With 1 the ideal image points are mapped to observed
// coordinates before fitting, so the error is measured there; with other values the points are
// used as given.
MV_API int mvFittingMode = 1;
}

// Shared by all fits and overwritten by each one, so two fits must not run at the same time.
double mvFitPos3d[MV_MAX_POSE_POINTS][3];
double mvFitPos2d[MV_MAX_POSE_POINTS][2];

namespace {

// Storage of the least-squares system, viewed as matrices of the matrix
// library: A (2n x 3), its transpose, b (2n x 1) and the 3x3 / 3x1 products.
double fitA[2 * MV_MAX_POSE_POINTS * 3];
// Rows are packed at the current 2n entries, not at the maximum, so the layout changes with the
// number of points.
double fitAt[3 * 2 * MV_MAX_POSE_POINTS];
double fitB[2 * MV_MAX_POSE_POINTS];

// The result borrows values and owns nothing; it must not be passed to mvMatrixFree, which would
// free static or stack storage.
MVMatrix view(double *values, int rows, int cols)
{
    MVMatrix m;
    m.values = values;
    m.rows = rows;
    m.cols = cols;
    return m;
}

// Two points give four equations for the three unknowns of the translation, one point only two.
// The upper bound keeps the writes inside the static buffers.
bool pointCountOk(int num)
{
    return num >= 2 && num <= MV_MAX_POSE_POINTS;
}

// The least-squares translation for the rotation rot. False when the normal
// equations are singular.
bool fitTranslation(double rot[3][3], double pos3d[][3], double pos2d[][2], int num,
                    double cpara[3][4], double trans[3])
{
    const int n2 = 2 * num;
    for (int j = 0; j < num; j++) {
        // X, Y, Z is the rotated model point before the translation is added.
        double X = rot[0][0] * pos3d[j][0] + rot[0][1] * pos3d[j][1] + rot[0][2] * pos3d[j][2];
        double Y = rot[1][0] * pos3d[j][0] + rot[1][1] * pos3d[j][1] + rot[1][2] * pos3d[j][2];
        double Z = rot[2][0] * pos3d[j][0] + rot[2][1] * pos3d[j][1] + rot[2][2] * pos3d[j][2];
        double x = pos2d[j][0];
        double y = pos2d[j][1];
        double *r0 = fitA + (2 * j) * 3;
        double *r1 = fitA + (2 * j + 1) * 3;
        // From x * (Z + tz) = c00 * (X + tx) + c01 * (Y + ty) + c02 * (Z + tz), with the unknowns
        // gathered on the left. The third row of cpara is taken as 0 0 1, and its fourth column is
        // not used.
        r0[0] = cpara[0][0];
        r0[1] = cpara[0][1];
        r0[2] = cpara[0][2] - x;
        r1[0] = 0.0;
        r1[1] = cpara[1][1];
        r1[2] = cpara[1][2] - y;
        fitB[2 * j] = x * Z - cpara[0][0] * X - cpara[0][1] * Y - cpara[0][2] * Z;
        fitB[2 * j + 1] = y * Z - cpara[1][1] * Y - cpara[1][2] * Z;
        // With 4 points n2 is 8, so the two equations of point 1 land in columns 2 and 3 of each
        // transposed row.
        for (int k = 0; k < 3; k++) {
            fitAt[k * n2 + 2 * j] = r0[k];
            fitAt[k * n2 + 2 * j + 1] = r1[k];
        }
    }
    double ata[9], atb[3], sol[3];
    MVMatrix a = view(fitA, n2, 3), at = view(fitAt, 3, n2), b = view(fitB, n2, 1);
    MVMatrix mata = view(ata, 3, 3), matb = view(atb, 3, 1), msol = view(sol, 3, 1);
    // Solves the normal equations (At * A) * t = At * b; mata is replaced by its inverse before
    // the last product.
    if (mvMatrixMul(&mata, &at, &a) < 0) return false;
    if (mvMatrixMul(&matb, &at, &b) < 0) return false;
    if (mvMatrixSelfInv(&mata) < 0) return false;
    if (mvMatrixMul(&msol, &mata, &matb) < 0) return false;
    trans[0] = sol[0];
    trans[1] = sol[1];
    trans[2] = sol[2];
    return true;
}

// Centres the model points on the middle of their extent, fits, and moves
// the pose back to the caller's model coordinates.
double fitCentred(double rot[3][3], double ppos2d[][2], const double *ppos3d, int stride, int num,
                  double conv[3][4], double *dist_factor, double cpara[3][4])
{
    if (!pointCountOk(num)) return -1.0;
    // With stride 2 the third entries keep these start values, which cancel to a zero offset
    // below.
    double pmax[3] = {-1e10, -1e10, -1e10};
    double pmin[3] = {1e10, 1e10, 1e10};
    for (int i = 0; i < num; i++)
        for (int k = 0; k < stride; k++) {
            double v = ppos3d[i * stride + k];
            if (v > pmax[k]) pmax[k] = v;
            if (v < pmin[k]) pmin[k] = v;
        }
    double off[3];
    // Coordinates from 10 to 50 give an offset of -30, so the centred ones run from -20 to 20.
    for (int k = 0; k < 3; k++) off[k] = -(pmax[k] + pmin[k]) / 2.0;
    for (int i = 0; i < num; i++) {
        mvFitPos3d[i][0] = ppos3d[i * stride] + off[0];
        mvFitPos3d[i][1] = ppos3d[i * stride + 1] + off[1];
        mvFitPos3d[i][2] = stride == 3 ? ppos3d[i * stride + 2] + off[2] : 0.0;
    }

    double err = mvFitTransMat(rot, ppos2d, mvFitPos3d, num, conv, dist_factor, cpara);
    // A failed fit has not written conv, so there is no translation to correct.
    if (err < 0.0) return err;
    // R * (p + off) + t equals R * p + (R * off + t), so only the translation column changes.
    for (int j = 0; j < 3; j++)
        conv[j][3] += conv[j][0] * off[0] + conv[j][1] * off[1] + conv[j][2] * off[2];
    return err;
}

} // namespace

double mvFitTransMat(double rot[3][3], double ppos2d[][2], double pos3d[][3], int num,
                     double conv[3][4], double *dist_factor, double cpara[3][4])
{
    if (!pointCountOk(num)) return -1.0;
    for (int i = 0; i < num; i++) {
        if (mvFittingMode == 1) {
            mvParamIdeal2Observ(dist_factor, ppos2d[i][0], ppos2d[i][1], &mvFitPos2d[i][0],
                                &mvFitPos2d[i][1]);
        } else {
            mvFitPos2d[i][0] = ppos2d[i][0];
            mvFitPos2d[i][1] = ppos2d[i][1];
        }
    }

    // The caller's rotation is replaced only by a completed fit.
    double wrot[3][3];
    std::memcpy(wrot, rot, sizeof wrot);
    double trans[3] = {0.0, 0.0, 0.0};
    double err = 0.0;
    // The second pass solves the translation again for the rotation that the first pass refined.
    for (int pass = 0; pass < 2; pass++) {
        if (!fitTranslation(wrot, pos3d, mvFitPos2d, num, cpara, trans)) return -1.0;
        err = mvModifyMatrix(wrot, trans, cpara, pos3d, mvFitPos2d, num);
    }

    std::memcpy(rot, wrot, sizeof wrot);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) conv[i][j] = rot[i][j];
        conv[i][3] = trans[i];
    }
    return err;
}

void mvMarkerCornerPairs(const MVMarkerInfo *marker_info, const double center[2], double width,
                         double ppos2d[4][2], double ppos3d[4][2])
{
    const int dir = marker_info->dir;
    for (int k = 0; k < 4; k++) {
        // With dir 1, model corners 0, 1, 2, 3 take detected vertices 3, 0, 1, 2.
        const int v = mvModelCorner(k, dir);
        ppos2d[k][0] = marker_info->vertex[v][0];
        ppos2d[k][1] = marker_info->vertex[v][1];
    }
    // The order is (-h, +h), (+h, +h), (+h, -h), (-h, -h) around center; it must agree with the
    // corner numbering of mvModelCorner. A width of 80 gives offsets of 40.
    const double h = width / 2.0;
    ppos3d[0][0] = center[0] - h;
    ppos3d[0][1] = center[1] + h;
    ppos3d[1][0] = center[0] + h;
    ppos3d[1][1] = center[1] + h;
    ppos3d[2][0] = center[0] + h;
    ppos3d[2][1] = center[1] - h;
    ppos3d[3][0] = center[0] - h;
    ppos3d[3][1] = center[1] - h;
}

double mvFitMarkerRepeated(double rot[3][3], double ppos2d[4][2], double ppos3d[4][2],
                           double conv[3][4])
{
    double err = -1.0;
    for (int i = 0; i < 5; i++) {
        // rot is both input and output, so each round starts from the rotation the previous one
        // reached.
        err = mvGetTransMat3(rot, ppos2d, ppos3d, 4, conv, mvParam.dist_factor, mvParam.mat);
        // A failure returns -1.0, which also ends the loop and is passed on to the caller.
        if (err < 1.0) break;
    }
    return err;
}

extern "C" {

MV_API double mvGetTransMat(MVMarkerInfo *marker_info, double center[2], double width,
                            double conv[3][4])
{
    double rot[3][3];
    // Without a starting rotation there is nothing to refine, and conv stays unwritten.
    if (mvGetInitRot(marker_info, mvParam.mat, rot) < 0) return -1.0;
    double ppos2d[4][2], ppos3d[4][2];
    mvMarkerCornerPairs(marker_info, center, width, ppos2d, ppos3d);
    return mvFitMarkerRepeated(rot, ppos2d, ppos3d, conv);
}

// Does a single fit, without the repetition of mvGetTransMat; rot must hold a starting rotation
// and receives the refined one.
MV_API double mvGetTransMat2(double rot[3][3], double ppos2d[][2], double ppos3d[][2], int num,
                             double conv[3][4])
{
    return mvGetTransMat3(rot, ppos2d, ppos3d, num, conv, mvParam.dist_factor, mvParam.mat);
}

MV_API double mvGetTransMat3(double rot[3][3], double ppos2d[][2], double ppos3d[][2], int num,
                             double conv[3][4], double *dist_factor, double cpara[3][4])
{
    // Stride 2 marks planar points, whose z becomes 0 in fitCentred.
    return fitCentred(rot, ppos2d, &ppos3d[0][0], 2, num, conv, dist_factor, cpara);
}

MV_API double mvGetTransMat4(double rot[3][3], double ppos2d[][2], double ppos3d[][3], int num,
                             double conv[3][4])
{
    return mvGetTransMat5(rot, ppos2d, ppos3d, num, conv, mvParam.dist_factor, mvParam.mat);
}

MV_API double mvGetTransMat5(double rot[3][3], double ppos2d[][2], double ppos3d[][3], int num,
                             double conv[3][4], double *dist_factor, double cpara[3][4])
{
    // Stride 3 makes fitCentred read and centre z as well.
    return fitCentred(rot, ppos2d, &ppos3d[0][0], 3, num, conv, dist_factor, cpara);
}

} // extern "C"
